// A text engine with the DejaVu fixture fonts, for tests that draw text.
#pragma once

#include <memory>

#include "fixture_font_database.hpp"
#include "render/text/font_registry.hpp"
#include "render/text/text_engine.hpp"
#include "render/text_context.hpp"

namespace morv::test {

struct TextFixture {
  TextFixture() { engine.set_fonts(registry.definitions()); }
  TextContext context() { return {engine, registry}; }

  TextEngine engine;
  FontRegistry registry{std::make_unique<FixtureFontDatabase>()};
};

}  // namespace morv::test
