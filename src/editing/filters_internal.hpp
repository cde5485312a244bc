// The neighbourhood filters that look at edges and texture; callers have
// checked that the buffer holds the width × height picture.
#pragma once

#include <cstdint>
#include <vector>

#include "jobs/work_progress.hpp"

namespace morv::filters_detail {

void sketch(std::vector<uint8_t>& px, uint32_t w, uint32_t h, ProgressSpan progress);
void comic(std::vector<uint8_t>& px, uint32_t w, uint32_t h, ProgressSpan progress);
void oil_painting(std::vector<uint8_t>& px, uint32_t w, uint32_t h, ProgressSpan progress);
void watercolor(std::vector<uint8_t>& px, uint32_t w, uint32_t h, ProgressSpan progress);
void canny(std::vector<uint8_t>& px, uint32_t w, uint32_t h, ProgressSpan progress);

}  // namespace morv::filters_detail
