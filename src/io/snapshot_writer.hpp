// Writing a document in the background: one job at a time encodes a
// snapshot's pixels (through the writer's EncodedPixelCache, layers in
// parallel) and hands the snapshot to a write function, off the interface
// thread. The live document is never touched by the job: a snapshot is a
// copy (tiles and picture buffers shared, copy-on-write): the thread that
// takes the result lets go of everything the snapshot still shares, so that
// every release of a shared tile happens there, and the writer's disposer frees
// what is left, the snapshot's own. Letting go of a large document's tiles
// takes that thread milliseconds, so it is done a share per call of
// take_result (a frame each), the whole of it by finish and start.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "io/pixel_encode_cache.hpp"
#include "model/document.hpp"
#include "jobs/disposer.hpp"
#include "jobs/one_slot_job.hpp"
#include "base/result.hpp"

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
  // Each take_result lets go of at least one layer and of layers until
  // `release_tiles` tiles were visited (a share of a 4096² layer's tiles: a
  // fraction of a frame).
  explicit SnapshotWriter(std::function<void()> on_done = {}, size_t release_tiles = 256)
      : on_done_(std::move(on_done)), release_tiles_(release_tiles) {}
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
  // Each call also lets go of a share of the last taken snapshot.
  std::optional<WriteOutcome> take_result();
  // Whether a taken snapshot still shares pixels with the document.
  bool releasing() const { return !releasing_.empty(); }
  // Waits for the running job, if any, and gives its outcome.
  std::optional<WriteOutcome> finish();

  // Encodings made by all jobs so far; read while idle (tests, benchmarks).
  uint64_t encoded_count() const;

 private:
  void wait();
  // Lets go of the shared pixels of the taken snapshot's layers until
  // `tiles` tiles were visited (all with 0), then hands it to the disposals.
  void release_shared(size_t tiles);

  std::function<void()> on_done_;
  size_t release_tiles_;
  // Touched by the job only while it runs; by the caller otherwise.
  std::unique_ptr<Document> snapshot_;
  uint64_t revision_ = 0;
  // The taken snapshot while its shared pixels are let go of, and its layers
  // not yet done (the last one first). Touched by the caller only.
  std::unique_ptr<Document> taken_;
  std::vector<Layer*> releasing_;
  EncodedPixelCache cache_;
  // Frees what a taken snapshot held alone.
  Disposer disposals_;
  // Half the cores: the canvas's compositing is parallel too, and a job on
  // every core would halve the frame rate for as long as it runs.
  OneSlotJob<Status> job_{std::max(1, static_cast<int>(std::thread::hardware_concurrency() / 2)),
                          on_done_};
};

}  // namespace morv
