#include "platform/os/file_parts.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <new>

#include "base/i18n.hpp"
#include "jobs/parallel.hpp"
#include "platform/os/file_io.hpp"

namespace morv {
namespace {

// Large enough that a part's read is one call for the kernel, small enough
// that every core gets several and the progress moves often.
constexpr size_t kPartBytes = size_t{8} << 20;

// A part is read in calls of this much with the cancel looked at between
// them: on a loaded machine the fresh pages a part fills can take a good
// part of a second, and a close waits for the reads in flight.
constexpr size_t kCallBytes = size_t{1} << 20;

// Below this a single read_whole_file is as quick.
constexpr uint64_t kSmallFile = uint64_t{32} << 20;

Result<FileBytes> copied(Result<std::string> text) {
  if (!text) return Error{text.error()};
  FileBytes bytes{std::unique_ptr<char[]>(new char[text->size()]), text->size()};
  std::memcpy(bytes.data.get(), text->data(), text->size());
  return bytes;
}

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// The part's bytes at its offset; false at an error or an end of file met
// before the part's end (the file shrank).
bool read_part(int fd, char* out, size_t bytes, off_t offset) {
  while (bytes > 0) {
    const ssize_t n = ::pread(fd, out, bytes, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    out += n;
    bytes -= static_cast<size_t>(n);
    offset += n;
  }
  return true;
}

}  // namespace

Result<FileBytes> read_file_in_parts(const std::string& path, uint64_t max_bytes,
                                     ProgressSpan progress) {
  // Opened and judged as read_whole_file does (no pipe, no device, the cap);
  // every case but a large regular file goes through it.
  struct stat st {};
  {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<uint64_t>(st.st_size) > max_bytes ||
        static_cast<uint64_t>(st.st_size) < kSmallFile) {
      if (fd >= 0) ::close(fd);
      return copied(read_whole_file(path, max_bytes, progress));
    }
    ::close(fd);
  }
  const Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) return copied(read_whole_file(path, max_bytes, progress));
  struct stat now {};
  if (::fstat(fd.get(), &now) != 0 || now.st_size != st.st_size || !S_ISREG(now.st_mode)) {
    return copied(read_whole_file(path, max_bytes, progress));
  }
  const auto size = static_cast<size_t>(st.st_size);
  FileBytes bytes{std::unique_ptr<char[]>(new char[size]), size};
  const size_t parts = (size + kPartBytes - 1) / kPartBytes;
  std::atomic<uint64_t> done{0};
  std::atomic<bool> whole{true};
  std::atomic<bool> stopped{false};
  parallel_each(parts, [&](size_t i) {
    const size_t offset = i * kPartBytes;
    const size_t n = std::min(kPartBytes, size - offset);
    for (size_t at = offset; at < offset + n; at += kCallBytes) {
      if (!whole.load(std::memory_order_relaxed) || stopped.load(std::memory_order_relaxed)) return;
      if (progress.stopped()) {
        stopped.store(true, std::memory_order_relaxed);
        return;
      }
      const size_t call = std::min(kCallBytes, offset + n - at);
      if (!read_part(fd.get(), bytes.data.get() + at, call, static_cast<off_t>(at))) {
        whole.store(false, std::memory_order_relaxed);
        return;
      }
    }
    const uint64_t read = done.fetch_add(n, std::memory_order_relaxed) + n;
    if (!progress.report(read, size)) stopped.store(true, std::memory_order_relaxed);
  });
  if (stopped.load()) return Error{std::string(tr("lecture annulée", "reading cancelled"))};
  // A byte past the size read at the start: the file grew meanwhile.
  char past = 0;
  if (!whole.load() || ::pread(fd.get(), &past, 1, static_cast<off_t>(size)) != 0) {
    bytes = {};
    return copied(read_whole_file(path, max_bytes, progress));
  }
  return bytes;
}

}  // namespace morv
