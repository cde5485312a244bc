/*
 * Asks for a picture within the call and loads it, keeping a closed dialog (nullopt) apart from a
 * load that failed.
 */
#include "app/files/image_import_actions.hpp"

#include "io/image_import.hpp"

namespace morv {

std::vector<FileFilter> image_file_filters() {
  return {{"Images", {"png", "jpg", "jpeg", "bmp", "gif", "webp", "tif", "tiff"}}};
}

std::optional<Result<SharedPixels>> pick_image_file(FileDialogs& dialogs) {
  const auto path = dialogs.open_file(image_file_filters());
  if (!path) return std::nullopt;
  return load_image_file(*path);
}

}  // namespace morv
