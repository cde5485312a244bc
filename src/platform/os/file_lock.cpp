#include "platform/os/file_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace morv {

FileLock::FileLock(const std::string& path) : path_(path) {
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd_ < 0) return;
  int taken = 0;
  do {
    taken = ::flock(fd_, LOCK_EX | LOCK_NB);
  } while (taken != 0 && errno == EINTR);
  if (taken == 0) {
    state_ = State::Held;
    return;
  }
  state_ = errno == EWOULDBLOCK ? State::InUse : State::Unavailable;
  ::close(fd_);
  fd_ = -1;
}

FileLock::FileLock(FileLock&& other) noexcept
    : path_(std::move(other.path_)),
      fd_(std::exchange(other.fd_, -1)),
      state_(std::exchange(other.state_, State::Unavailable)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    release();
    path_ = std::move(other.path_);
    fd_ = std::exchange(other.fd_, -1);
    state_ = std::exchange(other.state_, State::Unavailable);
  }
  return *this;
}

FileLock::~FileLock() { release(); }

void FileLock::remove() {
  // Deleted while still held, so that no editor takes the lock of a file
  // about to vanish and then finds it gone.
  if (held()) ::unlink(path_.c_str());
  release();
}

void FileLock::release() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  state_ = State::Unavailable;
}

}  // namespace morv
