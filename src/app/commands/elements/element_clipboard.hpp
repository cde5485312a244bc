// The editor's own clipboard of elements and its copied style, and the
// commands on the selected elements of the active layer that fill and use
// them. Neither is stored, and neither is cleared when another document is
// installed.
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

class App;

// Deep copies of the selected strokes, text items and image items, each kind
// in list order, replace the clipboard ("Copié." / "Copied."). When none of
// the selected ids names an element of the active layer the clipboard is
// kept and nothing is reported.
void copy_selection(App& app);

// The style of one selected element: a stroke's colour, base width and fill,
// or a text item's colour and text attributes. Several selected: the one with
// the smallest id. An image item has no style; the earlier style stays.
void copy_style(App& app);

// The copied style onto every selected stroke and text item, as one
// "Coller le style" / "Paste style" step (none when nothing changed).
void paste_style(App& app);

// Copies of the selected strokes, 12 px right and down, with new ids and z
// above everything, recorded as one AddStrokes and selected alone. Selected
// texts and images are left out; without a selected stroke nothing happens.
// Reports nothing.
void duplicate_selection(App& app);

// Copies of the clipboard's elements 16 px right and down of where they were
// copied, with new ids and z (strokes, then texts, then images), selected,
// with the Select tool current ("Collé." / "Pasted."). False, with nothing
// changed, for an empty clipboard: the caller may then paste a picture from
// the system clipboard. True, nothing changed, when a locked layer refuses.
bool paste_clipboard(App& app);

// Removes the selected elements of the active layer (one edit per kind that
// has any) and clears the selection, also when nothing was removed. Reports
// nothing; a locked layer is refused (command_rules.hpp), its selection kept.
void delete_selection(App& app);

}  // namespace morv
