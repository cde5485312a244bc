#include "io/recovery.hpp"

#include <cstdio>

namespace morv {

std::optional<std::string> recovery_path(const Env& env) {
  auto folder = env.user_folder();
  if (!folder) return std::nullopt;
  return *folder + "/recovery.json";
}

void remove_recovery_file(const Env& env) {
  if (auto path = recovery_path(env)) std::remove(path->c_str());
}

}  // namespace morv
