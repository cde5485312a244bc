// What drawing document text needs from the rest of the program: the text
// engine (layout and coverage atlas) and the font registry (families named
// by text items are registered on demand). Both belong to the caller.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

namespace morv {

class TextEngine;
class FontRegistry;
struct TextItem;
struct TextLayout;

// The layouts of the text items one composite draws, by item (of a
// document that does not change during the call): one for a straight text,
// one per glyph on an arc. Each item is laid out once, and every tile it is
// painted on reads the same layouts.
using TextItemLayouts =
    std::unordered_map<const TextItem*, std::vector<std::shared_ptr<const TextLayout>>>;

struct TextContext {
  TextEngine& engine;
  FontRegistry& fonts;
  // A composite's: its layouts are kept in the engine for the next one.
  TextItemLayouts* laid_out = nullptr;
};

}  // namespace morv
