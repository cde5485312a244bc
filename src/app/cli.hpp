// The command line of the editor: two developer switches that do their work
// without a window ("--dump-icon PATH [SIZE]" and "--sandbox-selftest"), as
// functions on streams so that tests call them directly.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morv {

enum class CliMode { Editor, DumpIcon, SelfTest };

struct CliCommand {
  CliMode mode = CliMode::Editor;
  std::string icon_path;  // DumpIcon: the path exactly as typed
  uint64_t icon_size = 1024;
};

inline constexpr uint64_t kMaxIconSize = 16384;

// Only the second argument is the switch (exact, case-sensitive);
// "--dump-icon" needs a path after it, else the editor starts.
CliCommand parse_command_line(const std::vector<std::string>& args);

// An optional "+" then decimal digits fitting 64 bits; anything else is 1024.
uint64_t parse_icon_size(const std::optional<std::string>& text);

// Draws the icon and writes it in the format its extension names. Returns the
// exit status: 0 (and the report line on `out`), or 101 with "écriture PNG: …"
// on `err` and nothing on `out`.
int write_icon_file(const std::string& path, uint64_t size, std::ostream& out, std::ostream& err);

class Env;
class FontDatabase;

// The French diagnostic of the sandbox: the language, the system font
// families, loading each of them into a fresh windowless interface context,
// and a write and read-back in the per-user folder. Always returns 0.
// `load_ui_family` loads one family into the current context's atlas and says
// whether it could (the interface's load_ui_family in ui/font_families.hpp).
int run_self_test(const Env& env, const FontDatabase& fonts,
                  const std::function<bool(std::string_view family)>& load_ui_family,
                  std::ostream& out);

}  // namespace morv
