/*
 * Asks two command-line tools in turn for the colour scheme and turns their printed text into
 * dark, light or no answer. The portal goes first through gdbus; gsettings runs only when that
 * call fails or its reply holds no known value. The calls run one after the other, so the time
 * limit can be spent twice.
 */
#include "platform/os/desktop_theme.hpp"

#include <string>

#include "base/text_util.hpp"

namespace morv {
namespace {

bool answered(const ProcessResult& r) { return r.started && r.exited && r.exit_code == 0; }

// The portal's reply to Settings.Read, "(<<uint32 1>>,)": 1 asks for dark,
// 2 for light, 0 means no preference, which desktops show as light.
std::optional<bool> portal_answer(const std::string& reply) {
  const auto at = reply.find("uint32 ");
  // The marker is 7 characters long: in "(<<uint32 1>>,)" it starts at 3 and the digit stands at
  // 10. A reply cut off right after the marker gives no answer.
  if (at == std::string::npos || at + 7 >= reply.size()) return std::nullopt;
  switch (reply[at + 7]) {
    case '0':
    case '2':
      return false;
    case '1':
      return true;
    default:
      return std::nullopt;
  }
}

// gsettings prints the value quoted: 'prefer-dark'.
std::optional<bool> gsettings_answer(const std::string& reply) {
  const std::string text = utf8_lossy(reply);
  // Trimmed before the quotes are tested, since a trailing newline would hide the closing one.
  std::string value(trim_unicode(text));
  if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'') {
    value = value.substr(1, value.size() - 2);
  }
  if (value == "prefer-dark") return true;
  if (value == "prefer-light" || value == "default") return false;
  return std::nullopt;
}

}  // namespace

std::optional<bool> desktop_prefers_dark(ProcessRunner& runner) {
  const ProcessResult portal = runner.run(
      "gdbus",
      {"call", "--session", "--dest", "org.freedesktop.portal.Desktop", "--object-path",
       "/org/freedesktop/portal/desktop", "--method", "org.freedesktop.portal.Settings.Read",
       "org.freedesktop.appearance", "color-scheme"},
      kDesktopThemeTimeout);
  if (answered(portal)) {
    if (const auto dark = portal_answer(portal.stdout_text)) return dark;
  }
  const ProcessResult gnome =
      runner.run("gsettings", {"get", "org.gnome.desktop.interface", "color-scheme"},
                 kDesktopThemeTimeout);
  if (answered(gnome)) return gsettings_answer(gnome.stdout_text);
  return std::nullopt;
}

}  // namespace morv
