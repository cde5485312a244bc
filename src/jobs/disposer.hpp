// Letting go of large values away from the interface thread: giving back a
// photo document's pixels takes longer than a frame.
#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "base/result.hpp"
#include "jobs/task_queue.hpp"

namespace morv {

// Values dropped here are freed, and tasks run, one at a time in the order
// handed over, on the disposer's job; nothing handed over waits. What runs
// here only frees or touches memory nobody else holds, or removes a file
// nobody else knows by its name (renamed to a temporary first), so that the
// destructor, which waits for all of it, waits for no lock and no other
// writer. Every member belongs to the owner's thread.
class Disposer {
 public:
  // Frees `value` (its last owner: a shared pointer still held elsewhere
  // only loses one owner).
  template <class T>
  void drop(T value) {
    auto held = std::make_shared<T>(std::move(value));
    run([held]() mutable { held.reset(); });
  }
  void run(std::function<void()> task) {
    queue_.push([task = std::move(task)] {
      task();
      return Status::success();
    });
  }
  // Returns once everything handed over so far is done.
  void wait() { queue_.wait(); }

 private:
  TaskQueue queue_;
};

}  // namespace morv
