/*
 * Keeps a single repaint deadline, shared by all threads under a mutex, where time_point::max()
 * means that none is pending. Requests only move it earlier and then call the installed waker; the
 * loop reads the time left and clears the deadline once it is due.
 */
#include "platform/gui/repaint.hpp"

#include <atomic>
#include <chrono>
#include <limits>
#include <mutex>

namespace morv {
namespace {

using SteadyClock = std::chrono::steady_clock;

std::mutex g_mutex;
SteadyClock::time_point g_deadline = SteadyClock::time_point::max();
std::atomic<void (*)()> g_waker{nullptr};

void wake() {
  if (auto w = g_waker.load()) w();
}

}  // namespace

void request_repaint() {
  {
    std::lock_guard lock(g_mutex);
    g_deadline = SteadyClock::now();
  }
  // Called with the lock released, since a waker that came back into these functions would
  // otherwise deadlock.
  wake();
}

void request_repaint_after(double seconds) {
  // Written as a negation so that NaN, like zero and negatives, repaints at once.
  if (!(seconds > 0.0)) {
    request_repaint();
    return;
  }
  const auto at = SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(
                                           std::chrono::duration<double>(seconds));
  bool earlier = false;
  {
    std::lock_guard lock(g_mutex);
    if (at < g_deadline) {
      g_deadline = at;
      earlier = true;
    }
  }
  if (earlier) wake();
}

double seconds_until_repaint() {
  std::lock_guard lock(g_mutex);
  if (g_deadline == SteadyClock::time_point::max()) return std::numeric_limits<double>::max();
  return std::chrono::duration<double>(g_deadline - SteadyClock::now()).count();
}

void clear_due_repaints() {
  std::lock_guard lock(g_mutex);
  // A deadline still ahead survives the frame.
  if (g_deadline <= SteadyClock::now()) g_deadline = SteadyClock::time_point::max();
}

void set_repaint_waker(void (*wake_fn)()) { g_waker.store(wake_fn); }

}  // namespace morv
