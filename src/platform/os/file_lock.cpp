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

}  // namespace

FileLock::FileLock(const std::string& path) : FileLock(path, Wait::No) {}

FileLock::FileLock(const std::string& path, Wait wait) : path_(path) {
  const int operation = wait == Wait::Yes ? LOCK_EX : LOCK_EX | LOCK_NB;
  // A lock file is removed only while held (remove), so once the lock is
  // taken on the file the path still names, nobody removes it before this
  // one lets go. A lock taken on a file removed meanwhile is let go and the
  // path opened again.
  for (;;) {
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) return;
    int taken = 0;
    do {
      taken = ::flock(fd_, operation);
    } while (taken != 0 && errno == EINTR);
    if (taken != 0) {
      state_ = errno == EWOULDBLOCK ? State::InUse : State::Unavailable;
      release_descriptor();
      return;
    }
    if (still_at(fd_, path)) {
      state_ = State::Held;
      return;
    }
    release_descriptor();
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
  release_descriptor();
  state_ = State::Unavailable;
}

void FileLock::release_descriptor() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace morv
