// Small tasks handed over from the owner's thread and run one at a time, in
// the order given, on a OneSlotJob that drains them: the common ground of
// the newest-value writers (newest_value_writer.hpp) and the disposer
// (disposer.hpp). Unlike TaskGroup's tasks, these never run side by side.
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <optional>

#include "base/result.hpp"
#include "jobs/one_slot_job.hpp"

namespace morv {

// A task begins as soon as it is handed over when none runs, else once the
// tasks before it have ended. A task's Error, or whatever it throws
// (std::bad_alloc included), ends that task only, with a failure kept for
// the owner; the next task runs all the same. A handing over never waits
// for a task: at most for a drain that has just found nothing left to run to
// mark its end. A task runs on a worker of the job, or on the owner's thread
// when the owner waits for it before a worker took it. Every member belongs to
// the owner's thread; `on_end` runs on the job's thread each time the queue
// has run dry (a repaint request).
class TaskQueue {
 public:
  using Task = std::function<Status()>;

  explicit TaskQueue(std::function<void()> on_end = {});
  TaskQueue(const TaskQueue&) = delete;
  TaskQueue& operator=(const TaskQueue&) = delete;
  // Runs every task handed over; a failure then has nobody to tell.
  ~TaskQueue();

  // Runs `task` after the ones handed over before it.
  void push(Task task);
  // Drops the tasks not yet begun (freed on the caller's thread), then
  // pushes `task`: a task that began still ends first.
  void replace(Task task);
  // Returns once every task handed over so far has ended (or, when not
  // even a drain could start, with that failure kept).
  void wait();
  // A task waits or runs.
  bool running() const;
  // The latest failure since the last call, once; never waits.
  std::optional<JobFailure> take_failure();

 private:
  // Starts a drain unless one runs; unlocks. Owner's thread.
  void drain_soon(std::unique_lock<std::mutex>& lock);
  // On the job: runs the tasks until none is left.
  void drain();
  void run(const Task& task);
  void keep(std::optional<JobOutcome<bool>> ended);
  void keep(JobFailure failure);

  mutable std::mutex mutex_;
  std::deque<Task> tasks_;  // guarded
  // Guarded: a drain was started and has not found the queue empty. Seen
  // with the job ended, the drain ended some other way.
  bool draining_ = false;
  std::optional<JobFailure> failure_;  // guarded
  // Last: destroyed first, it waits for the running drain.
  OneSlotJob<bool> job_;
};

}  // namespace morv
