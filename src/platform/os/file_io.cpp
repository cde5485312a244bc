#include "platform/os/file_io.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>

namespace morv {
namespace {

Error os_error() { return Error{std::strerror(errno)}; }

std::string folder_of(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

Status write_file_atomically(const std::string& path, std::string_view bytes) {
  const std::string folder = folder_of(path);
  const auto slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // A unique temporary name beside the target, created with mode 0644 (the
  // umask applies) so the result reads like any other file.
  static std::atomic<unsigned> counter{0};
  std::string temp_path;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp_path = folder + "/." + name + "." + std::to_string(getpid()) + "." +
                std::to_string(counter.fetch_add(1)) + ".tmp";
    fd = ::open(temp_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) return os_error();
  }
  if (fd < 0) return os_error();
  auto fail = [&](int saved_errno) -> Status {
    ::close(fd);
    ::unlink(temp_path.c_str());
    errno = saved_errno;
    return os_error();
  };
  size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    written += static_cast<size_t>(n);
  }
  if (fsync(fd) != 0) return fail(errno);
  if (::close(fd) != 0) {
    const int e = errno;
    ::unlink(temp_path.c_str());
    errno = e;
    return os_error();
  }
  if (std::rename(temp_path.c_str(), path.c_str()) != 0) {
    const int e = errno;
    ::unlink(temp_path.c_str());
    errno = e;
    return os_error();
  }
  return Status::success();
}

Result<std::string> read_whole_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return os_error();
  struct stat st {};
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    errno = EISDIR;
    return os_error();
  }
  std::string out;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int e = errno;
      ::close(fd);
      errno = e;
      return os_error();
    }
    if (n == 0) break;
    out.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return out;
}

Status create_folders(const std::string& path) {
  if (path.empty()) return Status::success();
  std::string partial;
  size_t pos = 0;
  while (pos != std::string::npos) {
    pos = path.find('/', pos + 1);
    partial = path.substr(0, pos);
    if (partial.empty()) continue;
    if (mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) return os_error();
  }
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return os_error();
  if (!S_ISDIR(st.st_mode)) {
    errno = ENOTDIR;
    return os_error();
  }
  return Status::success();
}

bool file_exists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

Status create_private_folders(const std::string& path) {
  if (path.empty()) return Status::success();
  size_t pos = 0;
  while (pos != std::string::npos) {
    pos = path.find('/', pos + 1);
    const std::string partial = path.substr(0, pos);
    if (partial.empty()) continue;
    if (mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return os_error();
  }
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return os_error();
  if (!S_ISDIR(st.st_mode)) {
    errno = ENOTDIR;
    return os_error();
  }
  return Status::success();
}

size_t remove_stale_temporary_files(const std::string& folder) {
  // Long enough that a write in progress (which keeps touching its file) is
  // never taken for a left-over one.
  constexpr time_t kStaleSeconds = 300;
  constexpr std::string_view kTemporaryFilePrefix = ".morvtmp-";
  const int dir_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
  if (dir_fd < 0) return 0;
  DIR* dir = fdopendir(dir_fd);
  if (!dir) {
    ::close(dir_fd);
    return 0;
  }
  const time_t now = time(nullptr);
  size_t removed = 0;
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (!name.starts_with(kTemporaryFilePrefix)) continue;
    struct stat st {};
    if (fstatat(dir_fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(st.st_mode) || now - st.st_mtime < kStaleSeconds) continue;
    if (unlinkat(dir_fd, entry->d_name, 0) == 0) ++removed;
  }
  closedir(dir);
  return removed;
}

}  // namespace morv
