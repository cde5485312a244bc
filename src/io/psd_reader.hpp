// Our own reader of layered PSD files (version 1): the header, the layer
// records with their pixels as straight RGBA8, and the merged image of a file
// without layers. It reads outside data, so every count and length is checked
// against the bytes that hold it, and every picture against the size guards,
// before anything is allocated.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/result.hpp"

namespace morv {

// The most pixels the boxes of all a file's layers may add up to (4 GB of
// RGBA). Checked from the layer records, before any channel is decoded.
inline constexpr uint64_t kMaxPsdLayerPixels = 1'024'000'000;
// The format's own bounds.
inline constexpr uint32_t kMaxPsdSide = 30000;
inline constexpr uint32_t kMaxPsdChannels = 56;

struct PsdHeader {
  uint32_t width = 0;
  uint32_t height = 0;
  uint16_t channels = 0;
  uint16_t depth = 0;       // 8 or 16
  uint16_t colour_mode = 0; // 1 grey, 3 RGB
};

// One layer. Its box is in canvas pixels and may reach outside the canvas;
// `rgba` holds width × height straight RGBA8 pixels, rows from the top.
struct PsdLayer {
  std::string name;  // UTF-8
  bool visible = true;
  uint8_t opacity = 255;
  std::array<char, 4> blend_key{'n', 'o', 'r', 'm'};
  int32_t left = 0;
  int32_t top = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> rgba;
};

struct PsdImage {
  PsdHeader header;
  // Bottom-most first; group records left out.
  std::vector<PsdLayer> layers;
  // The merged canvas as RGBA8, decoded only when there is no layer.
  std::vector<uint8_t> merged;
};

// Reads and checks the header alone. The error is a description of what is
// wrong, in no particular language (callers prefix it).
Result<PsdHeader> read_psd_header(std::span<const uint8_t> bytes);

// The sides of every picture the file will give once decoded (each layer
// box that holds pixels, or the merged image of a file without layers),
// read from the layer records alone: what importing takes is judged from
// them before any channel is decoded.
struct PsdPictureSize {
  uint32_t width = 0;
  uint32_t height = 0;
  // How its layer is drawn, which decides how the canvas shows it.
  bool visible = true;
  uint8_t opacity = 255;
  std::array<char, 4> blend_key{'n', 'o', 'r', 'm'};
};
Result<std::vector<PsdPictureSize>> psd_picture_sizes(std::span<const uint8_t> bytes,
                                                      const PsdHeader& header);

// Reads the whole file after its header was accepted (and the canvas passed
// the caller's size guard). Same kind of error as read_psd_header. Inside a
// job, throws WorkCancelled within a row of the job's cancel.
Result<PsdImage> read_psd_body(std::span<const uint8_t> bytes, const PsdHeader& header);

}  // namespace morv
