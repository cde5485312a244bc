// One background job at a time and the slot its outcome waits in until the
// owner takes it: the one runner of the editor's background jobs, and the
// one place where a work's exceptions become a failure. What runs off the
// interface thread, and how a work is cancelled, is told in src/jobs/README.md.
//
// The job runs in a oneTBB task_arena of its own, so that a thread of the
// interface's loops never picks a job up and waits for it; under
// ThreadSanitizer on a plain thread, for the reason parallel.hpp gives.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#if defined(__SANITIZE_THREAD__)
#include <thread>
#else
#include <tbb/task_arena.h>
#include <tbb/task_group.h>
#endif

#include "jobs/cancel_point.hpp"
#include "jobs/work_progress.hpp"

namespace morv {

// Why a work ended without its value.
struct JobFailure {
  enum class Kind : uint8_t { OutOfMemory, Exception, Unknown, Cancelled };
  Kind kind = Kind::OutOfMemory;
  // The exception's what() for Exception (or the message of the Error a
  // queued task returned: task_queue.hpp).
  std::string what;

  bool out_of_memory() const { return kind == Kind::OutOfMemory; }
  // In the interface language: "out of memory", the exception's text, a
  // fixed text for a thrown value that is no std::exception, or "annulé" /
  // "cancelled" for a work stopped at a cancel point.
  std::string text() const;
};

// The failure the exception being handled stands for; only inside a catch
// block. Never throws: a failure whose text cannot be copied is out of
// memory.
JobFailure caught_failure() noexcept;

// "FAILURE : TEXT", as out_of_memory_error writes the out-of-memory case.
std::string failure_status(std::string_view failure, const JobFailure& why);

// Keeps, from the first call on, workers for jobs beyond those the cores
// give the loops: a job is one worker's for as long as it runs, and on two
// cores the one worker there is would otherwise leave every other job (a
// settings write, the trace a script reads) waiting behind a long command.
// The loops' own concurrency stays that of the cores.
void keep_job_workers();

template <class Value>
struct JobOutcome {
  std::optional<Value> value;         // what the work returned
  std::optional<JobFailure> failure;  // set instead when the work threw
};

// Runs one work at a time off the owner's thread and keeps its outcome until
// take(). The work is the current work of its thread (cancel_point), so a
// cancel also stops code deep in it that takes no progress span. The job
// is busy from start until its outcome is taken; a start while busy is
// refused. Whatever the work throws ends the job with a
// failure: std::bad_alloc as out of memory, anything else with its text; a
// start that cannot even hand the work over (out of memory) ends the job at
// once the same way. The end is marked by a guard that no path skips, so a
// job always ends.
// `after_failure` runs on the job's thread once the work threw, to let go of
// what the work held (its own exceptions are dropped); `on_end` runs on the
// job's thread once the end is marked (a repaint request).
// start, take, finish, wait and cancel belong to the thread that owns the
// job; busy, running and await_end are safe from any thread.
template <class Value>
class OneSlotJob {
 public:
  using Work = std::function<Value(ProgressSpan)>;
  using Outcome = JobOutcome<Value>;

  // A job whose own loops run on at most `threads` threads, so that the
  // interface's loops, which share the same workers, still find the other
  // cores free while it runs; 0 for every worker.
  explicit OneSlotJob(int threads = 0, std::function<void()> on_end = {})
      : on_end_(std::move(on_end))
#if !defined(__SANITIZE_THREAD__)
        // One slot stays for the owner.
        ,
        arena_(threads < 1 ? int{tbb::task_arena::automatic} : threads + 1)
#endif
  {
    (void)threads;
    keep_job_workers();
  }
  OneSlotJob(const OneSlotJob&) = delete;
  OneSlotJob& operator=(const OneSlotJob&) = delete;
  // Cancels a running work and waits for it.
  ~OneSlotJob() {
    cancel();
    wait();
  }

