#include "platform/os/env.hpp"

#include <cstdlib>

#include "platform/os/file_io.hpp"
#include "text_util.hpp"

namespace morv {

std::optional<std::string> Env::home_folder() const {
  auto home = get("HOME");
  if (!home || home->empty()) return std::nullopt;
  return home;
}

std::optional<std::string> Env::user_folder(Folder which) const {
  const bool config = which == Folder::Config;
  std::string base;
  if (auto xdg = get(config ? "XDG_CONFIG_HOME" : "XDG_STATE_HOME"); xdg && xdg->starts_with('/')) {
    base = std::move(*xdg);
  } else if (auto home = home_folder()) {
    base = std::move(*home);
    if (base.back() != '/') base += '/';
    base += config ? ".config" : ".local/state";
  } else {
    return std::nullopt;
  }
  if (base.back() != '/') base += '/';
  return base + "morvantine";
}

void remove_stale_user_files(const Env& env) {
  for (Env::Folder which : {Env::Folder::Config, Env::Folder::State}) {
    if (auto folder = env.user_folder(which)) remove_stale_temporary_files(*folder);
  }
}

std::optional<std::string> ProcessEnv::get(std::string_view name) const {
  const std::string key(name);
  const char* value = std::getenv(key.c_str());
  if (!value) return std::nullopt;
  std::string text(value);
  if (!is_valid_utf8(text)) return std::nullopt;
  return text;
}

const Env& process_env() {
  static const ProcessEnv env;
  return env;
}

std::optional<std::string> FakeEnv::get(std::string_view name) const {
  auto it = vars_.find(name);
  if (it == vars_.end() || !is_valid_utf8(it->second)) return std::nullopt;
  return it->second;
}

}  // namespace morv
