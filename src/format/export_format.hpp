// The five picture formats of the export profiles, in their stored order.
#pragma once

#include <cstdint>

namespace morv {

enum class ExportFormat : uint8_t { Png = 0, Jpg = 1, Webp = 2, Gif = 3, Pdf = 4 };

}  // namespace morv
