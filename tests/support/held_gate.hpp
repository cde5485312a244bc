// A point where a background thread stops until the test lets it go: work
// held in its middle (a clipboard owner, a chooser, a write) while the
// interface goes on.
#pragma once

#include <condition_variable>
#include <mutex>

#include "support/deadline.hpp"

namespace morv::testing {

class HeldGate {
 public:
  // On the held thread: marks the gate reached and waits until it is opened.
  void pass() {
    std::unique_lock lock(mutex_);
    reached_ = true;
    changed_.notify_all();
    changed_.wait(lock, [&] { return open_; });
  }
  // On the test's thread: whether the held thread came within the wait limit.
  bool wait_until_reached() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kWaitLimit, [&] { return reached_; });
  }
  // What the test wrote before is seen by the thread it lets go.
  void open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool reached_ = false;
  bool open_ = false;
};

}  // namespace morv::testing
