// A file that diagnostics replace whole again and again (the measuring
// scripts' widget trace, frame times and idle mark), written off the
// caller's thread.
#pragma once

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace morv {

// Each text handed over replaces the file whole (through a temporary file and
// a rename, not flushed to disk) on the writer's own thread; a text not yet
// written when a newer one comes is dropped, so the file only moves forward.
// The interface thread must not do this itself: a rename over the old file
// frees its blocks, and on a file system that discards freed blocks at once
// that waits for the disk, behind whatever else it reads (an open of a
// large project: frames of a tenth of a second). A write that fails is only
// a missing diagnostic; the next text tries again.
class LatestFileWriter {
 public:
  explicit LatestFileWriter(std::string path);
  LatestFileWriter(const LatestFileWriter&) = delete;
  LatestFileWriter& operator=(const LatestFileWriter&) = delete;
  // Writes the last text handed over, then ends the thread.
  ~LatestFileWriter();

  const std::string& path() const { return path_; }
  // Never waits for the disk.
  void replace_with(std::string text);
  // Returns once every text handed over so far is written (tests).
  void wait();

 private:
  void run();

  const std::string path_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<std::string> pending_;
  bool writing_ = false;
  bool stopping_ = false;
  // Last: started once every member above is made.
  std::thread thread_;
};

}  // namespace morv
