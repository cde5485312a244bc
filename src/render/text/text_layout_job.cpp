/*
 * Turns a text item into a layout request, with its pixel measures multiplied by the scale, and
 * has the engine lay it out. The family is settled before the layout call, because that step may
 * replace the engine's fonts, which drops its kept layouts.
 */
#include "render/text/text_layout_job.hpp"

#include "base/num.hpp"

namespace morv {
namespace {

FontFamily available_family(TextEngine& engine, FontRegistry& fonts, const TextItem& item) {
  FontFamily family = text_font_family(item);
  if (std::holds_alternative<std::string>(family) && !engine.has_family(family)) {
    // The engine may have been given fonts before another engine shared
    // this registry: hand it the definitions when the family is known.
    if (fonts.register_family(engine, *item.font_family) && !engine.has_family(family)) {
      engine.set_fonts(fonts.definitions());
    }
    if (!engine.has_family(family)) family = TextFont::Proportional;
  }
  // Also reached with the proportional family, so an engine that has no fonts yet receives the
  // registry's before laying out.
  if (!engine.has_family(family)) engine.set_fonts(fonts.definitions());
  return family;
}

}  // namespace

std::shared_ptr<const TextLayout> text_layout_job(TextEngine& engine, FontRegistry& fonts,
                                                  const TextItem& item, float scale,
                                                  bool keep) {
  TextLayoutRequest request;
  request.text = item.text.empty() ? std::string(" ") : item.text;
  request.family = available_family(engine, fonts, item);
  request.font_px = nan_max(item.size * scale, 1.0f);
  request.letter_spacing = item.letter_spacing * scale;
  // The item's line height is a multiple of its size: size 20, line height 1.2 and scale 2 give 48
  // pixels.
  request.line_height = nan_max(item.size * nan_max(item.line_height, 0.5f) * scale, 1.0f);
  request.bold = item.bold;
  request.synthetic_bold_px = text_bold_px(item) * scale;
  request.align = item.align;
  return engine.layout(request, keep);
}

}  // namespace morv
