// The animated PNG writer: RGBA8 pictures with their display times as one
// looping APNG, written with zlib directly because the system PNG library
// cannot write the animation chunks.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "io/codecs/raster_image.hpp"
#include "base/result.hpp"

namespace morv {

// One picture of the animation: straight RGBA8 (borrowed, not copied) and
// its display time in milliseconds.
struct AnimationPicture {
  RgbaView image;
  uint32_t delay_ms = 0;
};

// The most compressed bytes one fdAT chunk carries: a chunk holds at most
// 2^31 − 1 bytes, four of which are its sequence number.
inline constexpr uint64_t kMaxFrameDataBytes = 2147483643;

// Signature, IHDR (8-bit RGBA, no interlace), acTL (every picture, plays 0),
// then fcTL + IDAT for the first picture and fcTL + fdAT for the others
// (delay ms/1000, offsets 0, dispose and blend 0), IEND; nothing else. Rows
// are Sub-filtered and deflated at level 1, or stored unfiltered when that is
// smaller. Every picture must have the first one's size; at least one picture.
Result<std::vector<uint8_t>> encode_apng(std::span<const AnimationPicture> pictures);

// The zlib stream of one picture: the deflated Sub-filtered rows, or the
// stored form of the unfiltered rows when deflate gives more bytes.
std::vector<uint8_t> compress_apng_picture(const RgbaView& image);
// Bytes of the stored form: the zlib header, 5 per block of at most 65,535
// bytes, the Adler-32, and one filter byte per row with the row's pixels.
uint64_t stored_zlib_size(uint32_t width, uint32_t height);

// Appends `data` as fdAT chunks of at most `limit` data bytes each (`limit`
// below kMaxFrameDataBytes only in tests), each numbered from `sequence`,
// which is advanced past them.
void append_frame_data_chunks(std::vector<uint8_t>& out, std::span<const uint8_t> data,
                              uint32_t& sequence, uint64_t limit = kMaxFrameDataBytes);

}  // namespace morv
