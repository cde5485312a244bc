// A laid-out text: rows of positioned glyphs with their quads in the text
// engine's coverage atlas.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/text_geometry.hpp"

namespace morv {

// Layout space: pixels at the requested font size, y down, (0, 0) the
// top-left of the first row of a left-aligned text.
struct LayoutGlyph {
  char32_t ch = 0;
  Vec2 pos;           // (pen x, row top)
  Vec2 offset;        // from pos to the top-left of the quad
  Vec2 size;          // quad size; zero for a glyph without ink (a space)
  float advance = 0;  // letter spacing included
  // Texel rectangle [u0, u1) × [v0, v1) of the atlas; empty (u0 == u1) when
  // the glyph has no ink or found no room in the atlas.
  uint16_t u0 = 0, v0 = 0, u1 = 0, v1 = 0;
  friend bool operator==(const LayoutGlyph&, const LayoutGlyph&) = default;
};

// What laying a text out holds for each character while it is laid out:
// its LayoutGlyph, its decoded code point and the request's copy of its
// byte; Center and Right are laid out twice, and both layouts live for a
// moment.
inline constexpr uint64_t kTextLayoutBytesPerChar = 2 * sizeof(LayoutGlyph) + sizeof(char32_t) + 1;
// What a layout kept from one composite to the next holds for each character:
// its LayoutGlyph and the byte of the request it is kept under.
inline constexpr uint64_t kKeptTextLayoutBytesPerChar = sizeof(LayoutGlyph) + 1;
// What keeping one layout holds beside its characters (request, rows, entry).
inline constexpr uint64_t kKeptTextLayoutEntryBytes = 512;

struct LayoutRow {
  float top = 0;
  float left = 0;   // alignment offset of the row
  float width = 0;  // sum of the advances, at least 0
  std::vector<LayoutGlyph> glyphs;
  friend bool operator==(const LayoutRow&, const LayoutRow&) = default;
};

// Invariant: texel rectangles refer to the engine's atlas as long as its
// epoch equals `atlas_epoch` (the atlas is only repacked between frames,
// never while pinned).
struct TextLayout {
  TextBox rect;  // x over the rows' extents, y from 0 to rows × line height
  std::vector<LayoutRow> rows;
  float font_px = 0;
  float line_height = 0;
  float ascender = 0;  // baseline below each row top
  uint64_t atlas_epoch = 0;
};

// One formatting run, laid out without wrapping; rows break at line feeds
// only (a carriage return before a line feed is dropped).
struct TextLayoutRequest {
  std::string text;
  FontFamily family = TextFont::Proportional;
  float font_px = 16;
  float letter_spacing = 0;  // pixels added to every character's advance
  float line_height = 16;    // pixels from one row top to the next
  // Bold takes the family's bold face; a face that is not bold has its
  // outlines pushed outwards by synthetic_bold_px on every side instead.
  bool bold = false;
  float synthetic_bold_px = 0;
  TextAlign align = TextAlign::Left;
  // Center and Right align each row within [0, align_width]; without a
  // width, within the widest row's width + 2, so that no row wraps.
  std::optional<float> align_width;
};

}  // namespace morv
