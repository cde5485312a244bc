/*
 * Reads the desktop clipboard by running wl-paste or xclip through a process runner. The caller
 * asks offered_types for the list, then read for the bytes of one type; both run the tool chosen
 * at construction and wait for its result. Each run passes through succeeded, and a failed one is
 * turned into an Error by tool_failure. Both calls also overwrite tool_missing_, so the flag
 * speaks only of the latest one.
 */
#include "platform/os/system_clipboard.hpp"

#include "platform/os/file_dialogs.hpp"

namespace morv {
namespace {

// The tools' own texts never reach the user: the paste reports only whether
// a picture came, so these stay short and internal.
Error tool_failure(const ProcessResult& r) {
  // The order picks the message when several flags hold: a run that was capped and did not exit is
  // reported as over the limit, not as timed out.
  if (!r.started) return Error{"clipboard tool not found"};
  if (r.capped) return Error{"clipboard data over the size limit"};
  if (!r.exited) return Error{"clipboard tool timed out"};
  return Error{"clipboard tool exited with " + std::to_string(r.exit_code)};
}

// A capped run fails even with exit code 0.
bool succeeded(const ProcessResult& r) { return r.started && r.exited && !r.capped && r.exit_code == 0; }

}  // namespace

Result<std::vector<std::string>> CommandSystemClipboard::offered_types() {
  // A type list is a few hundred bytes; the cap only stops a misbehaving owner.
  constexpr uint64_t kMaxListBytes = 1 << 20;
  const ProcessResult r =
      tool_ == Tool::WlPaste
          ? runner_->run_capped("wl-paste", {"--list-types"}, kClipboardListTimeout, kMaxListBytes)
          : runner_->run_capped("xclip", {"-selection", "clipboard", "-t", "TARGETS", "-o"},
                                kClipboardListTimeout, kMaxListBytes);
  tool_missing_ = !r.started;
  if (!succeeded(r)) return tool_failure(r);
  std::vector<std::string> types;
  size_t start = 0;
  const std::string& text = r.stdout_text;
  // Blank lines are dropped and a last line needs no newline: "a\r\n\nb" gives "a" and "b".
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) types.push_back(std::move(line));
    start = end + 1;
  }
  return types;
}

Result<std::vector<uint8_t>> CommandSystemClipboard::read(const std::string& type,
                                                          uint64_t max_bytes) {
  // Without --no-newline, wl-paste may add a newline that is not part of the data.
  const ProcessResult r =
      tool_ == Tool::WlPaste
          ? runner_->run_capped("wl-paste", {"--no-newline", "--type", type}, kClipboardReadTimeout,
                                max_bytes)
          : runner_->run_capped("xclip", {"-selection", "clipboard", "-t", type, "-o"},
                                kClipboardReadTimeout, max_bytes);
  tool_missing_ = !r.started;
  if (!succeeded(r)) return tool_failure(r);
  return std::vector<uint8_t>(r.stdout_text.begin(), r.stdout_text.end());
}

CommandSystemClipboard::Tool clipboard_tool_for(const Env& env) {
  const auto wayland = env.get("WAYLAND_DISPLAY");
  // An empty WAYLAND_DISPLAY counts as unset.
  if (wayland && !wayland->empty() && program_on_path("wl-paste", env)) {
    return CommandSystemClipboard::Tool::WlPaste;
  }
  return CommandSystemClipboard::Tool::Xclip;
}

std::shared_ptr<SystemClipboard> make_system_clipboard(const Env& env) {
  return std::make_shared<CommandSystemClipboard>(std::make_shared<PosixProcessRunner>(),
                                                  clipboard_tool_for(env));
}

}  // namespace morv
