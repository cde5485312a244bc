// The desktop's clipboard, read through the command-line tools that speak
// for it: wl-paste on a Wayland session, xclip on X11. The editor only reads
// it (the picture paste), so only the offered types and the bytes of one
// type are asked for.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/os/env.hpp"
#include "platform/os/process_runner.hpp"
#include "base/result.hpp"

namespace morv {

class SystemClipboard {
 public:
  virtual ~SystemClipboard() = default;
  // The MIME types (X11 targets) the clipboard's owner offers, in its order.
  virtual Result<std::vector<std::string>> offered_types() = 0;
  // The bytes of one type; more than `max_bytes` is a failure.
  virtual Result<std::vector<uint8_t>> read(const std::string& type, uint64_t max_bytes) = 0;
  // The last call failed because no tool could be run at all, which the user
  // mends by installing one rather than by copying again.
  virtual bool tool_missing() const = 0;
};

// Time limits of the tools: the type list is small and answered at once by
// a living owner; the data may be a large picture the owner still encodes.
inline constexpr std::chrono::milliseconds kClipboardListTimeout{1000};
inline constexpr std::chrono::milliseconds kClipboardReadTimeout{5000};

// Runs the tools through `runner`. A tool that is missing, exits non-zero
// (xclip does for a type that is not offered), is killed at its time limit
// or passes the byte cap gives a failure.
class CommandSystemClipboard final : public SystemClipboard {
 public:
  enum class Tool { WlPaste, Xclip };
  CommandSystemClipboard(std::shared_ptr<ProcessRunner> runner, Tool tool)
      : runner_(std::move(runner)), tool_(tool) {}
  Result<std::vector<std::string>> offered_types() override;
  Result<std::vector<uint8_t>> read(const std::string& type, uint64_t max_bytes) override;
  // The tool chosen could not be started: wl-paste is chosen only when it is
  // on PATH, so then neither wl-paste nor xclip can be run.
  bool tool_missing() const override { return tool_missing_; }

 private:
  std::shared_ptr<ProcessRunner> runner_;
  Tool tool_;
  bool tool_missing_ = false;
};

// wl-paste when WAYLAND_DISPLAY is set and wl-paste is on PATH, xclip otherwise.
CommandSystemClipboard::Tool clipboard_tool_for(const Env& env);

// The running editor's clipboard: the tool above on a real process runner.
std::shared_ptr<SystemClipboard> make_system_clipboard(const Env& env);

// Test double: scripted types and bytes per type, every call recorded.
class FakeSystemClipboard final : public SystemClipboard {
 public:
  struct Entry {
    std::string type;
    Result<std::vector<uint8_t>> bytes;
  };
  // The list's answer; a failure stands for a missing tool or a time-out.
  Result<std::vector<std::string>> types = std::vector<std::string>{};
  bool missing_tool = false;  // what tool_missing answers
  std::vector<Entry> data;
  std::vector<std::string> calls;  // "types" or the type read

  Result<std::vector<std::string>> offered_types() override {
    calls.emplace_back("types");
    return types;
  }
  Result<std::vector<uint8_t>> read(const std::string& type, uint64_t max_bytes) override {
    calls.push_back(type);
    for (const auto& e : data) {
      if (e.type != type) continue;
      if (e.bytes && e.bytes.value().size() > max_bytes) return Error{"cap"};
      return e.bytes;
    }
    return Error{"absent"};
  }
  bool tool_missing() const override { return missing_tool; }
  // Offers `type` with these bytes (appended to the type list too).
  void offer(const std::string& type, std::vector<uint8_t> bytes) {
    if (types) types.value().push_back(type);
    data.push_back({type, std::move(bytes)});
  }
};

}  // namespace morv
