// Size guards for what this program reads: the general limit every decoder
// and importer applies before accepting an image, the wider limit of the
// pixels a document embeds for its layers (rasters and masks), which a canvas
// may fill beyond the general limit, the largest file read whole, and the
// memory a document's pixels may take once decoded.
#pragma once

#include <cstdint>

#include "base/result.hpp"

namespace morv {

inline constexpr uint32_t kMaxImageSide = 16384;
inline constexpr uint64_t kMaxImagePixels = 64'000'000;

// Refuses an empty image, a side over 16384 px or more than 64,000,000 pixels,
// with a text in the current language.
Status check_image_size(uint32_t width, uint32_t height);

// Embedded layer pixels are stored as the tile-aligned box of their tiles: a
// full 16384 canvas with a one-tile border on every side must fit, and a long
// thin strip may be wider than that as long as the area stays the same.
inline constexpr uint64_t kMaxEmbeddedSide = 49152;
inline constexpr uint64_t kMaxEmbeddedSquareSide = 16896;
inline constexpr uint64_t kMaxEmbeddedPixels = kMaxEmbeddedSquareSide * kMaxEmbeddedSquareSide;

// The guard of embedded rasters and masks, on both reading and writing.
Status check_embedded_pixels_size(uint64_t width, uint64_t height);

// The largest file read whole: a project embeds all its pixels, so this is
// far above any real one, and yet it stops a file that never ends (a device)
// or one no process here could hold.
inline constexpr uint64_t kMaxReadFileBytes = uint64_t{4} << 30;

// SVG reading. The bytes of a file, or what its gzip layer inflates to, stop
// at 256 MiB: real drawings are a few megabytes, and a few kilobytes of gzip
// may otherwise inflate to gigabytes. Elements are counted after `use`
// references are expanded, so chains of references that multiply each other
// stop here too. Nesting is bounded because the tree is walked recursively.
// The points bound both the coordinates written in the paths and the samples
// their curves become. What the canvas can draw sets it: drawn element by
// element, an imported (unsmoothed) point is an opaque ribbon sample, a quad
// and a disc of 19 vertices and 48 indices held twice (the mesh and the
// device buffer, uploaded in pieces: render/stroke_chunks.hpp), 764 bytes; a
// million of them take 729 MiB, about the memory budget of a machine with
// 1.5 GB free. Past the budget the canvas composes instead, at about 24 bytes
// a sample plus the canvas's pixels.
inline constexpr uint64_t kMaxSvgBytes = uint64_t{256} << 20;
inline constexpr uint64_t kMaxSvgElements = 1'000'000;
inline constexpr uint32_t kMaxSvgDepth = 256;
inline constexpr uint64_t kMaxSvgPoints = 1'000'000;
// The attribute and text bytes read while walking the elements, each `use`
// expansion reading its target again: one element of a few megabytes used a
// million times would otherwise keep the reader busy for hours.
inline constexpr uint64_t kMaxSvgWalkBytes = uint64_t{512} << 20;

}  // namespace morv
