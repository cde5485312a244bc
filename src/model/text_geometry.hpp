// Text geometry that needs no font: the box estimate of a text item used by
// hit testing, selection boxes, snapping and flips; the font family a text
// asks for; its extra draw passes (shadow, outline); the thickening of a bold
// text without a bold face; and the placement of its characters on an arc.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "model/document.hpp"

namespace morv {

// An axis-aligned box in document coordinates: (x0, y0) top-left, (x1, y1)
// bottom-right.
struct TextBox {
  float x0 = 0.0f;
  float y0 = 0.0f;
  float x1 = 0.0f;
  float y1 = 0.0f;
  friend bool operator==(const TextBox&, const TextBox&) = default;
};

// The family a text is laid out in: one of the two generic families, or a
// named system family ("Name", or "Name#italic" for its italic face).
using FontFamily = std::variant<TextFont, std::string>;
inline constexpr std::string_view kItalicFamilySuffix = "#italic";

// One drawing of a text: offset in document pixels and straight colour.
struct DrawPass {
  Vec2 offset;
  Rgba color{};
  friend bool operator==(const DrawPass&, const DrawPass&) = default;
};

// One character of a text on an arc: its position relative to the arc
// centre (the item's pos) and its rotation in radians.
struct ArcGlyph {
  char32_t ch = 0;
  Vec2 pos;
  float rotation = 0.0f;
  friend bool operator==(const ArcGlyph&, const ArcGlyph&) = default;
};

// The lines of a text: split at line feeds, a carriage return just before a
// line feed dropped. The empty piece after a final line feed is a line only
// when `keep_final_empty` (the layout keeps it, the box estimate does not).
// Always at least one line.
std::vector<std::string_view> split_text_lines(std::string_view text, bool keep_final_empty);

// The unrotated box of a text item (callers turn it by rot about pos),
// estimated from the character counts alone: family, bold and italic are
// ignored. A text on an arc gets a square about the arc centre.
TextBox text_item_size(const TextItem& item);

// The named family ("#italic" appended when italic), or the generic family of
// the item's font; bold never changes the family (it picks the family's bold
// face).
FontFamily text_font_family(const TextItem& item);

// In drawing order: shadow, eight outline passes when outline_w > 0.4, then
// the body at (0, 0).
std::vector<DrawPass> text_effect_offsets(const TextItem& item);
// How far a bold text's glyph outlines are pushed outwards on every side, in
// document pixels, where its family has no bold face (a bold face is drawn
// as it is); 0 when not bold. About what a bold face adds to a stem, and
// thin enough that a small "i" keeps the gap between its dot and its stem.
// Bold thickens the outline itself, so that corners stay square and every
// pass draws the thickened glyph.
float text_bold_px(const TextItem& item);

// One entry per character (Unicode scalar value), spread symmetrically about
// the start angle one advance of arc length apart. Angles use a radius of at
// least 1, positions the radius as given.
std::vector<ArcGlyph> layout_text_on_arc(const TextItem& item, const TextArc& arc);
// One character of a text on an arc as an item of its own, unturned and off
// the arc: how each glyph of an arc text is laid out and drawn.
TextItem arc_glyph_item(const TextItem& item, const ArcGlyph& glyph);

}  // namespace morv