  bool start(Work work, std::function<void()> after_failure = {}) {
    {
      std::lock_guard lock(mutex_);
      if (busy_) return false;
      busy_ = true;
      ++started_;
    }
    try {
      progress_ = std::make_shared<WorkProgress>();
      run_on_worker([this, progress = progress_, work = std::move(work),
                     after_failure = std::move(after_failure)] {
        const EndMark mark(*this);
        try {
          // Only for the work: after_failure lets go of memory, and a
          // cancel point there would stop it halfway.
          const CurrentWork current(progress.get());
          outcome_.value.emplace(work(ProgressSpan{progress.get()}));
          return;
        } catch (...) {
          outcome_.value.reset();
          outcome_.failure.emplace(caught_failure());
        }
        if (after_failure) {
          try {
            after_failure();
          } catch (...) {  // NOLINT(bugprone-empty-catch): the failure is recorded
          }
        }
      });
    } catch (...) {
      // Nothing runs: the owner, who may be a destructor, takes the failure
      // as the job's outcome instead of an exception.
      outcome_.failure.emplace(caught_failure());
      mark_end();
    }
    return true;
  }

  // Started and its outcome not yet taken.
  bool busy() const {
    std::lock_guard lock(mutex_);
    return busy_;
  }
  // Started and not yet ended.
  bool running() const {
    std::lock_guard lock(mutex_);
    return ended_ != started_;
  }
  // The ended job's outcome, once, freeing the slot; none while it runs or
  // when idle. Never waits.
  std::optional<Outcome> take() {
    std::lock_guard lock(mutex_);
    if (!busy_ || ended_ != started_) return std::nullopt;
    busy_ = false;
    std::optional<Outcome> out(std::move(outcome_));
    outcome_ = Outcome{};
    return out;
  }
  // Waits for the running job, if any, and takes its outcome.
  std::optional<Outcome> finish() {
    wait();
    return take();
  }
  // Returns once the job and its end have run; at once when none runs.
  void wait() {
#if defined(__SANITIZE_THREAD__)
    if (thread_.joinable()) thread_.join();
#else
    arena_.execute([this] { group_.wait(); });
#endif
    // The job's last writes were made before it took the lock.
    std::lock_guard lock(mutex_);
  }
  // Returns once the job started last before the call has ended; from any
  // thread, with the job's writes before its end visible after it.
  void await_end() const {
    std::unique_lock lock(mutex_);
    const uint64_t run = started_;
    ended_cv_.wait(lock, [&] { return ended_ >= run; });
  }
  // The one way to ask a work to stop: its next look at the cancel (a
  // report, stopped, cancel_point) sees it.
  void cancel() { progress_->cancel(); }
  const WorkProgress& progress() const { return *progress_; }

 private:
  // Marks the end on every way out of the job's block.
  class EndMark {
   public:
    explicit EndMark(OneSlotJob& job) : job_(job) {}
    EndMark(const EndMark&) = delete;
    EndMark& operator=(const EndMark&) = delete;
    ~EndMark() { job_.mark_end(); }

   private:
    OneSlotJob& job_;
  };

  // With an out-of-memory failure when the work gave nothing else.
  void mark_end() noexcept {
    if (!outcome_.value && !outcome_.failure) outcome_.failure.emplace();
    {
      std::lock_guard lock(mutex_);
      ++ended_;
    }
    ended_cv_.notify_all();
    if (!on_end_) return;
    try {
      on_end_();
    } catch (...) {  // NOLINT(bugprone-empty-catch): the job has ended
    }
  }

  // The caller has waited for the job before. Whatever the job still lets
  // out ends it there and is dropped, so that wait() and the destructor
  // never rethrow it into a thread that cannot take it.
  void run_on_worker(std::function<void()> job) {
    auto contained = [job = std::move(job)] {
      try {
        job();
      } catch (...) {  // NOLINT(bugprone-empty-catch): see above
      }
    };
#if defined(__SANITIZE_THREAD__)
    if (thread_.joinable()) thread_.join();
    thread_ = std::thread(std::move(contained));
#else
    arena_.execute([&] { group_.run(std::move(contained)); });
#endif
  }

  const std::function<void()> on_end_;
  mutable std::mutex mutex_;
  mutable std::condition_variable ended_cv_;
  bool busy_ = false;     // guarded
  uint64_t started_ = 0;  // guarded
  uint64_t ended_ = 0;    // guarded
  // The job's while it runs; the owner's once it ended.
  Outcome outcome_;
  // The owner's; the running work holds its own reference.
  std::shared_ptr<WorkProgress> progress_ = std::make_shared<WorkProgress>();
  // The destructor has waited for the job before these go.
#if defined(__SANITIZE_THREAD__)
  std::thread thread_;
#else
  tbb::task_arena arena_;
  tbb::task_group group_;
#endif
};

}  // namespace morv
