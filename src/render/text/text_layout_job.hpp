// The layout of a text item: the request built from the item's fields, laid
// out by the text engine.
#pragma once

#include <memory>

#include "model/document.hpp"
#include "render/text/font_registry.hpp"
#include "render/text/text_engine.hpp"
#include "render/text/text_layout.hpp"

namespace morv {

// Lays the item out at `scale` (1 in the compositor, the zoom on the
// canvas): font size max(size · scale, 1), letter spacing · scale, line
// height max(size · max(line_height, 0.5) · scale, 1); an empty text lays out
// one space. Center and Right align within the widest row's width + 2, so
// that no row wraps. `keep` keeps the layout in the engine (TextEngine::layout).
//
// A named family that this run has not registered yet (a project from
// another machine or an earlier run) is registered on demand; one the
// database does not hold falls back to the proportional family. Never fails.
std::shared_ptr<const TextLayout> text_layout_job(TextEngine& engine, FontRegistry& fonts,
                                                  const TextItem& item, float scale,
                                                  bool keep = false);

}  // namespace morv
