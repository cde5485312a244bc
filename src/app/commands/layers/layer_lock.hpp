// The lock of a whole layer. A locked layer's elements, pixels, mask and
// element order are changed by no command (keys, menus, the canvas's context
// menu, panels, imports, drops); selecting, copying and reading it stay
// allowed. Which commands a lock refuses, and the message, are the command
// rules' (app/commands/command_rules.hpp).
#pragma once

#include "model/document.hpp"

namespace morv {

// Whether commands must leave this layer's content as it is.
bool layer_refuses_changes(const Layer& layer);

}  // namespace morv
