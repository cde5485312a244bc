// Choosing an image file through the native open dialog and loading it; the
// callers (File menu import, brush stamps) decide what the pixels become and
// report the outcome.
#pragma once

#include <optional>
#include <vector>

#include "model/image.hpp"
#include "platform/os/file_dialogs.hpp"
#include "base/result.hpp"

namespace morv {

// One filter "Images" (both languages) with png, jpg, jpeg, bmp, gif, webp,
// tif, tiff in that order.
std::vector<FileFilter> image_file_filters();

// None when the dialog was closed without a choice; otherwise what
// load_image_file gives for the chosen path.
std::optional<Result<SharedPixels>> pick_image_file(FileDialogs& dialogs);

}  // namespace morv
