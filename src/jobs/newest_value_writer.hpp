// Writing the newest value of something that changes often (the settings,
// the measuring scripts' diagnostics) off the owner's thread, without ever
// writing an older value over a newer one.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "base/result.hpp"
#include "jobs/task_queue.hpp"

namespace morv {

// Each value handed over is written by `write` on the writer's job, one
// write at a time, in the order handed over: at once when no write runs,
// else after the running one, unless a newer value comes meanwhile and
// takes its place; so what is written only moves forward. A write
// that returns an Error or throws (std::bad_alloc included) ends with a
// failure the owner reads as a status text; the next value is written all
// the same. Every member belongs to the owner's thread; `on_end` runs on the
// job's thread once the newest value is written (a repaint request). The
// writer is never cancelled: a write stopped halfway could lose the newest
// value.
template <class Value>
class NewestValueWriter {
 public:
  using Write = std::function<Status(const Value&)>;

  explicit NewestValueWriter(Write write, std::function<void()> on_end = {})
      : write_(std::move(write)), queue_(std::move(on_end)) {}
  NewestValueWriter(const NewestValueWriter&) = delete;
  NewestValueWriter& operator=(const NewestValueWriter&) = delete;
  // Writes the last value handed over (queue_ goes first and waits).
  ~NewestValueWriter() = default;

  // Never waits for a write.
  void hand_over(Value value) {
    queue_.replace([this, value = std::move(value)] { return write_(value); });
  }
  // Returns once the last value handed over is written.
  void flush() { queue_.wait(); }
  // A value not yet written, or a write still running.
  bool writing() const { return queue_.running(); }
  // The latest failure since the last call, once, as a status text.
  std::optional<std::string> take_failure() {
    std::optional<JobFailure> failure = queue_.take_failure();
    if (!failure) return std::nullopt;
    return failure->text();
  }

 private:
  const Write write_;
  // Last: destroyed first, it writes what is pending.
  TaskQueue queue_;
};

}  // namespace morv
