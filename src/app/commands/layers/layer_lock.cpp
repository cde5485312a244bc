/*
 * Decides from the `locked` flag alone, whatever other locks are set.
 */
#include "app/commands/layers/layer_lock.hpp"

namespace morv {

bool layer_refuses_changes(const Layer& layer) { return layer.locked; }

}  // namespace morv
