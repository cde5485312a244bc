// Where the copy of the open document that survives a crash lives.
#pragma once

#include <optional>
#include <string>

#include "platform/os/env.hpp"

namespace morv {

// The recovery file in the per-user folder; none without HOME. The file
// itself need not exist.
std::optional<std::string> recovery_path(const Env& env);

// Deletes the recovery file; every failure (no HOME, no file) is ignored.
void remove_recovery_file(const Env& env);

}  // namespace morv
