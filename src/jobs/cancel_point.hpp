// How code deep in a job's work that takes no progress span (the
// compositor, a stroke's mesh, a JSON reader) sees the job's cancel: the
// job runner makes its work the current work of the thread running it, and
// a long loop asks cancel_point() now and then.
#pragma once

#include <cstddef>
#include <exception>

#include "jobs/work_progress.hpp"

namespace morv {

// Thrown by cancel_point once the calling thread's work was cancelled: it
// unwinds a long step as std::bad_alloc would, and the job runner takes it
// for the end of a cancelled work, whose result nobody takes.
struct WorkCancelled : std::exception {
  const char* what() const noexcept override { return "cancelled"; }
};

// The work the calling thread runs a part of; none outside a job.
inline const WorkProgress*& current_work() {
  thread_local const WorkProgress* work = nullptr;
  return work;
}

// Makes `work` the calling thread's current work for its lifetime.
class CurrentWork {
 public:
  explicit CurrentWork(const WorkProgress* work) : before_(current_work()) {
    current_work() = work;
  }
  ~CurrentWork() { current_work() = before_; }
  CurrentWork(const CurrentWork&) = delete;
  CurrentWork& operator=(const CurrentWork&) = delete;

 private:
  const WorkProgress* before_;
};

// Whether the calling thread's work was cancelled; false outside a job. For
// a loop that must first leave a frame a C library may jump back to, and
// then calls cancel_point.
inline bool work_cancelled() {
  const WorkProgress* work = current_work();
  return work && work->cancelled();
}

// A long step's look at the cancel, for code that runs in a job or on the
// interface thread alike: throws WorkCancelled when the calling thread's
// work was cancelled; nothing outside a job. Never inside a destructor, a
// noexcept function or a callback of a C library.
inline void cancel_point() {
  if (work_cancelled()) throw WorkCancelled();
}

// A parallel_each body whose items, on whatever thread runs them, work for
// the caller's current work.
template <class Body>
auto for_current_work(Body& body) {
  return [work = current_work(), &body](size_t i) {
    const CurrentWork current(work);
    body(i);
  };
}

}  // namespace morv
