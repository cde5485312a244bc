// Tasks handed to the cores one by one while the caller goes on with its own
// work, on oneTBB (tbb::task_group). Under ThreadSanitizer the same contract
// runs on plain threads, for the reason parallel.hpp gives.
#pragma once

#include <functional>

#if defined(__SANITIZE_THREAD__)
#include <thread>
#include <vector>
#else
#include <tbb/task_group.h>
#endif

namespace morv {

// Tasks started one by one while the caller goes on with its own work, all
// ended by wait(): a reader hands each piece it has read to the cores as
// soon as it is read. A task sees what the caller wrote before run(); the
// caller sees every task's writes once wait() returned. Tasks must not
// throw. The group waits for its tasks before it goes.
class TaskGroup {
 public:
  TaskGroup() = default;
  TaskGroup(const TaskGroup&) = delete;
  TaskGroup& operator=(const TaskGroup&) = delete;
  // Tasks do not throw, and every one has ended here: the group's own
  // complaint about tasks left running cannot come.
  ~TaskGroup() noexcept { wait(); }

  void run(std::function<void()> task) {
#if defined(__SANITIZE_THREAD__)
    // A few threads at a time, as the workers would take them.
    if (threads_.size() >= 4) {
      threads_.front().join();
      threads_.erase(threads_.begin());
    }
    threads_.emplace_back(std::move(task));
#else
    group_.run(std::move(task));
#endif
  }

  void wait() {
#if defined(__SANITIZE_THREAD__)
    for (std::thread& t : threads_) t.join();
    threads_.clear();
#else
    group_.wait();
#endif
  }

 private:
#if defined(__SANITIZE_THREAD__)
  std::vector<std::thread> threads_;
#else
  tbb::task_group group_;
#endif
};

}  // namespace morv
