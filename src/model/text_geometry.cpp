/*
 * Computes the geometry of a text item without measuring a font: its lines, an estimated box, the
 * offset copies that make up its effects, and the places of its characters on an arc. For text on
 * an arc, layout_text_on_arc yields the glyphs and arc_glyph_item turns one of them into an
 * ordinary item.
 */
#include "model/text_geometry.hpp"

#include <algorithm>
#include <cmath>

#include "base/num.hpp"
#include "base/text_util.hpp"

namespace morv {

// The lines are views into the caller's text, which must outlive them. "a\n" gives one line, or
// two with keep_final_empty; an empty text gives one empty line either way.
std::vector<std::string_view> split_text_lines(std::string_view text, bool keep_final_empty) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (;;) {
    const size_t nl = text.find('\n', start);
    if (nl == std::string_view::npos) {
      const std::string_view piece = text.substr(start);
      if (!piece.empty() || keep_final_empty || lines.empty()) lines.push_back(piece);
      return lines;
    }
    std::string_view piece = text.substr(start, nl - start);
    if (!piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
    lines.push_back(piece);
    start = nl + 1;
  }
}

TextBox text_item_size(const TextItem& item) {
  if (item.arc) {
    const float a = item.size * 0.5f + nan_max(item.arc->radius, 1.0f);
    return {item.pos.x - a, item.pos.y - a, item.pos.x + a, item.pos.y + a};
  }
  const auto lines = split_text_lines(item.text, false);
  size_t n = 1;
  for (const auto line : lines) n = std::max(n, count_scalars(line));
  const float k = item.font == TextFont::Monospace ? 0.62f : 0.55f;
  const float nf = static_cast<float>(n);
  // Ten monospace characters at size 20 and spacing 2 give 2 × 9 + 10 × 20 × 0.62 = 142. Negative
  // spacing counts as 0, so it does not narrow the box.
  float width = nan_max(item.letter_spacing, 0.0f) * (nf - 1.0f) + nf * item.size * k;
  width = nan_max(width, item.size);
  const float height =
      nan_max(item.line_height, 0.5f) * static_cast<float>(lines.size()) * item.size;
  const float m = nan_max(item.outline_w, 0.0f);
  return {item.pos.x - m, item.pos.y - m, item.pos.x + width + m, item.pos.y + height + m};
}

FontFamily text_font_family(const TextItem& item) {
  if (!item.font_family) return item.font;
  if (!item.italic) return *item.font_family;
  return *item.font_family + std::string(kItalicFamilySuffix);
}

std::vector<DrawPass> text_effect_offsets(const TextItem& item) {
  std::vector<DrawPass> passes;
  if (item.shadow) passes.push_back({item.shadow->offset, item.shadow->color});
  if (item.outline_w > 0.4f) {
    const float w = item.outline_w;
    // Scaling the diagonals by √½ puts all eight copies at the same distance w from the text.
    const float d = 0.70710677f * w;
    for (const Vec2 o : {Vec2{w, 0}, Vec2{-w, 0}, Vec2{0, w}, Vec2{0, -w}, Vec2{d, d}, Vec2{d, -d},
                         Vec2{-d, d}, Vec2{-d, -d}}) {
      passes.push_back({o, item.outline_color});
    }
  }
  // The fill goes last so that drawing the passes in order puts it over the shadow and outline.
  passes.push_back({Vec2{0, 0}, item.color});
  return passes;
}

float text_bold_px(const TextItem& item) {
  return item.bold ? nan_max(item.size * 0.025f, 0.3f) : 0.0f;
}

std::vector<ArcGlyph> layout_text_on_arc(const TextItem& item, const TextArc& arc) {
  const std::u32string chars = decode_utf8_lossy(item.text);
  std::vector<ArcGlyph> out;
  if (chars.empty()) return out;
  constexpr float kHalfPi = 1.5707964f;
  const float advance = nan_max(item.size * 0.6f + item.letter_spacing, 0.1f);
  // Centres the text on the start angle. Three characters with an advance of 12 on a radius of 120
  // sit at −0.1, 0 and 0.1 radians from it.
  const float half = static_cast<float>(chars.size() - 1) * advance * 0.5f;
  const float base = arc.start_angle_deg * 0.017453292f;
  const float r1 = nan_max(arc.radius, 1.0f);
  out.reserve(chars.size());
  for (size_t i = 0; i < chars.size(); ++i) {
    const float along = (static_cast<float>(i) * advance - half) / r1;
    const float theta = arc.flip ? base - along : base + along;
    out.push_back({chars[i],
                   {arc.radius * std::cos(theta), arc.radius * std::sin(theta)},
                   arc.flip ? theta - kHalfPi : theta + kHalfPi});
  }
  return out;
}

TextItem arc_glyph_item(const TextItem& item, const ArcGlyph& glyph) {
  TextItem one = item;
  one.text.clear();
  append_utf8(one.text, glyph.ch);
  // The rotation and arc are cleared, but pos stays the item's own: the glyph's offset and angle
  // are left for the caller to apply.
  one.rot = 0.0f;
  one.arc.reset();
  return one;
}

}  // namespace morv
