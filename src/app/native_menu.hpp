// The identifiers of the native Edit menu's items, compared with the menu
// activations that arrive through the native-menu queue.
#pragma once

#include <string>

namespace morv {

struct NativeMenuIds {
  std::string undo;
  std::string redo;
  std::string cut;
  std::string copy;
  std::string paste;
};

}  // namespace morv
