// Waiting on work done elsewhere (a background job, another thread, a child
// process): a condition looked at until it holds or a time bound on the
// monotonic clock passes. A count of frames or turns is no such bound: a
// loaded two-core machine runs ten thousand frames before a job is given a
// processor. The bound only ends a hung test, so it is long enough for the
// sanitizer builds on such a machine and says nothing about speed.
#pragma once

#include <chrono>
#include <thread>

namespace morv::testing {

inline constexpr std::chrono::seconds kWaitLimit{60};

class Deadline {
 public:
  explicit Deadline(std::chrono::steady_clock::duration limit = kWaitLimit)
      : end_(std::chrono::steady_clock::now() + limit) {}
  bool passed() const { return std::chrono::steady_clock::now() >= end_; }

 private:
  std::chrono::steady_clock::time_point end_;
};

// Runs `step` (a frame, a poll of the job) until `done` holds; false when
// `limit` passed first. Each turn lets the processor go for a moment: the
// work waited for may share the loop's core.
template <class Done, class Step>
bool step_until(Done&& done, Step&& step, std::chrono::steady_clock::duration limit = kWaitLimit) {
  const Deadline deadline(limit);
  while (!done()) {
    if (deadline.passed()) return false;
    step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

template <class Done>
bool wait_until(Done&& done, std::chrono::steady_clock::duration limit = kWaitLimit) {
  return step_until(done, [] {}, limit);
}

}  // namespace morv::testing
