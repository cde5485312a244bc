#include "app/document_text.hpp"

#include <memory>

#include "app/app.hpp"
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

}  // namespace morv
