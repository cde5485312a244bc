#include "platform/os/file_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace morv {

namespace {

// Whether the open file is still the one the path names: a file removed
// (or removed and made again) after it was opened is no lock any more.
bool still_at(int fd, const std::string& path) {
  struct stat opened {};
  struct stat named {};
  if (::fstat(fd, &opened) != 0 || ::stat(path.c_str(), &named) != 0) return false;
  return opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

void close_descriptor(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

FileLock::FileLock(const std::string& path) : path_(path) {
  // A lock file is removed only while held (remove), so once the lock is
  // taken on the file the path still names, nobody removes it before this
  // one lets go. A lock taken on a file removed meanwhile is let go and the
  // path opened again.
  for (;;) {
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) return;
    int taken = 0;
    do {
      taken = ::flock(fd_, LOCK_EX | LOCK_NB);
    } while (taken != 0 && errno == EINTR);
    if (taken != 0) {
      state_ = errno == EWOULDBLOCK ? State::InUse : State::Unavailable;
      close_descriptor(fd_);
      return;
    }
    if (still_at(fd_, path)) {
      state_ = State::Held;
      return;
    }
    close_descriptor(fd_);
  }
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
  // Deleted while still held: whoever opened the file before and takes its
  // lock once this one lets go finds the path no longer names it.
  if (held()) ::unlink(path_.c_str());
  release();
}

void FileLock::release() {
  close_descriptor(fd_);
  state_ = State::Unavailable;
}

}  // namespace morv
