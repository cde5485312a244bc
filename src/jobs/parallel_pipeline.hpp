// Two-stage pipelines over items made in order, on oneTBB
// (tbb::parallel_pipeline). Under ThreadSanitizer the same contract runs on
// a plain thread beside the caller, for the reason parallel.hpp gives.
#pragma once

#include <cstddef>
#include <exception>

#if defined(__SANITIZE_THREAD__)
#include <condition_variable>
#include <mutex>
#include <thread>
#else
#include <tbb/parallel_pipeline.h>
#endif

namespace morv {

// Two stages over items 0, 1, …: produce(i) makes item i, or returns false
// to end the items (and makes nothing); consume(i) takes each item made, in
// order. Both stages see items in order, one at a time each, but consume(i)
// may run beside produce(i + 1) … produce(i + slots - 1) on another thread:
// item i may use storage slot i % slots, free again once consume(i) ended.
// The first exception of either stage reaches the caller once both ended.
template <class Produce, class Consume>
void pipeline_in_order(size_t slots, Produce&& produce, Consume&& consume) {
#if defined(__SANITIZE_THREAD__)
  std::mutex mutex;
  std::condition_variable changed;
  size_t made = 0, taken = 0;
  bool ended = false, stop = false;
  std::exception_ptr failure;
  std::thread producer([&] {
    try {
      for (size_t i = 0;; ++i) {
        {
          std::unique_lock lock(mutex);
          changed.wait(lock, [&] { return stop || i - taken < slots; });
          if (stop) break;
        }
        const bool more = produce(i);
        std::lock_guard lock(mutex);
        if (more) ++made;
        if (!more) ended = true;
        changed.notify_all();
        if (!more) break;
      }
    } catch (...) {
      std::lock_guard lock(mutex);
      if (!failure) failure = std::current_exception();
      ended = true;
      changed.notify_all();
    }
  });
  try {
    for (size_t i = 0;; ++i) {
      {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return i < made || ended; });
        if (i >= made) break;
      }
      consume(i);
      std::lock_guard lock(mutex);
      ++taken;
      changed.notify_all();
    }
  } catch (...) {
    std::lock_guard lock(mutex);
    if (!failure) failure = std::current_exception();
    stop = true;
    changed.notify_all();
  }
  producer.join();
  if (failure) std::rethrow_exception(failure);
#else
  size_t next = 0;
  tbb::parallel_pipeline(
      slots,
      tbb::make_filter<void, size_t>(tbb::filter_mode::serial_in_order,
                                     [&](tbb::flow_control& control) {
                                       if (!produce(next)) {
                                         control.stop();
                                         return size_t{0};
                                       }
                                       return next++;
                                     }) &
          tbb::make_filter<size_t, void>(tbb::filter_mode::serial_in_order,
                                         [&](size_t i) { consume(i); }));
#endif
}

}  // namespace morv
