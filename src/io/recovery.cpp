#include "io/recovery.hpp"

#include <sys/stat.h>

#include <cstdio>

#include "format/document_json.hpp"
#include "i18n.hpp"
#include "platform/os/file_io.hpp"

namespace morv {

std::optional<std::string> recovery_path(const Env& env) {
  auto folder = env.user_folder(Env::Folder::State);
  if (!folder) return std::nullopt;
  return *folder + "/recovery.json";
}

bool recovery_file_present(const Env& env) {
  const auto path = recovery_path(env);
  struct stat st {};
  return path && stat(path->c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void remove_recovery_file(const Env& env) {
  if (auto path = recovery_path(env)) std::remove(path->c_str());
}

Status write_recovery_file(const Env& env, const Document& document) {
  const auto folder = env.user_folder(Env::Folder::State);
  if (!folder) {
    return Error{
        std::string(tr("dossier utilisateur introuvable", "couldn't find user home directory"))};
  }
  Status made = create_private_folders(*folder);
  if (!made) return made;
  return write_file_atomically(
      *recovery_path(env),
      [&](const FilePieceWriter& write) {
        return write_document_json(document, Layout::Compact, document.format_version, write);
      },
      NewFileMode::Private);
}

namespace {

std::optional<std::string> clean_exit_marker_path(const Env& env) {
  auto path = recovery_path(env);
  if (path) *path += ".clean-exit";
  return path;
}

}  // namespace

bool clean_exit_marker_present(const Env& env) {
  const auto path = clean_exit_marker_path(env);
  struct stat st {};
  return path && stat(path->c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

Status write_clean_exit_marker(const Env& env) {
  const auto path = clean_exit_marker_path(env);
  if (!path) {
    return Error{
        std::string(tr("dossier utilisateur introuvable", "couldn't find user home directory"))};
  }
  return write_file_atomically(*path, "", NewFileMode::Private);
}

void remove_clean_exit_marker(const Env& env) {
  if (auto path = clean_exit_marker_path(env)) std::remove(path->c_str());
}

void set_aside_recovery_file(const Env& env) {
  const auto path = recovery_path(env);
  if (!path) return;
  // rename() replaces an older copy in one step; on failure nothing moved.
  std::rename(path->c_str(), (*path + ".bad").c_str());
}

}  // namespace morv
