// Loops over independent items on all cores, on oneTBB (tbb::parallel_for).
// Every item sees what the caller wrote before the loop and the caller sees
// what every item wrote once it returns.
//
// Under ThreadSanitizer the same contracts run on plain threads: the oneTBB
// library is not built for the sanitizer, which then cannot see its
// hand-overs and reports its scheduler's own bookkeeping; on plain threads
// it checks everything of ours.
#pragma once

#include <cstddef>
#include <exception>

#if defined(__SANITIZE_THREAD__)
#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>
#else
#include <tbb/parallel_for.h>
#endif

namespace morv {

// Calls body(i) for every i in [0, count), in any order and on any thread.
template <class Body>
void parallel_each(size_t count, Body&& body) {
#if defined(__SANITIZE_THREAD__)
  // As oneTBB does: the first exception of an item reaches the caller once
  // every thread has ended (a thread that let it out would end the process).
  std::atomic<size_t> next{0};
  std::vector<std::thread> threads;
  std::mutex failure_mutex;
  std::exception_ptr failure;
  const size_t n = std::min<size_t>(count, 4);
  for (size_t t = 0; t < n; ++t) {
    threads.emplace_back([&] {
      try {
        for (size_t i; (i = next.fetch_add(1)) < count;) body(i);
      } catch (...) {
        next.store(count);
        std::lock_guard lock(failure_mutex);
        if (!failure) failure = std::current_exception();
      }
    });
  }
  for (std::thread& t : threads) t.join();
  if (failure) std::rethrow_exception(failure);
#else
  tbb::parallel_for(size_t{0}, count, [&](size_t i) { body(i); });
#endif
}

}  // namespace morv
