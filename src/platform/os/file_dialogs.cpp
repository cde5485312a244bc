#include "platform/os/file_dialogs.hpp"

#include <chrono>

namespace morv {
namespace {

// A dialog waits for the user; the limit only keeps a forgotten one from
// holding the editor forever.
constexpr std::chrono::hours kDialogTimeLimit{12};

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::vector<std::string> filter_arguments(const std::vector<FileFilter>& filters) {
  std::vector<std::string> args;
  for (const FileFilter& f : filters) args.push_back("--file-filter=" + zenity_filter_argument(f));
  return args;
}

}  // namespace

std::string zenity_filter_argument(const FileFilter& filter) {
  std::string arg = filter.name + " |";
  for (const std::string& ext : filter.extensions) {
    arg += " *.";
    for (char c : ext) {
      if (is_ascii_letter(c)) {
        const char lower = static_cast<char>(c | 0x20);
        const char upper = static_cast<char>(lower & ~0x20);
        arg += '[';
        arg += lower;
        arg += upper;
        arg += ']';
      } else {
        arg += c;
      }
    }
  }
  return arg;
}

std::optional<std::string> ZenityFileDialogs::run(const std::vector<std::string>& args) {
  const ProcessResult result = runner_.run("zenity", args, kDialogTimeLimit);
  // zenity answers 0 with the path, 1 when the dialog was cancelled.
  if (!result.started || !result.exited || result.exit_code != 0) return std::nullopt;
  std::string path = result.stdout_text;
  if (!path.empty() && path.back() == '\n') path.pop_back();
  if (path.empty()) return std::nullopt;
  return path;
}

std::optional<std::string> ZenityFileDialogs::open_file(const std::vector<FileFilter>& filters) {
  std::vector<std::string> args{"--file-selection"};
  for (auto& a : filter_arguments(filters)) args.push_back(std::move(a));
  return run(args);
}

std::optional<std::string> ZenityFileDialogs::save_file(const std::string& default_name,
                                                        const std::vector<FileFilter>& filters) {
  std::vector<std::string> args{"--file-selection", "--save", "--confirm-overwrite",
                                "--filename=" + default_name};
  for (auto& a : filter_arguments(filters)) args.push_back(std::move(a));
  return run(args);
}

std::optional<std::string> ZenityFileDialogs::pick_folder() {
  return run({"--file-selection", "--directory"});
}

}  // namespace morv
