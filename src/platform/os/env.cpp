#include "platform/os/env.hpp"

#include <cstdlib>

#include "text_util.hpp"

namespace morv {

std::optional<std::string> Env::home_folder() const {
  auto home = get("HOME");
  if (!home || home->empty()) return std::nullopt;
  return home;
}

std::optional<std::string> Env::user_folder() const {
  auto home = home_folder();
  if (!home) return std::nullopt;
  std::string path = std::move(*home);
  if (path.back() != '/') path += '/';
  return path + "Library/Application Support/Morvantine";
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
