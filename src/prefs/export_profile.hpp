// Export settings kept by name in the settings file, and the picture formats
// an export writes.
#pragma once

#include "format/export_format.hpp"

#include <cstdint>
#include <string>

namespace morv {

struct ExportProfile {
  std::string name;
  ExportFormat format = ExportFormat::Png;
  uint8_t jpeg_quality = 0;
  bool scale_half = false;
  bool scale_1 = false;
  bool scale_2 = false;
  bool scale_3 = false;
  bool custom_enabled = false;
  std::string custom_width;  // as typed, not a number
  friend bool operator==(const ExportProfile&, const ExportProfile&) = default;
};

}  // namespace morv
