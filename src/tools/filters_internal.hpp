// The neighbourhood filters that look at edges and texture; callers have
// checked that the buffer holds the width × height picture.
#pragma once

#include <cstdint>
#include <vector>

namespace morv::filters_detail {

void sketch(std::vector<uint8_t>& px, uint32_t w, uint32_t h);
void comic(std::vector<uint8_t>& px, uint32_t w, uint32_t h);
void oil_painting(std::vector<uint8_t>& px, uint32_t w, uint32_t h);
void watercolor(std::vector<uint8_t>& px, uint32_t w, uint32_t h);
void canny(std::vector<uint8_t>& px, uint32_t w, uint32_t h);

}  // namespace morv::filters_detail
