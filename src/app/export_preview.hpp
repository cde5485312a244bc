// The content of the Export preview window: one encoded picture.
#pragma once

#include <cstdint>
#include <vector>

#include "app/textures.hpp"
#include "prefs/export_profile.hpp"

namespace morv {

struct ExportPreview {
  TextureHandle texture = 0;
  std::vector<uint8_t> bytes;  // the encoded file
  uint32_t width = 0;
  uint32_t height = 0;
  ExportFormat format = ExportFormat::Png;
  bool selection_only = false;
};

}  // namespace morv
