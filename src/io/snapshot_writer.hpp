// Writing a document in the background: one job at a time encodes a
// snapshot's pixels (through the writer's EncodedPixelCache, layers in
// parallel) and hands the snapshot to a write function, off the interface
// thread. The live document is never touched by the job: a snapshot is a
// copy (tiles and picture buffers shared, copy-on-write): the thread that
// takes the result lets go of everything the snapshot still shares, so that
// every release of a shared tile happens there, and a thread of the writer frees
// what is left, the snapshot's own.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "io/pixel_encode_cache.hpp"
#include "model/document.hpp"
#include "parallel.hpp"
#include "result.hpp"

namespace morv {

// What a finished job did: the revision its snapshot held and whether the
// encoding and the write succeeded.
struct WriteOutcome {
  uint64_t revision = 0;
  Status status = Status::success();
};

class SnapshotWriter {
 public:
  using WriteFunction = std::function<Status(const Document&)>;

  // `on_done` runs on the job's thread after each job (a repaint request).
  explicit SnapshotWriter(std::function<void()> on_done = {}) : on_done_(std::move(on_done)) {}
  SnapshotWriter(const SnapshotWriter&) = delete;
  SnapshotWriter& operator=(const SnapshotWriter&) = delete;
  // Waits for a running job (the clean exit).
  ~SnapshotWriter();

  // Whether a job was started and its result not yet taken.
  bool busy() const;
  // Starts a job on the snapshot; refused (false) while busy. The caller
  // settles the live document's generations (settle_pixel_generations)
  // before copying it, so that the cache recognises unchanged rasters.
  bool start(Document snapshot, uint64_t revision, WriteFunction write);
  // The finished job's outcome, once; none while it runs or when idle.
  std::optional<WriteOutcome> take_result();
  // Waits for the running job, if any, and gives its outcome.
  std::optional<WriteOutcome> finish();

  // Encodings made by all jobs so far; read while idle (tests, benchmarks).
  uint64_t encoded_count() const;

 private:
  std::optional<WriteOutcome> take_locked();
  void wait();

  std::function<void()> on_done_;
  mutable std::mutex mutex_;
  bool busy_ = false;                   // guarded
  std::optional<WriteOutcome> result_;  // guarded
  // Touched by the job only while busy_ and no result; by the caller otherwise.
  std::unique_ptr<Document> snapshot_;
  EncodedPixelCache cache_;
  // Half the cores: the canvas's compositing is parallel too, and a job on
  // every core would halve the frame rate for as long as it runs.
  BackgroundJob jobs_{static_cast<int>(std::thread::hardware_concurrency() / 2)};
  // Frees what a taken snapshot held alone.
  BackgroundJob disposals_{1};
};

}  // namespace morv
