/*
 * Builds a path in the user's state folder from a copy's name and hangs the marker and the lock on
 * that same path by suffix, so the name alone ties the three files together. At start, the
 * claiming pass lists the folder once, sorts names into copies and leftovers, and takes a copy's
 * lock before judging it. Writers create the folder first and report failure through a Status,
 * while the removers ignore it. Nothing is cached between calls: the folder itself is the only
 * state.
 */
#include "io/recovery.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <random>

#include "format/document_json.hpp"
#include "base/i18n.hpp"
#include "platform/os/file_io.hpp"

namespace morv {
namespace {

constexpr std::string_view kMarkerSuffix = ".clean-exit";
// An editor's own copy: the prefix, something unique to that editor, the
// extension.
constexpr std::string_view kCopyPrefix = "recovery-";
constexpr std::string_view kCopyExtension = ".json";
constexpr std::string_view kLockSuffix = ".lock";

Error no_home_error() {
  return Error{
      std::string(tr("dossier utilisateur introuvable", "couldn't find user home directory"))};
}

// The suffix follows the whole name, extension included: "recovery.json" gives
// "recovery.json.lock". remove_orphan relies on this to get the copy's name back by cutting the
// suffix off.
std::optional<std::string> beside(const Env& env, std::string_view name, std::string_view suffix) {
  auto path = recovery_path(env, name);
  if (path) *path += suffix;
  return path;
}

// stat follows symbolic links, so a link to a regular file counts too; a missing path or a failed
// stat gives false.
bool regular_file(const std::optional<std::string>& path) {
  struct stat st {};
  return path && stat(path->c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The size test asks for something between prefix and extension: "recovery-.json" has exactly 9 +
// 5 characters and is refused.
bool is_copy_name(std::string_view name) {
  return name == kSharedRecoveryName ||
         (name.starts_with(kCopyPrefix) && name.ends_with(kCopyExtension) &&
          name.size() > kCopyPrefix.size() + kCopyExtension.size());
}

// A marker or a lock file whose copy is gone: a lock file nobody holds, or a
// marker whose copy's lock nobody holds.
void remove_orphan(const Env& env, std::string_view file,
                   const std::vector<FolderFile>& files) {
  for (const std::string_view suffix : {kMarkerSuffix, kLockSuffix}) {
    if (!file.ends_with(suffix)) continue;
    const std::string_view copy = file.substr(0, file.size() - suffix.size());
    if (!is_copy_name(copy)) return;
    const bool copy_there =
        std::any_of(files.begin(), files.end(), [&](const FolderFile& f) { return f.name == copy; });
    if (copy_there) return;
    // A copy missing from the list does not prove its editor gone, since a running one may not
    // have written yet; its lock tells.
    FileLock lock = take_recovery_lock(env, copy);
    if (!lock.held()) return;
    // The marker goes while the lock is still held, so no editor can claim the name in between.
    if (suffix == kMarkerSuffix) remove_clean_exit_marker(env, copy);
    lock.remove();
    return;
  }
}

}  // namespace

std::string new_recovery_name() {
  std::random_device device;
  // Each draw gives 32 bits. The first is widened before the shift, as shifting a 32-bit value by
  // 32 is undefined.
  const uint64_t random = (uint64_t{device()} << 32) ^ device();
  char unique[48];
  // The longest result, 20 characters of number, a dash, 16 hex digits and the final zero, takes
  // 38 of the 48 bytes.
  std::snprintf(unique, sizeof unique, "%ld-%016llx", static_cast<long>(::getpid()),
                static_cast<unsigned long long>(random));
  return std::string(kCopyPrefix) + unique + std::string(kCopyExtension);
}

std::optional<std::string> recovery_path(const Env& env, std::string_view name) {
  auto folder = env.user_folder(Env::Folder::State);
  if (!folder) return std::nullopt;
  *folder += '/';
  *folder += name;
  return folder;
}

bool recovery_file_present(const Env& env, std::string_view name) {
  return regular_file(recovery_path(env, name));
}

void remove_recovery_file(const Env& env, std::string_view name) {
  if (auto path = recovery_path(env, name)) std::remove(path->c_str());
}

void remove_recovery_file_later(const Env& env, std::string_view name,
                                const std::function<void(std::function<void()>)>& later) {
  const auto path = recovery_path(env, name);
  if (!path) return;
  if (auto aside = rename_to_temporary(*path)) {
    // The task owns its path, as it may run after this function has returned.
    later([aside = std::move(*aside)] { std::remove(aside.c_str()); });
  } else {
    std::remove(path->c_str());
  }
}

Status write_recovery_file(const Env& env, std::string_view name, const Document& document) {
  const auto folder = env.user_folder(Env::Folder::State);
  if (!folder) return no_home_error();
  Status made = create_private_folders(*folder);
  if (!made) return made;
  return write_file_atomically(
      *recovery_path(env, name),
      [&](const FilePieceWriter& write) {
        return write_document_json(document, Layout::Compact, document.format_version, write);
      },
      NewFileMode::Private);
}

bool clean_exit_marker_present(const Env& env, std::string_view name) {
  return regular_file(beside(env, name, kMarkerSuffix));
}

Status write_clean_exit_marker(const Env& env, std::string_view name) {
  const auto path = beside(env, name, kMarkerSuffix);
  if (!path) return no_home_error();
  // The marker is empty: its presence is the whole message.
  return write_file_atomically(*path, "", NewFileMode::Private);
}

void remove_clean_exit_marker(const Env& env, std::string_view name) {
  if (auto path = beside(env, name, kMarkerSuffix)) std::remove(path->c_str());
}

// The new name no longer ends in ".json", ".lock" or ".clean-exit", so claim_left_recovery_copies
// neither offers the file nor cleans it up.
void set_aside_recovery_file(const Env& env, std::string_view name) {
  const auto path = recovery_path(env, name);
  if (!path) return;
  // rename() replaces an older copy in one step; on failure nothing moved.
  std::rename(path->c_str(), (*path + ".bad").c_str());
}

FileLock take_recovery_lock(const Env& env, std::string_view name) {
  const auto folder = env.user_folder(Env::Folder::State);
  if (!folder || !create_private_folders(*folder)) return {};
  return FileLock(*beside(env, name, kLockSuffix));
}

std::vector<LeftRecoveryCopy> claim_left_recovery_copies(const Env& env) {
  std::vector<LeftRecoveryCopy> left;
  const auto folder = env.user_folder(Env::Folder::State);
  if (!folder) return left;
  const std::vector<FolderFile> files = regular_files_in(*folder);
  for (const FolderFile& file : files) {
    if (!is_copy_name(file.name)) {
      remove_orphan(env, file.name, files);
      continue;
    }
    FileLock claim = take_recovery_lock(env, file.name);
    // A running editor's copy. A folder that cannot be written cannot hold
    // a lock either: its copies are offered all the same.
    if (claim.state() == FileLock::State::InUse) continue;
    // The copy's editor may have ended cleanly, removing it, since the list.
    if (!recovery_file_present(env, file.name)) continue;
    left.push_back({file.name, clean_exit_marker_present(env, file.name), file.modified_ns,
                    std::move(claim)});
  }
  // Copies with equal times keep the order of the listing: times 5, 9, 5 come out as 9, then the
  // two fives as listed.
  std::stable_sort(left.begin(), left.end(), [](const LeftRecoveryCopy& a,
                                                const LeftRecoveryCopy& b) {
    return a.modified_ns > b.modified_ns;
  });
  return left;
}

}  // namespace morv
