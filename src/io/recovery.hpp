// Where the copy of the open document that survives a crash lives.
#pragma once

#include <optional>
#include <string>

#include "platform/os/env.hpp"

namespace morv {

// HOME/"Library/Application Support/Morvantine" (the per-user folder, shared
// with the settings file); none without HOME.
std::optional<std::string> user_folder(const Env& env);

// The recovery file in the per-user folder; none without HOME. The file
// itself need not exist.
std::optional<std::string> recovery_path(const Env& env);

// Deletes the recovery file; every failure (no HOME, no file) is ignored.
void remove_recovery_file(const Env& env);

}  // namespace morv
