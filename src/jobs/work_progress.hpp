// How far a long piece of work got and whether it should stop, shared
// between the thread doing it and the interface thread watching it.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace morv {

// Written by the work, read by anyone; cancel() from anyone. A cancelled
// work stops at its next report and leaves a partial result that its caller
// throws away.
class WorkProgress {
 public:
  // Fraction done, in thousandths.
  uint32_t permille() const { return permille_.load(std::memory_order_relaxed); }
  void set_permille(uint32_t value) {
    permille_.store(std::min(value, 1000u), std::memory_order_relaxed);
  }
  void cancel() { cancelled_.store(true, std::memory_order_relaxed); }
  bool cancelled() const { return cancelled_.load(std::memory_order_relaxed); }

 private:
  std::atomic<uint32_t> permille_{0};
  std::atomic<bool> cancelled_{false};
};

// The share [from, to] of a work's progress that one of its steps covers, so
// that a step reports its own rows without knowing what comes before or
// after it. Without a WorkProgress every report just says "go on".
struct ProgressSpan {
  WorkProgress* progress = nullptr;
  double from = 0.0;
  double to = 1.0;

  // `done` of `total` units of this step are finished; false when the work
  // should stop.
  bool report(uint64_t done, uint64_t total) const {
    if (!progress) return true;
    const double share =
        total == 0 ? 1.0 : static_cast<double>(std::min(done, total)) / static_cast<double>(total);
    progress->set_permille(static_cast<uint32_t>((from + (to - from) * share) * 1000.0 + 0.5));
    return !progress->cancelled();
  }
  bool stopped() const { return progress && progress->cancelled(); }
  // The part [a, b] of this span (fractions of it).
  ProgressSpan part(double a, double b) const {
    return {progress, from + (to - from) * a, from + (to - from) * b};
  }
};

}  // namespace morv
