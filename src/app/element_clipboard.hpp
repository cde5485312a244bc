// The editor's own clipboard of elements and its copied style. Neither is
// stored, and neither is cleared when another document is installed.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/document.hpp"

namespace morv {

// Full copies of elements at the positions they had when copied.
struct ElementClipboard {
  std::vector<Stroke> strokes;
  std::vector<TextItem> texts;
  std::vector<ImageItem> images;  // with their PNG text and decoded pixels
  bool empty() const { return strokes.empty() && texts.empty() && images.empty(); }
};

// The text attributes of a copied text style.
struct CopiedTextStyle {
  std::optional<std::string> font_family;
  TextFont font = TextFont::Proportional;
  bool bold = false;
  bool italic = false;
  float line_height = 1.25f;
  float letter_spacing = 0.0f;
  TextAlign align = TextAlign::Left;
  float outline_w = 0.0f;
  Rgba outline_color{255, 255, 255, 255};
};

// A stroke style (no text part) or a text style (text part present).
struct CopiedStyle {
  Rgba color{0, 0, 0, 255};
  float width = 0.0f;
  bool fill = false;
  std::optional<CopiedTextStyle> text;
};

}  // namespace morv
