// The file dialogs the editor uses: zenity's when the program is installed,
// otherwise an in-app chooser drawn with the GUI toolkit. Both are
// synchronous: the call returns once the user has answered. zenity's window
// is its own, so the editor asks it from a background thread; the in-app
// chooser draws in the editor's window and is asked on the interface thread.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/gui/file_chooser_model.hpp"
#include "platform/os/env.hpp"
#include "platform/os/file_dialogs.hpp"

namespace morv {

// What one frame of the chooser ended with.
struct ChooserAnswer {
  enum class Kind : uint8_t { Waiting, Cancelled, Chosen } kind = Kind::Waiting;
  std::string path;  // when Chosen
};

// Draws the chooser over the whole display for one frame, inside the
// current toolkit frame: the folder with a parent button, the filtered list,
// a name field when saving, the overwrite question, Cancel and OK.
ChooserAnswer draw_file_chooser(FileChooserModel& chooser);

// The in-app chooser. Each call runs a loop of its own inside the caller's
// frame, on a second toolkit context with its own backends: it takes the
// window's events, draws only the chooser and shows it, then puts the caller's
// context and GL state back untouched. The events it takes never reach the
// editor, except a close request, which cancels the chooser and is queued
// again. Without a current window and GL context every call is cancelled.
class InAppFileDialogs final : public FileDialogs {
 public:
  explicit InAppFileDialogs(const Env& env) : env_(env) {}
  std::optional<std::string> open_file(const std::vector<FileFilter>& filters) override;
  std::optional<std::string> save_file(const std::string& default_name,
                                       const std::vector<FileFilter>& filters) override;
  std::optional<std::string> pick_folder() override;

 private:
  std::optional<std::string> run(FileChooserModel chooser);
  const Env& env_;
};

// zenity's dialogs when zenity is on the PATH of `env`, else the in-app
// chooser. `env` must outlive the result.
std::shared_ptr<FileDialogs> make_system_file_dialogs(const Env& env);

}  // namespace morv
