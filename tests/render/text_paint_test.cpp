// Text drawn by the compositor against FreeType's own rendering of the same
// glyphs at the same pen positions: every pass stays inside the glyphs'
// coverage (one pixel of slack for placement) and fills their solid insides.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "freetype_reference.hpp"
#include "render/vector_paint.hpp"
#include "text_fixture.hpp"

namespace morv {
namespace {

constexpr int kWidth = 640, kHeight = 160;

struct Mask {
  std::vector<uint8_t> v = std::vector<uint8_t>(size_t{kWidth} * kHeight, 0);
  uint8_t at(int x, int y) const {
    return x < 0 || y < 0 || x >= kWidth || y >= kHeight ? 0 : v[size_t(y) * kWidth + size_t(x)];
  }
  // The lowest (erode) or highest (grow) value over the 3 × 3 neighbourhood.
  uint8_t around(int x, int y, bool highest) const {
    uint8_t out = at(x, y);
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        out = highest ? std::max(out, at(x + dx, y + dy)) : std::min(out, at(x + dx, y + dy));
      }
    }
    return out;
  }
};

// FreeType's bitmaps of every pass, from the bold face when bold, each pixel
// keeping the highest coverage.
Mask reference(const TextItem& item) {
  const test::FreeTypeReference ft(
      test::dejavu(item.bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf"),
      static_cast<int>(std::lround(item.size * 64)));
  Mask m;
  for (const DrawPass& pass : text_effect_offsets(item)) {
    float pen = 0;
    for (const char ch : item.text) {
      const test::ReferenceGlyph g = ft.glyph(static_cast<char32_t>(ch));
      const float gx = item.pos.x + pass.offset.x + pen + float(g.left);
      const float gy = item.pos.y + pass.offset.y + ft.ascender() - float(g.top);
      for (unsigned r = 0; r < g.h; ++r) {
        for (unsigned c = 0; c < g.w; ++c) {
          const int x = int(std::floor(gx + float(c))), y = int(std::floor(gy + float(r)));
          if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) continue;
          uint8_t& d = m.v[size_t(y) * kWidth + size_t(x)];
          d = std::max(d, g.coverage[r * g.w + c]);
        }
      }
      pen += g.advance;
    }
  }
  return m;
}

TEST(TextPaint, TemplateSizesStayWithinFreeTypesGlyphs) {
  struct Case {
    float size;
    bool bold;
    float outline;
  };
  const Case cases[] = {{48, true, 0}, {72, true, 0},  {96, true, 0}, {48, true, 3},
                        {96, true, 4}, {96, false, 0}, {72, false, 3}};
  test::TextFixture text;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.size << " px, bold " << c.bold << ", outline " << c.outline);
    TextItem item{.id = 1, .pos = {12.3f, 20.6f}, .text = "Brand name", .size = c.size};
    item.color = {255, 255, 255, 255};
    item.bold = c.bold;
    item.outline_w = c.outline;
    item.outline_color = {0, 0, 255, 255};
    Layer layer;
    layer.texts = {item};
    PremulImage image(kWidth, kHeight);
    std::optional<FontAtlasSnapshot> atlas;
    draw_layer_elements(image, layer, text.context(), std::nullopt, atlas, {0, 0, kWidth, kHeight});
    const Mask ref = reference(item);
    int stray = 0, missing = 0, solid = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const uint32_t alpha = image.pixels[size_t(y) * kWidth + size_t(x)] >> 24;
        if (alpha > 0 && ref.around(x, y, true) == 0) ++stray;
        if (ref.around(x, y, false) == 255) {
          ++solid;
          if (alpha < 255) ++missing;
        }
      }
    }
    EXPECT_GT(solid, 1000);
    EXPECT_EQ(stray, 0) << "pixels lit outside the glyphs";
    EXPECT_EQ(missing, 0) << "pixels of solid glyph left unpainted (notches)";
  }
}

}  // namespace
}  // namespace morv
