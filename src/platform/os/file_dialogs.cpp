/*
 * Builds zenity command lines, runs them through the process runner and reduces each outcome to a
 * path or none. The three dialog calls differ only in their arguments and share one private method
 * that waits for the process and reads its output. Beside them stand free helpers that spell
 * filter patterns, split a proposed save path and search PATH for a program.
 */
#include "platform/os/file_dialogs.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace morv {
namespace {

// A dialog waits for the user; the limit only keeps a forgotten one from
// holding the editor forever.
constexpr std::chrono::hours kDialogTimeLimit{12};

// ASCII only, because the case bit used on the result means nothing for other bytes; those pass
// into the pattern unchanged.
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
        // Bit 0x20 separates the cases: 'G' (0x47) gives 'g' (0x67) and back. So "mp3" becomes
        // *.[mM][pP]3.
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

SaveProposal split_save_proposal(const std::string& proposal, const std::string& fallback_folder) {
  const size_t slash = proposal.find_last_of('/');
  if (slash == std::string::npos) return {fallback_folder, proposal};
  // For "/a.png" the part before the slash is empty, so the root is named outright.
  std::string folder = slash == 0 ? std::string("/") : proposal.substr(0, slash);
  std::string name = proposal.substr(slash + 1);
  struct stat st {};
  // Only the folder falls back; the proposed name is kept.
  if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) folder = fallback_folder;
  return {std::move(folder), std::move(name)};
}

bool program_on_path(std::string_view program, const Env& env) {
  const auto path = env.get("PATH");
  if (!path || program.empty()) return false;
  std::string_view rest(*path);
  for (;;) {
    const auto colon = rest.find(':');
    // Without a further colon the length is npos and the rest is taken whole. "/bin:" yields
    // "/bin", then an empty last entry.
    const std::string_view dir = rest.substr(0, colon);
    // An empty entry means the working folder.
    std::string candidate = dir.empty() ? std::string(".") : std::string(dir);
    candidate += '/';
    candidate += program;
    if (access(candidate.c_str(), X_OK) == 0) return true;
    if (colon == std::string_view::npos) return false;
    rest.remove_prefix(colon + 1);
  }
}

std::optional<std::string> ZenityFileDialogs::run(const std::vector<std::string>& args) {
  const ProcessResult result = runner_.run("zenity", args, kDialogTimeLimit);
  // zenity answers 0 with the path, 1 when the dialog was cancelled.
  if (!result.started) {
    std::fputs("zenity: the file dialog could not be started\n", stderr);
    return std::nullopt;
  }
  // Closed by the editor itself (its exit): nothing went wrong.
  if (result.cancelled) return std::nullopt;
  // Tested before the exit code, which tells something only about a process that ended by itself.
  if (!result.exited) {
    std::fputs("zenity: the file dialog did not end normally\n", stderr);
    return std::nullopt;
  }
  if (result.exit_code != 0) {
    if (result.exit_code != 1) std::fprintf(stderr, "zenity: exit status %d\n", result.exit_code);
    return std::nullopt;
  }
  std::string path = result.stdout_text;
  // Removes just the one newline that ends the output, so a file name that itself ends in a
  // newline keeps it.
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
