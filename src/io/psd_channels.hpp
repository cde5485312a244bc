// Decoding of PSD channel data (raw, PackBits, zip, zip with prediction) into
// 8-bit rows; used by the PSD reader only.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "base/result.hpp"

namespace morv::psd {

enum : uint16_t { kRaw = 0, kRle = 1, kZip = 2, kZipPredicted = 3 };

// A plane of `rows` rows of `width` samples of `depth` bits (8 or 16).
struct PlaneShape {
  uint32_t width = 0;
  uint32_t rows = 0;
  uint16_t depth = 8;
  uint64_t row_bytes() const { return uint64_t{width} * (depth / 8); }
};

// Receives each decoded row, reduced to 8 bits per sample (`width` bytes).
using RowSink = std::function<void(uint32_t row, const uint8_t* samples)>;

// Whether `size` encoded bytes can possibly hold the plane: raw data must be
// whole, PackBits expands at most 64 times and deflate about 1032 times. Checked
// before allocating the plane's pixels, so a small file cannot claim a large
// picture it does not hold.
bool plane_size_plausible(uint16_t compression, uint64_t size, PlaneShape shape);

// Decodes the plane from `data` (the bytes after the compression field; for
// PackBits the row byte counts of every row come first). Every row must be
// filled exactly; the description of the first fault otherwise. A plane may
// hold hundreds of millions of samples: inside a job, WorkCancelled leaves
// it between two rows once the job is cancelled (cancel_point).
Status decode_plane(uint16_t compression, std::span<const uint8_t> data, PlaneShape shape,
                    const RowSink& sink);

}  // namespace morv::psd
