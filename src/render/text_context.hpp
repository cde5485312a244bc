// What drawing document text needs from the rest of the program: the text
// engine (layout and coverage atlas) and the font registry (families named
// by text items are registered on demand). Both belong to the caller.
#pragma once

namespace morv {

class TextEngine;
class FontRegistry;

struct TextContext {
  TextEngine& engine;
  FontRegistry& fonts;
};

}  // namespace morv
