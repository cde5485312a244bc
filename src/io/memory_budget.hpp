// One memory budget for everything built from outside input (files, drops,
// the clipboard, fonts): whoever is about to build pixels, points or glyphs
// from it asks here first, so a hostile or oversized input is refused with
// figures instead of ending the process halfway through.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/result.hpp"

namespace morv {

// Sums of sizes read from headers cannot wrap: a forged header may claim
// 2³¹ × 2³¹ pixels. Results stop at 2⁶².
uint64_t budget_add(uint64_t a, uint64_t b);
uint64_t budget_mul(uint64_t a, uint64_t b);
// RGBA8 bytes of a width × height picture, saturating.
uint64_t rgba_bytes(uint64_t width, uint64_t height);

// "Image trop lourde pour la mémoire de cet ordinateur" / "Picture too large
// for this computer's memory": what every picture reader's refusal says
// before the budget's figures.
std::string_view picture_memory_text();

class MemoryBudget {
 public:
  // 0: no limit (what an unknown amount of memory gives).
  explicit MemoryBudget(uint64_t limit_bytes) : limit_(limit_bytes) {}

  // Half of the memory this process may count on (the machine's or the
  // cgroup's); tests may replace it for the life of the process.
  static MemoryBudget process();
  // UINT64_MAX gives back the measured limit.
  static void set_process_limit_for_tests(uint64_t limit_bytes);

  // The most bytes one ask() of this process was given since the last call,
  // refused or not, or one allows() that let them be: a reader's or a
  // frame's estimate, which tests hold against the peak it reaches. A
  // refused allows() builds nothing of what it counted: its caller goes its
  // own, cheaper way.
  static uint64_t take_largest_ask();

  uint64_t limit() const { return limit_; }
  // Whether `bytes` fit, for a caller with its own way out and no text to
  // show.
  bool allows(uint64_t bytes) const;

  // Success when `bytes` fit; otherwise the operation's own text followed by
  // " (N Mo nécessaires, M Mo disponibles)" / " (N MB needed, M MB
  // available)", MB of 2²⁰ bytes. `what` is already in the interface's
  // language.
  Status ask(uint64_t bytes, std::string_view what) const;

 private:
  uint64_t limit_;
};

}  // namespace morv
