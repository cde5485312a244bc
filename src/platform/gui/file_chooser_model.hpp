// The in-app file chooser without its drawing: folder listing filtered by
// extension, navigation to the parent and into sub-folders, the name of a
// file to save with its overwrite confirmation. Used when no native dialog
// program is installed; the drawing lives in file_chooser.cpp.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/env.hpp"
#include "platform/os/file_dialogs.hpp"
#include "base/result.hpp"

namespace morv {

enum class ChooserMode : uint8_t { Open, Save, Folder };

// One listed entry; `name` holds the file system's bytes (shown lossily).
struct ChooserEntry {
  std::string name;
  bool folder = false;
  friend bool operator==(const ChooserEntry&, const ChooserEntry&) = default;
};

// Whether the name ends in "." and one of the filters' extensions, compared
// without ASCII case. No filter at all matches every name.
bool matches_filters(std::string_view name, const std::vector<FileFilter>& filters);

// The folder's entries: sub-folders first, then (except in Folder mode) the
// files that match the filters, each group sorted by name without ASCII case.
// Names starting with "." are left out. The error is the system's text.
Result<std::vector<ChooserEntry>> list_folder(const std::string& folder, ChooserMode mode,
                                              const std::vector<FileFilter>& filters);

// "/a/b" → "/a", "/a" → "/", "/" → "/"; trailing slashes are ignored.
std::string parent_folder(std::string_view folder);
std::string join_path(std::string_view folder, std::string_view name);

// The path a save writes: `name` in `folder`, with the first filter's first
// extension added when the name has none of the filters' extensions. A name
// that is empty, ".", ".." or holds "/" is refused with a text in the
// current language.
Result<std::string> save_path_in(std::string_view folder, std::string_view name,
                                 const std::vector<FileFilter>& filters);

// Where the chooser opens: the working folder, else HOME, else "/".
std::string starting_folder(const Env& env);

// The chooser's state between frames. The buttons of the drawing call these
// and the first answer that is not none closes the chooser with that path.
class FileChooserModel {
 public:
  FileChooserModel(ChooserMode mode, std::vector<FileFilter> filters, std::string folder,
                   std::string default_name = {});

  ChooserMode mode() const { return mode_; }
  const std::vector<FileFilter>& filters() const { return filters_; }
  const std::string& folder() const { return folder_; }
  const std::vector<ChooserEntry>& entries() const { return entries_; }
  std::optional<size_t> selected() const { return selected_; }
  // A text for the user under the list: a listing failure or a refused name.
  const std::string& message() const { return message_; }
  // The file name being typed (Save mode); the drawing edits it in place.
  std::string name;
  // The existing file a save would replace, awaiting confirmation.
  const std::optional<std::string>& pending_overwrite() const { return pending_overwrite_; }

  // Lists another folder; a failure keeps the folder with an empty list and
  // the system's text as the message.
  void open_folder(std::string folder);
  void open_parent() { open_folder(parent_folder(folder_)); }
  // A click: the entry becomes the selection; in Save mode a file's name
  // becomes the name.
  void select(size_t index);
  // A double click: a folder is entered; a file is chosen (Open) or accepted
  // as the name (Save).
  std::optional<std::string> activate(size_t index);
  // The OK button: Open gives the selected file (a selected folder is
  // entered); Save gives the named path, or asks first when it exists;
  // Folder gives the selected sub-folder, else the current folder.
  std::optional<std::string> accept();
  // The answer to the overwrite question.
  std::optional<std::string> confirm_overwrite();
  void cancel_overwrite() { pending_overwrite_.reset(); }

 private:
  ChooserMode mode_;
  std::vector<FileFilter> filters_;
  std::string folder_;
  std::vector<ChooserEntry> entries_;
  std::optional<size_t> selected_;
  std::string message_;
  std::optional<std::string> pending_overwrite_;
};

}  // namespace morv
