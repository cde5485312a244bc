/*
 * Serves picture bytes to the decoders from memory or from a regular file, through the same read
 * and seek calls. The file variant reads through one buffered window: read drains it, refill loads
 * the next one, and seek only moves positions without a system call. A short count can mean the
 * end or a failure, so read_all checks the source's error before keeping the bytes.
 */
#include "io/codecs/byte_source.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/i18n.hpp"

namespace morv {

size_t MemorySource::read(uint8_t* out, size_t count) {
  // The subtraction cannot wrap, because seek refuses positions past the end and read advances by
  // at most what is left.
  const size_t n = static_cast<size_t>(std::min<uint64_t>(count, bytes_.size() - pos_));
  if (n > 0) std::memcpy(out, bytes_.data() + pos_, n);
  pos_ += n;
  return n;
}

bool MemorySource::seek(uint64_t position) {
  if (position > bytes_.size()) return false;
  pos_ = position;
  return true;
}

Result<FileSource> FileSource::open(const std::string& path) {
  // Non-blocking, so that a pipe given as a picture is refused at once
  // instead of waiting for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return Error{std::strerror(errno)};
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    // Saved first, since close may overwrite errno.
    const int e = errno;
    ::close(fd);
    return Error{std::strerror(e)};
  }
  if (S_ISDIR(st.st_mode)) {
    ::close(fd);
    return Error{std::strerror(EISDIR)};
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return Error{std::string(tr("n'est pas un fichier", "not a regular file"))};
  }
  return FileSource(fd, static_cast<uint64_t>(st.st_size));
}

FileSource::FileSource(FileSource&& other) noexcept
    : fd_(other.fd_),
      size_(other.size_),
      buffer_(std::move(other.buffer_)),
      buffer_start_(other.buffer_start_),
      buffer_len_(other.buffer_len_),
      buffer_pos_(other.buffer_pos_),
      error_(std::move(other.error_)) {
  // Leaves the descriptor with one owner: the moved-from destructor sees -1 and skips close.
  other.fd_ = -1;
}

FileSource::~FileSource() {
  if (fd_ >= 0) ::close(fd_);
}

bool FileSource::refill() {
  // Steps past the old window: 100 bytes at 200 are followed by a read at 300. After a seek
  // outside the window the length is 0, so the read starts at the sought position itself.
  buffer_start_ += buffer_len_;
  buffer_len_ = 0;
  buffer_pos_ = 0;
  for (;;) {
    const ssize_t n =
        ::pread(fd_, buffer_.data(), buffer_.size(), static_cast<off_t>(buffer_start_));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error_ = std::strerror(errno);
      return false;
    }
    buffer_len_ = static_cast<size_t>(n);
    return n > 0;
  }
}

size_t FileSource::read(uint8_t* out, size_t count) {
  size_t done = 0;
  while (done < count) {
    if (buffer_pos_ == buffer_len_ && !refill()) break;
    const size_t n = std::min(count - done, buffer_len_ - buffer_pos_);
    std::memcpy(out + done, buffer_.data() + buffer_pos_, n);
    buffer_pos_ += n;
    done += n;
  }
  return done;
}

bool FileSource::seek(uint64_t position) {
  if (position > size_) return false;
  // The window's end counts as inside: the next read finds it drained and refills from there.
  if (position >= buffer_start_ && position <= buffer_start_ + buffer_len_) {
    buffer_pos_ = static_cast<size_t>(position - buffer_start_);
    return true;
  }
  buffer_start_ = position;
  buffer_len_ = 0;
  buffer_pos_ = 0;
  return true;
}

Result<std::vector<uint8_t>> read_all(ByteSource& source) {
  const uint64_t here = source.position();
  const uint64_t left = source.size() > here ? source.size() - here : 0;
  std::vector<uint8_t> bytes(static_cast<size_t>(left));
  const size_t got = source.read(bytes.data(), bytes.size());
  if (!source.read_error().empty()) return Error{source.read_error()};
  // A file that shrank while being read ends where it ends.
  bytes.resize(got);
  return bytes;
}

}  // namespace morv
