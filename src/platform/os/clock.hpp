// Time as an interface: a monotonic clock for intervals (autosave) and the
// wall clock in seconds, with a double for tests.
#pragma once

namespace morv {

class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds since an arbitrary start; never goes back.
  virtual double monotonic_seconds() const = 0;
  // Seconds since the Unix epoch.
  virtual double wall_seconds() const = 0;
};

class SystemClock final : public Clock {
 public:
  double monotonic_seconds() const override;
  double wall_seconds() const override;
};

const Clock& system_clock();

class FakeClock final : public Clock {
 public:
  double monotonic_seconds() const override { return monotonic; }
  double wall_seconds() const override { return wall; }
  double monotonic = 0.0;
  double wall = 0.0;
};

}  // namespace morv
