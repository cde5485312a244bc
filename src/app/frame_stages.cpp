// Stages whose work is not part of the editor yet: each does nothing, so the
// step keeps its order and the frame runs.
#include "app/frame_stages.hpp"

#include "app/app.hpp"

namespace morv {

void open_dropped_files(App&, const std::vector<std::string>&) {}

}  // namespace morv
