#include "io/snapshot_writer.hpp"

#include <new>
#include <utility>

#include "io/project_file.hpp"

namespace morv {

SnapshotWriter::~SnapshotWriter() { wait(); }

void SnapshotWriter::wait() {
  jobs_.wait();
  // The job's last writes were made before it took the lock.
  std::lock_guard lock(mutex_);
}

bool SnapshotWriter::busy() const {
  std::lock_guard lock(mutex_);
  return busy_;
}

bool SnapshotWriter::start(Document snapshot, uint64_t revision, WriteFunction write) {
  {
    std::lock_guard lock(mutex_);
    if (busy_) return false;
    busy_ = true;
  }
  snapshot_ = std::make_unique<Document>(std::move(snapshot));
  jobs_.run([this, revision, write = std::move(write)] {
    Status status = Status::success();
    try {
      status = encode_document_pixels_cached(*snapshot_, cache_);
      if (status) status = write(*snapshot_);
    } catch (const std::bad_alloc&) {
      // The file on disk is untouched (writes go through a temporary); the
      // encodings kept are let go, the next job makes them again.
      status = Error{out_of_memory_text()};
      cache_.rasters.clear();
      cache_.images.clear();
    }
    {
      std::lock_guard lock(mutex_);
      result_ = WriteOutcome{revision, std::move(status)};
    }
    if (on_done_) on_done_();
  });
  return true;
}

std::optional<WriteOutcome> SnapshotWriter::take_locked() {
  if (!result_) return std::nullopt;
  std::optional<WriteOutcome> out = std::move(result_);
  result_.reset();
  busy_ = false;
  return out;
}

std::optional<WriteOutcome> SnapshotWriter::take_result() {
  std::optional<WriteOutcome> out;
  {
    std::lock_guard lock(mutex_);
    out = take_locked();
  }
  if (out) snapshot_.reset();
  return out;
}

std::optional<WriteOutcome> SnapshotWriter::finish() {
  wait();
  return take_result();
}

uint64_t SnapshotWriter::encoded_count() const {
  std::lock_guard lock(mutex_);
  return cache_.encoded;
}

}  // namespace morv
