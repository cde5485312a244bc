// The filters' loops on all cores: a picture's rows (or any run of units
// whose results do not depend on each other) cut into consecutive bands, run
// with parallel_each. Each filter writes its bands so that the bytes never
// depend on where the cuts fall; the one-thread path, a single band on the
// calling thread, is kept so that tests and benchmarks can hold the bands to
// it.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "jobs/cancel_point.hpp"
#include "jobs/parallel.hpp"
#include "jobs/work_progress.hpp"

namespace morv {

// How the band loops started from this thread cut their units while it
// lives: ScopedRowBands(n) cuts bands of n units (n ≥ 1) on all cores;
// ScopedRowBands(kOneThread) runs each loop as a single band on this thread.
class ScopedRowBands {
 public:
  static constexpr size_t kOneThread = ~size_t{0};
  explicit ScopedRowBands(size_t units) : saved_(setting()) {
    setting() = std::max<size_t>(units, 1);
  }
  ScopedRowBands(const ScopedRowBands&) = delete;
  ScopedRowBands& operator=(const ScopedRowBands&) = delete;
  ~ScopedRowBands() { setting() = saved_; }

  // 0 while no ScopedRowBands lives: each loop's own choice.
  static size_t& setting() {
    thread_local size_t value = 0;
    return value;
  }

 private:
  size_t saved_;
};

// `count` units cut into bands of `size` units (the last one shorter).
class RowBands {
 public:
  // A filter asks for at least `min_size` units a band where each band
  // repeats work around its edges (and then looks at the cancel within its
  // bands); the bands are otherwise small enough for every core to get
  // several and for a cancel to be seen soon: at least kMinBands of them, so
  // that on two cores a band is not a quarter of the whole work.
  explicit RowBands(size_t count, size_t min_size = 1) : count_(count) {
    const size_t setting = ScopedRowBands::setting();
    if (setting == ScopedRowBands::kOneThread) {
      size_ = std::max<size_t>(count, 1);
      here_ = true;
    } else if (setting != 0) {
      size_ = setting;
    } else {
      const size_t cores = std::max(1u, std::thread::hardware_concurrency());
      const size_t bands = min_size > 1 ? 4 * cores : std::max(4 * cores, kMinBands);
      size_ = std::max({(count + bands - 1) / bands, min_size, size_t{1}});
    }
  }

  size_t size() const { return size_; }
  size_t bands() const { return (count_ + size_ - 1) / size_; }
  size_t first(size_t band) const { return band * size_; }
  size_t end(size_t band) const { return std::min(count_, (band + 1) * size_); }

  // Calls body(first, end) once for each band, in any order and on any
  // thread, and reports the units done into `progress`, never going back.
  // Once the work is cancelled no further band starts; returns false then.
  // The bands work for the caller's job (cancel_point.hpp): its cancel
  // stops them too, and a body's own cancel points see it. A caller that
  // gave no span (a compositor's adjustment) learns of that cancel as
  // cancel_point tells it.
  template <class Body>
  bool run(ProgressSpan progress, Body&& body) const {
    if (!progress.report(0, count_)) return false;
    const WorkProgress* const work = current_work();
    const auto cancelled = [work] { return work && work->cancelled(); };
    std::atomic<bool> stop{false};
    std::mutex reporting;
    size_t done = 0;
    const auto band = [&](size_t b) {
      if (stop.load(std::memory_order_relaxed) || cancelled()) return;
      {
        const CurrentWork current(work);
        body(first(b), end(b));
      }
      std::lock_guard lock(reporting);
      done += end(b) - first(b);
      if (!progress.report(done, count_)) stop.store(true, std::memory_order_relaxed);
    };
    if (here_) {
      for (size_t b = 0; b < bands(); ++b) band(b);
    } else {
      parallel_each(bands(), band);
    }
    if (!progress.progress) cancel_point();
    return !stop.load() && !progress.stopped() && !cancelled();
  }

 private:
  static constexpr size_t kMinBands = 64;

  size_t count_ = 0, size_ = 1;
  bool here_ = false;
};

// A copy of `rows` rows of `line` bytes, made in bands on all cores into
// memory that the bands write first: a whole picture's copy (and the first
// touch of its fresh pages) is otherwise the part of a filter that runs on
// one core.
inline std::unique_ptr<uint8_t[]> copy_rows(const uint8_t* src, size_t rows, size_t line) {
  auto out = std::make_unique_for_overwrite<uint8_t[]>(rows * line);
  RowBands(rows).run({}, [&](size_t y0, size_t y1) {
    std::copy(src + y0 * line, src + y1 * line, out.get() + y0 * line);
  });
  return out;
}

}  // namespace morv
