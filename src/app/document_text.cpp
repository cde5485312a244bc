/*
 * Builds the font registry and text engine that draw document text, once for the App and
 * separately for a background job, and reports fonts that could not be read. document_text makes
 * the App's pair on first use and serves the same pair afterwards. In both cases the registry must
 * exist before the engine is set up, because the engine takes its font definitions from it.
 */
#include "app/document_text.hpp"

#include <algorithm>
#include <memory>

#include "app/app.hpp"
#include "base/i18n.hpp"
#include "platform/gui/repaint.hpp"
#include "platform/os/font_database.hpp"
#include "platform/os/font_database_fc.hpp"
#include "render/text/font_registry.hpp"
#include "render/text/text_engine.hpp"

namespace morv {

TextContext document_text(App& app) {
  if (!app.font_registry) {
    app.font_registry = std::make_shared<FontRegistry>(std::make_unique<FontconfigDatabase>());
  }
  if (!app.text_engine) {
    app.text_engine = std::make_shared<TextEngine>();
    app.text_engine->set_fonts(app.font_registry->definitions());
  }
  return {*app.text_engine, *app.font_registry};
}

namespace {

// Looks at the frames' layers as well as the document's own, since text in either needs fonts.
bool has_text(const Document& document) {
  const auto any = [](const std::vector<Layer>& layers) {
    return std::any_of(layers.begin(), layers.end(),
                       [](const Layer& layer) { return !layer.texts.empty(); });
  };
  if (any(document.layers)) return true;
  return std::any_of(document.frames.begin(), document.frames.end(),
                     [&](const AnimationFrame& frame) { return any(frame.layers); });
}

}  // namespace

JobDocumentText::JobDocumentText(const Document& document)
    : fonts_(std::make_unique<FontRegistry>(
          has_text(document) ? std::unique_ptr<FontDatabase>(std::make_unique<FontconfigDatabase>())
                             : std::make_unique<NoFonts>())),
      engine_(std::make_unique<TextEngine>()) {
  engine_->set_fonts(fonts_->definitions());
}

// Defined here because deleting through unique_ptr needs FontRegistry and TextEngine to be
// complete types.
JobDocumentText::~JobDocumentText() = default;

void report_unreadable_fonts(App& app) {
  if (!app.font_registry) return;
  report_unreadable_fonts(app, app.font_registry->take_unreadable_families());
}

void report_unreadable_fonts(App& app, std::vector<std::string> names) {
  // An empty list must leave the current status line as it is.
  if (names.empty()) return;
  std::string text(tr("Police illisible, remplacée par la police par défaut : ",
                      "Unreadable font, replaced by the default font: "));
  for (size_t i = 0; i < names.size(); ++i) text += (i ? ", " : "") + names[i];
  app.set_status(std::move(text));
  // Found while drawing, after the status line: shown by the next frame.
  request_repaint();
}

}  // namespace morv
