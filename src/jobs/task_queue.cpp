#include "jobs/task_queue.hpp"

#include <utility>

namespace morv {

TaskQueue::TaskQueue(std::function<void()> on_end) : job_(1, std::move(on_end)) {}

TaskQueue::~TaskQueue() { wait(); }

void TaskQueue::push(Task task) {
  std::unique_lock lock(mutex_);
  tasks_.push_back(std::move(task));
  drain_soon(lock);
}

void TaskQueue::replace(Task task) {
  // Declared first, freed last: after the lock is let go.
  std::deque<Task> dropped;
  std::unique_lock lock(mutex_);
  dropped.swap(tasks_);
  tasks_.push_back(std::move(task));
  drain_soon(lock);
}

void TaskQueue::wait() {
  // The running drain runs every task queued by now.
  keep(job_.finish());
  {
    std::unique_lock lock(mutex_);
    if (tasks_.empty()) return;
    // Only after a drain that ended outside its tasks (out of memory before
    // it began): one more try, and no more, since a destructor waits here.
    drain_soon(lock);
  }
  keep(job_.finish());
}

bool TaskQueue::running() const {
  std::lock_guard lock(mutex_);
  return !tasks_.empty() || (draining_ && job_.running());
}

std::optional<JobFailure> TaskQueue::take_failure() {
  std::lock_guard lock(mutex_);
  return std::exchange(failure_, std::nullopt);
}

void TaskQueue::drain_soon(std::unique_lock<std::mutex>& lock) {
  if (draining_ && job_.running()) return;
  draining_ = true;
  // Begun now: no replace drops it.
  Task first = std::move(tasks_.front());
  tasks_.pop_front();
  lock.unlock();
  // The drain before, if any, has let go of the queue: its end is moments
  // away, and its outcome frees the slot.
  keep(job_.finish());
  (void)job_.start([this, first = std::move(first)](ProgressSpan) {
    run(first);
    drain();
    return true;
  });
}

void TaskQueue::drain() {
  for (;;) {
    Task task;
    {
      std::lock_guard lock(mutex_);
      if (tasks_.empty()) {
        draining_ = false;
        return;
      }
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    run(task);
  }
}

void TaskQueue::run(const Task& task) {
  // The job's own policy, for each task rather than for the whole drain.
  try {
    if (Status done = task(); !done) keep(JobFailure{JobFailure::Kind::Exception, done.error()});
  } catch (...) {
    keep(caught_failure());
  }
}

void TaskQueue::keep(std::optional<JobOutcome<bool>> ended) {
  if (ended && ended->failure) keep(std::move(*ended->failure));
}

void TaskQueue::keep(JobFailure failure) {
  std::lock_guard lock(mutex_);
  failure_ = std::move(failure);
}

}  // namespace morv
