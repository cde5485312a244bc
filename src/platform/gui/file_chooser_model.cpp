/*
 * Lists folders and turns clicks, typed names and the OK button into either a chosen path or a new
 * state to draw. Each change of folder goes through open_folder, which replaces the entries and
 * drops the selection with them, so a stored index always fits the current list. A double click on
 * a file passes through select and then accept, the same route as a click followed by OK. In Save
 * mode an existing target is parked in pending_overwrite_ until confirm_overwrite hands it out or
 * cancel_overwrite drops it.
 */
#include "platform/gui/file_chooser_model.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "base/i18n.hpp"
#include "base/text_util.hpp"

namespace morv {
namespace {

// `ext` comes without its dot. Something must stand before the dot: with "png", "a.png" passes (5
// > 4) but ".png" does not.
bool ends_with_extension(std::string_view name, std::string_view ext) {
  if (name.size() <= ext.size() + 1) return false;
  if (name[name.size() - ext.size() - 1] != '.') return false;
  return to_lower_ascii(name.substr(name.size() - ext.size())) == to_lower_ascii(ext);
}

// A failed stat, as for a broken link, counts as not a folder.
bool is_folder(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool name_before(const ChooserEntry& a, const ChooserEntry& b) {
  if (a.folder != b.folder) return a.folder;
  const std::string la = to_lower_ascii(a.name);
  const std::string lb = to_lower_ascii(b.name);
  // Names equal but for case are ordered by their bytes, "A.png" before "a.png", so the order does
  // not depend on how the system lists them.
  return la != lb ? la < lb : a.name < b.name;
}

}  // namespace

bool matches_filters(std::string_view name, const std::vector<FileFilter>& filters) {
  if (filters.empty()) return true;
  for (const FileFilter& filter : filters) {
    for (const std::string& ext : filter.extensions) {
      if (ends_with_extension(name, ext)) return true;
    }
  }
  return false;
}

Result<std::vector<ChooserEntry>> list_folder(const std::string& folder, ChooserMode mode,
                                              const std::vector<FileFilter>& filters) {
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec);
  if (ec) return Error{ec.message()};
  std::vector<ChooserEntry> entries;
  // A failing increment sets `ec` and makes the iterator the end one, so the loop stops; the check
  // after it then returns the error instead of a partial list.
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    // Follows links, so a link to a folder is entered like one.
    const bool folder_entry = is_folder(it->path().string());
    if (!folder_entry && (mode == ChooserMode::Folder || !matches_filters(name, filters))) continue;
    entries.push_back({name, folder_entry});
  }
  if (ec) return Error{ec.message()};
  std::sort(entries.begin(), entries.end(), name_before);
  return entries;
}

std::string parent_folder(std::string_view folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
  const auto slash = folder.find_last_of('/');
  // A relative name without a slash, such as "a", has the working folder as its parent.
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
  return std::string(folder.substr(0, slash));
}

std::string join_path(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

Result<std::string> save_path_in(std::string_view folder, std::string_view name,
                                 const std::vector<FileFilter>& filters) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos) {
    return Error{std::string(tr("Nom de fichier invalide", "Invalid file name"))};
  }
  std::string path = join_path(folder, name);
  // The extension is appended, never swapped: with a png filter "photo.txt" becomes
  // "photo.txt.png", while "photo.PNG" stays. An empty filter list matches everything, so nothing
  // is added.
  if (!matches_filters(name, filters)) {
    for (const FileFilter& filter : filters) {
      if (filter.extensions.empty()) continue;
      path += "." + filter.extensions.front();
      break;
    }
  }
  return path;
}

std::string starting_folder(const Env& env) {
  std::error_code ec;
  const std::filesystem::path cwd = std::filesystem::current_path(ec);
  if (!ec && !cwd.empty()) return cwd.string();
  if (auto home = env.home_folder()) return *home;
  return "/";
}

FileChooserModel::FileChooserModel(ChooserMode mode, std::vector<FileFilter> filters,
                                   std::string folder, std::string default_name)
    : name(std::move(default_name)), mode_(mode), filters_(std::move(filters)) {
  // Lists at once, which needs mode_ and filters_ already set. A failure does not throw but shows
  // up in message().
  open_folder(std::move(folder));
}

void FileChooserModel::open_folder(std::string folder) {
  folder_ = std::move(folder);
  // The index belongs to the old entries. The typed name is kept, so it survives moving between
  // folders.
  selected_.reset();
  pending_overwrite_.reset();
  message_.clear();
  auto listed = list_folder(folder_, mode_, filters_);
  if (listed) {
    entries_ = std::move(*listed);
  } else {
    entries_.clear();
    message_ = listed.error();
  }
}

void FileChooserModel::select(size_t index) {
  if (index >= entries_.size()) return;
  selected_ = index;
  if (mode_ == ChooserMode::Save && !entries_[index].folder) name = entries_[index].name;
}

std::optional<std::string> FileChooserModel::activate(size_t index) {
  if (index >= entries_.size()) return std::nullopt;
  if (entries_[index].folder) {
    open_folder(join_path(folder_, entries_[index].name));
    return std::nullopt;
  }
  // The selection, and in Save mode the name, must be set first because accept reads them.
  select(index);
  return accept();
}

std::optional<std::string> FileChooserModel::accept() {
  message_.clear();
  const ChooserEntry* chosen = selected_ ? &entries_[*selected_] : nullptr;
  switch (mode_) {
    case ChooserMode::Open:
      if (!chosen) return std::nullopt;
      if (chosen->folder) {
        // join_path builds a new string before open_folder replaces the entries `chosen` points
        // into; `chosen` must not be used after this call.
        open_folder(join_path(folder_, chosen->name));
        return std::nullopt;
      }
      return join_path(folder_, chosen->name);
    case ChooserMode::Folder:
      return chosen ? join_path(folder_, chosen->name) : folder_;
    case ChooserMode::Save: {
      // Only the name counts when saving; a selected folder is ignored.
      auto path = save_path_in(folder_, name, filters_);
      if (!path) {
        message_ = path.error();
        return std::nullopt;
      }
      // Tested after the extension was added. Naming an existing folder enters it instead of
      // asking to replace it.
      if (is_folder(*path)) {
        open_folder(*path);
        return std::nullopt;
      }
      if (access(path->c_str(), F_OK) == 0) {
        pending_overwrite_ = std::move(*path);
        return std::nullopt;
      }
      return std::move(*path);
    }
  }
  return std::nullopt;
}

std::optional<std::string> FileChooserModel::confirm_overwrite() {
  auto path = std::move(pending_overwrite_);
  // Moving out of an optional leaves it holding an emptied string, so without the reset the
  // overwrite question would still count as pending.
  pending_overwrite_.reset();
  return path;
}

}  // namespace morv
