/*
 * Turns the standard library's steady and system clocks into seconds as doubles, and shares one
 * stateless instance, built on first use.
 */
#include "platform/os/clock.hpp"

#include <chrono>

namespace morv {

double SystemClock::monotonic_seconds() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double SystemClock::wall_seconds() const {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

const Clock& system_clock() {
  static const SystemClock clock;
  return clock;
}

}  // namespace morv
