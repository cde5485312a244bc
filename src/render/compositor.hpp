// What the compositor keeps between frames for the canvas and the picture
// exports. Empty at start: no composite texture, no layer images, no key.
#pragma once

namespace morv {

struct CompositorCache {};

}  // namespace morv
