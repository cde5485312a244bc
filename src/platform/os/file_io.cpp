#include "platform/os/file_io.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <set>

#include "base/i18n.hpp"

namespace morv {
namespace {

Error os_error() { return Error{std::strerror(errno)}; }
Error os_error(int e) { return Error{std::strerror(e)}; }

std::string folder_of(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string name_of(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a write replaces: the end of a chain of symbolic links, so that
// saving through a link updates what it points to. A name that does not
// exist yet is resolved through its folder.
Result<std::string> write_target(const std::string& path) {
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved)) return std::string(resolved);
  if (errno != ENOENT) return os_error();
  // A dangling link is replaced as it always was, by a file of its name.
  if (!::realpath(folder_of(path).c_str(), resolved)) return os_error();
  std::string target(resolved);
  if (target != "/") target += '/';
  return target + name_of(path);
}

// ".morvtmp-" and ten random letters and digits: short, so a name of any
// allowed length still saves, and the same for every save, so that
// temporaries left by a killed save can be recognised.
std::string temporary_name() {
  static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char random[10] = {};
  if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
    // Never expected; O_EXCL still guards against a clash.
    for (auto& r : random) r = static_cast<unsigned char>(std::rand());
  }
  std::string name = ".morvtmp-";
  for (unsigned char r : random) name += kAlphabet[r % (sizeof kAlphabet - 1)];
  return name;
}

// Flushes the folder's entries, so that a rename into it is on disk.
void sync_folder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  // The new file is already in place; a folder that cannot be flushed (some
  // file systems refuse) changes nothing the caller could act on.
  (void)::fsync(fd);
  ::close(fd);
}

// The temporary file of one write: closed and removed on every way out of
// the write that does not rename it into place, an exception included.
struct PendingTemporary {
  std::string path;
  int fd = -1;
  bool created = false;

  PendingTemporary() = default;
  PendingTemporary(const PendingTemporary&) = delete;
  PendingTemporary& operator=(const PendingTemporary&) = delete;
  // Runs after a failing write's error text is made, so errno is read first.
  ~PendingTemporary() {
    if (fd >= 0) ::close(fd);
    if (created) ::unlink(path.c_str());
  }
};

Status replace_file(const std::string& path,
                    const std::function<Status(const FilePieceWriter&)>& produce,
                    NewFileMode new_mode, Flush flush) {
  Result<std::string> target = write_target(path);
  if (!target) return Error{target.error()};
  const std::string folder = folder_of(*target);
  struct stat old {};
  const bool replacing = ::stat(target->c_str(), &old) == 0 && S_ISREG(old.st_mode);

  // Created private whatever the final mode: the bits are set once the
  // content is written, and a new file's mode goes through the umask.
  const mode_t create_mode = replacing ? 0600 : static_cast<mode_t>(new_mode);
  PendingTemporary temp;
  for (int attempt = 0; attempt < 100 && temp.fd < 0; ++attempt) {
    temp.path = folder + "/" + temporary_name();
    temp.fd = ::open(temp.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, create_mode);
    if (temp.fd < 0 && errno != EEXIST) return os_error();
  }
  if (temp.fd < 0) return os_error();
  temp.created = true;
  const FilePieceWriter write_piece = [fd = temp.fd](std::string_view bytes) -> Status {
    size_t written = 0;
    while (written < bytes.size()) {
      const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
      if (n < 0) {
        if (errno == EINTR) continue;
        return os_error();
      }
      written += static_cast<size_t>(n);
    }
    return Status::success();
  };
  if (Status produced = produce(write_piece); !produced) return produced;
  if (replacing) {
    // Owner and group first (a change of owner clears the set-id bits), and
    // only where allowed: a user saving another user's file keeps the mode.
    if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
      if (::fchown(temp.fd, old.st_uid, old.st_gid) != 0)
        (void)::fchown(temp.fd, static_cast<uid_t>(-1), old.st_gid);
    }
    if (::fchmod(temp.fd, old.st_mode & 07777) != 0) return os_error();
  }
  if (flush == Flush::ToDisk && ::fsync(temp.fd) != 0) return os_error();
  const int closed = ::close(temp.fd);
  temp.fd = -1;
  if (closed != 0) return os_error();
  if (std::rename(temp.path.c_str(), target->c_str()) != 0) return os_error();
  temp.created = false;
  if (flush == Flush::ToDisk) sync_folder(folder);
  return Status::success();
}

}  // namespace

Status write_file_atomically(const std::string& path, std::string_view bytes,
                             NewFileMode new_mode, Flush flush) {
  return replace_file(
      path, [bytes](const FilePieceWriter& write) { return write(bytes); }, new_mode, flush);
}

Status write_file_atomically(const std::string& path,
                             const std::function<Status(const FilePieceWriter&)>& produce,
                             NewFileMode new_mode) {
  return replace_file(path, produce, new_mode, Flush::ToDisk);
}

