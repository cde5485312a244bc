// Refinements of the pixel selection's coverage, each over a width × height
// byte buffer read row by row from the top: Feather softens the edge, Dilate
// grows the selection and Contract shrinks it by a radius in pixels. Pixels
// outside the buffer take no part, so nothing grows or shrinks in from its
// border.
#pragma once

#include <cstdint>
#include <vector>

namespace morv {

// Two truncated box means, along the rows and then along the columns, each
// over ±radius pixels inside the buffer.
std::vector<uint8_t> feather_mask(uint32_t width, uint32_t height, int32_t radius,
                                  const std::vector<uint8_t>& mask);

// Each byte becomes the largest (dilate) or the smallest (contract) byte of
// the pixels (x + dx, y + dy) inside the buffer with dx² + dy² ≤ radius².
std::vector<uint8_t> dilate_mask(uint32_t width, uint32_t height, int32_t radius,
                                 const std::vector<uint8_t>& mask);
std::vector<uint8_t> contract_mask(uint32_t width, uint32_t height, int32_t radius,
                                   const std::vector<uint8_t>& mask);

// All three return a plain copy when a side or the radius is 0 or less, or
// when the mask is not width × height bytes.

}  // namespace morv
