// Loops over independent items on all cores and one background job at a
// time, on oneTBB (tbb::parallel_for; a tbb::task_group in a task_arena of
// its own, so that a thread of the interface's loops never picks a job up
// and waits for it). Every item sees what the caller wrote before the loop
// and the caller sees what every item wrote once it returns; a job sees
// what was written before run() and its writer sees the job's writes after
// wait().
//
// Under ThreadSanitizer the same contracts run on plain threads: the oneTBB
// library is not built for the sanitizer, which then cannot see its
// hand-overs and reports its scheduler's own bookkeeping; on plain threads
// it checks everything of ours.
#pragma once

#include <cstddef>
#include <exception>
#include <functional>

#if defined(__SANITIZE_THREAD__)
#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>
#else
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>
#include <tbb/task_group.h>
#endif

namespace morv {

// Calls body(i) for every i in [0, count), in any order and on any thread.
template <class Body>
void parallel_each(size_t count, Body&& body) {
#if defined(__SANITIZE_THREAD__)
  // As oneTBB does: the first exception of an item reaches the caller once
  // every thread has ended (a thread that let it out would end the process).
  std::atomic<size_t> next{0};
  std::vector<std::thread> threads;
  std::mutex failure_mutex;
  std::exception_ptr failure;
  const size_t n = std::min<size_t>(count, 4);
  for (size_t t = 0; t < n; ++t) {
    threads.emplace_back([&] {
      try {
        for (size_t i; (i = next.fetch_add(1)) < count;) body(i);
      } catch (...) {
        next.store(count);
        std::lock_guard lock(failure_mutex);
        if (!failure) failure = std::current_exception();
      }
    });
  }
  for (std::thread& t : threads) t.join();
  if (failure) std::rethrow_exception(failure);
#else
  tbb::parallel_for(size_t{0}, count, [&](size_t i) { body(i); });
#endif
}

// Runs one job at a time off the calling thread. The jobs of the editor run
// through OneSlotJob (one_slot_job.hpp), which turns whatever a work throws
// into its outcome; whatever a job still lets out ends it there and is
// dropped, so that wait() and the destructor never rethrow it into a thread
// that cannot take it (a destructor that did would end the process).
class BackgroundJob {
 public:
  // A job whose own loops run on at most `threads` threads, so that the
  // interface's loops, which share the same workers, still find the other
  // cores free while it runs; 0 for every worker.
  explicit BackgroundJob(int threads = 0)
#if !defined(__SANITIZE_THREAD__)
      // One slot stays for the caller.
      : arena_(threads < 1 ? int{tbb::task_arena::automatic} : threads + 1)
#endif
  {
    (void)threads;
  }
  BackgroundJob(const BackgroundJob&) = delete;
  BackgroundJob& operator=(const BackgroundJob&) = delete;
  ~BackgroundJob() { wait(); }

  // The caller runs a job only after wait() returned for the previous one
  // (or the previous one reported its end).
  void run(std::function<void()> job) {
    auto contained = [job = std::move(job)] {
      try {
        job();
      } catch (...) {  // NOLINT(bugprone-empty-catch): see the class comment
      }
    };
#if defined(__SANITIZE_THREAD__)
    wait();
    thread_ = std::thread(std::move(contained));
#else
    arena_.execute([&] { group_.run(std::move(contained)); });
#endif
  }

  // Returns once the job has ended; at once when none runs.
  void wait() {
#if defined(__SANITIZE_THREAD__)
    if (thread_.joinable()) thread_.join();
#else
    arena_.execute([this] { group_.wait(); });
#endif
  }

 private:
#if defined(__SANITIZE_THREAD__)
  std::thread thread_;
#else
  tbb::task_arena arena_;
  tbb::task_group group_;
#endif
};

}  // namespace morv
