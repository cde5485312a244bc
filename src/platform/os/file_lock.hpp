// An advisory lock on a file of its own, held by one open file of this
// process and let go when it closes: how a running editor tells others that
// a file of the shared state folder is in use, and how it learns that the
// editor which left one is gone (the lock dies with its process, however it
// ended).
#pragma once

#include <cstdint>
#include <string>

namespace morv {

// Move-only. Two FileLocks on one path never both hold it, even inside one
// process (the lock belongs to the open file, not to the process).
class FileLock {
 public:
  enum class State : uint8_t { Held, InUse, Unavailable };

  FileLock() = default;
  // Opens or creates (0600) the file and takes its lock without waiting:
  // Held, or InUse when another open file holds it, or Unavailable when the
  // file cannot be opened.
  explicit FileLock(const std::string& path);
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock();

  State state() const { return state_; }
  bool held() const { return state_ == State::Held; }
  // Deletes the lock file, then lets the lock go: for the end of what it
  // guarded. Only a held lock deletes its file.
  void remove();

 private:
  void release();

  std::string path_;
  int fd_ = -1;
  State state_ = State::Unavailable;
};

}  // namespace morv
