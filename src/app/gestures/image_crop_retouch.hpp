// The Select tool's rectangle operations on the one selected image of the
// active layer: the crop (optionally along a straightened rectangle) and the
// retouches (object removal, red eye, skin smoothing). Each result replaces
// the image as one undo step; every other outcome changes nothing silently.
#pragma once

namespace morv {

class App;

// At the release of the crop drag. Crop mode ends and the straighten angle
// goes back to 0 whatever happens. The image keeps its id and z, takes the
// rectangle's position and size (unturned), and its pixels are re-encoded
// at the next save.
void crop_selected_image(App& app);

// At the release of the retouch drag. The mode is disarmed whatever happens;
// the image keeps its id, position, size, z and rotation.
void apply_retouch_rect(App& app);

}  // namespace morv
