// Asking the user for a file or a folder without holding the interface
// thread. A chooser that is another program's window (zenity) runs on a
// background thread as a job that holds the document: the editor's window
// goes on redrawing, view changes work, and commands that would change the
// document are refused with the waiting status naming the command that
// asked. Its answer is taken on a later frame. A chooser drawn by the editor
// itself, and the test doubles, answer at once, within the call.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/os/file_dialogs.hpp"

namespace morv {

class App;

// What to do with the answer, on the interface thread; none when the
// chooser was closed without a choice.
using FileChoiceStep = std::function<void(App& app, std::optional<std::string> path)>;

// `command` is the asking command's name, in the interface language. The
// chooser runs off the interface thread only when it is the App's own
// (`app.file_dialogs`), which outlives the job; then it is refused with the
// waiting status (and `then` never called) while another job runs.
void choose_file_to_open(App& app, FileDialogs& dialogs, std::string command,
                         std::vector<FileFilter> filters, FileChoiceStep then);
void choose_file_to_save(App& app, FileDialogs& dialogs, std::string command,
                         std::string default_name, std::vector<FileFilter> filters,
                         FileChoiceStep then);
void choose_folder(App& app, FileDialogs& dialogs, std::string command, FileChoiceStep then);

}  // namespace morv
