// A file that diagnostics replace whole again and again (the measuring
// scripts' widget trace, frame times and idle mark), written off the
// caller's thread.
#pragma once

#include <string>

#include "jobs/newest_value_writer.hpp"

namespace morv {

// Each text handed over replaces the file whole (through a temporary file and
// a rename, not flushed to disk) on a newest-value writer: a text not yet
// written when a newer one comes is dropped, so the file only moves forward.
// The interface thread must not do this itself: a rename over the old file
// frees its blocks, and on a file system that discards freed blocks at once
// that waits for the disk, behind whatever else it reads (an open of a
// large project: frames of a tenth of a second). A write that fails is only
// a missing diagnostic, told to nobody; the next text tries again. Every
// member belongs to the owner's thread.
class LatestFileWriter {
 public:
  explicit LatestFileWriter(std::string path);

  const std::string& path() const { return path_; }
  // Never waits for the disk.
  void replace_with(std::string text) { writer_.hand_over(std::move(text)); }
  // Returns once the last text handed over is written (tests).
  void wait() { writer_.flush(); }

 private:
  const std::string path_;
  // Last: destroyed first, it writes the last text handed over.
  NewestValueWriter<std::string> writer_;
};

}  // namespace morv