Result<std::string> read_whole_file(const std::string& path, uint64_t max_bytes,
                                    ProgressSpan progress) {
  // Non-blocking: opening a pipe for reading would otherwise wait for a
  // writer. The type is judged right after, before any read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return os_error();
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int e = errno;
    ::close(fd);
    return os_error(e);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    if (S_ISDIR(st.st_mode)) return os_error(EISDIR);
    return Error{std::string(tr("n'est pas un fichier", "not a regular file"))};
  }
  auto too_large = [&](uint64_t size) {
    ::close(fd);
    return Error{std::string(tr("fichier trop gros", "file too large")) + " (" +
                 std::to_string(size) + tr(" octets, max ", " bytes, max ").data() +
                 std::to_string(max_bytes) + ")"};
  };
  const auto size = static_cast<uint64_t>(st.st_size);
  if (size > max_bytes) return too_large(size);
  std::string out;
  out.reserve(static_cast<size_t>(size));
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int e = errno;
      ::close(fd);
      return os_error(e);
    }
    if (n == 0) break;
    // A file still growing while it is read is held to the same cap.
    if (out.size() + static_cast<size_t>(n) > max_bytes) {
      return too_large(out.size() + static_cast<uint64_t>(n));
    }
    out.append(buffer, static_cast<size_t>(n));
    if (!progress.report(out.size(), size)) {
      ::close(fd);
      return Error{std::string(tr("lecture annulée", "reading cancelled"))};
    }
  }
  ::close(fd);
  return out;
}

namespace {

// Makes every missing folder of `path` with `mode`; the last must end up a
// folder.
Status create_folders_with_mode(const std::string& path, mode_t mode) {
  if (path.empty()) return Status::success();
  size_t pos = 0;
  while (pos != std::string::npos) {
    pos = path.find('/', pos + 1);
    const std::string partial = path.substr(0, pos);
    if (partial.empty()) continue;
    if (mkdir(partial.c_str(), mode) != 0 && errno != EEXIST) return os_error();
  }
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return os_error();
  if (!S_ISDIR(st.st_mode)) {
    errno = ENOTDIR;
    return os_error();
  }
  return Status::success();
}

}  // namespace

Status create_folders(const std::string& path) { return create_folders_with_mode(path, 0755); }

bool file_exists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

Status create_private_folders(const std::string& path) {
  return create_folders_with_mode(path, 0700);
}

size_t remove_stale_temporaries_beside(const std::vector<std::string>& files) {
  std::set<std::string> folders;
  for (const std::string& file : files) {
    // Where a write of this file puts its temporary: beside the end of its
    // links.
    if (const Result<std::string> target = write_target(file)) folders.insert(folder_of(*target));
  }
  size_t removed = 0;
  for (const std::string& folder : folders) removed += remove_stale_temporary_files(folder);
  return removed;
}

namespace {

constexpr std::string_view kTemporaryFilePrefix = ".morvtmp-";

}  // namespace

std::vector<FolderFile> regular_files_in(const std::string& folder) {
  std::vector<FolderFile> files;
  const int dir_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0) return files;
  DIR* dir = fdopendir(dir_fd);
  if (!dir) {
    ::close(dir_fd);
    return files;
  }
  while (const dirent* entry = readdir(dir)) {
    struct stat st {};
    if (fstatat(dir_fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(st.st_mode)) continue;
    files.push_back(
        {entry->d_name, int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec});
  }
  closedir(dir);
  return files;
}

bool temporary_beside(const std::string& file) {
  const Result<std::string> target = write_target(file);
  if (!target) return false;
  const std::vector<FolderFile> files = regular_files_in(folder_of(*target));
  return std::any_of(files.begin(), files.end(), [](const FolderFile& f) {
    return std::string_view(f.name).starts_with(kTemporaryFilePrefix);
  });
}

std::optional<std::string> rename_to_temporary(const std::string& path) {
  const std::string folder = folder_of(path);
  // Never over another file: a clash of random names only costs a retry.
  for (int attempt = 0; attempt < 4; ++attempt) {
    std::string aside = folder + '/' + temporary_name();
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) {
      return aside;
    }
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

size_t remove_stale_temporary_files(const std::string& folder) {
  // Long enough that a write in progress (which keeps touching its file) is
  // never taken for a left-over one.
  constexpr int64_t kStaleNs = int64_t{300} * 1'000'000'000;
  timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  const int64_t now_ns = int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
  size_t removed = 0;
  for (const FolderFile& file : regular_files_in(folder)) {
    if (!std::string_view(file.name).starts_with(kTemporaryFilePrefix)) continue;
    if (now_ns - file.modified_ns < kStaleNs) continue;
    if (::unlink((folder + '/' + file.name).c_str()) == 0) ++removed;
  }
  return removed;
}

}  // namespace morv
