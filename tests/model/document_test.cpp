/*
 * Checks the state of a new layer, the order in which its elements are listed, the names of blend
 * modes, the default layer styles and how image items compare. The tests build plain values and
 * compare them field by field or as a whole. The blend mode test alone changes the current
 * language, and a guard object resets it when that test ends.
 */
#include "model/document.hpp"

#include <gtest/gtest.h>

#include "base/i18n.hpp"

namespace morv {
namespace {

// Selects French when the scope ends, also when a fatal assertion returns early. It does not
// remember the language that was set before.
class LanguageGuard {
 public:
  ~LanguageGuard() { set_current_language(Language::Fr); }
};

TEST(Layer, FreshLayer) {
  Layer layer("Calque 1", 7);
  EXPECT_EQ(layer.id, 7u);
  EXPECT_EQ(layer.name, "Calque 1");
  EXPECT_TRUE(layer.visible);
  EXPECT_EQ(layer.opacity, 1.0f);
  EXPECT_EQ(layer.blend, BlendMode::Normal);
  EXPECT_FALSE(layer.clip);
  // A layer outside any group has no group value at all, which differs from belonging to a group
  // numbered 0.
  EXPECT_FALSE(layer.group.has_value());
  EXPECT_TRUE(layer.strokes.empty() && layer.texts.empty() && layer.images.empty());
  EXPECT_TRUE(layer.raster_png.empty() && layer.mask_png.empty());
  EXPECT_EQ(layer.raster_origin, (IVec2{0, 0}));
  EXPECT_EQ(layer.mask_origin, (IVec2{0, 0}));
  EXPECT_FALSE(layer.adjustment || layer.fill || layer.mask || layer.color_tag);
  EXPECT_TRUE(layer.styles.empty());
  EXPECT_FALSE(layer.locked || layer.lock_position || layer.lock_alpha);
  EXPECT_TRUE(layer.raster.empty());
}

TEST(Layer, ElementIdsListStrokesThenImagesThenTexts) {
  Layer layer("L", 1);
  layer.strokes.push_back(Stroke{.id = 5, .z = 1.0});
  layer.strokes.push_back(Stroke{.id = 9, .z = 0.5});
  layer.texts.push_back(TextItem{.id = 2, .z = 3.0});
  layer.images.push_back(ImageItem{.id = 7, .z = 2.0});
  // Pairs of id and z, in list order and not sorted by z: the z values run 1.0, 0.5, 2.0, 3.0. The
  // text was added before the image and still comes last, so the order of insertion across lists
  // plays no part.
  const std::vector<std::pair<uint64_t, double>> want{{5, 1.0}, {9, 0.5}, {7, 2.0}, {2, 3.0}};
  EXPECT_EQ(layer.element_ids(), want);
}

TEST(BlendMode, DisplayNamesInBothLanguages) {
  LanguageGuard guard;
  struct Case {
    BlendMode mode;
    const char* fr;
    const char* en;
  };
  // Literals are split after an escape when the next letter is a hex digit, as the c of "cran" or
  // the final e of "tamisée"; unsplit, the escape would swallow it.
  const Case cases[] = {
      {BlendMode::Normal, "Normal", "Normal"},
      {BlendMode::Multiply, "Produit", "Multiply"},
      {BlendMode::Screen,
       "\xC3\x89"
       "cran",
       "Screen"},
      {BlendMode::Overlay, "Incrustation", "Overlay"},
      {BlendMode::Darken, "Obscurcir", "Darken"},
      {BlendMode::Lighten,
       "\xC3\x89"
       "claircir",
       "Lighten"},
      {BlendMode::SoftLight,
       "Lumi\xC3\xA8re tamis\xC3\xA9"
       "e",
       "Soft light"},
      {BlendMode::HardLight, "Lumi\xC3\xA8re crue", "Hard light"},
      {BlendMode::Difference, "Diff\xC3\xA9rence", "Difference"},
      {BlendMode::Exclusion, "Exclusion", "Exclusion"},
      {BlendMode::ColorDodge, "Densit\xC3\xA9 couleur \xE2\x88\x92", "Color dodge"},
      {BlendMode::ColorBurn, "Densit\xC3\xA9 couleur +", "Color burn"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.en);
    set_current_language(Language::Fr);
    EXPECT_EQ(blend_mode_display_name(c.mode), c.fr);
    set_current_language(Language::En);
    EXPECT_EQ(blend_mode_display_name(c.mode), c.en);
  }
}

TEST(LayerStyle, Defaults) {
  auto shadow = LayerStyle::default_drop_shadow();
  // Stops the test on a wrong alternative, since std::get below would throw.
  ASSERT_NE(std::get_if<LayerStyle::DropShadow>(&shadow.value), nullptr);
  EXPECT_EQ(std::get<LayerStyle::DropShadow>(shadow.value),
            (LayerStyle::DropShadow{{0, 0, 0, 160}, {4.0f, 4.0f}, 4.0f}));
  EXPECT_EQ(std::get<LayerStyle::Stroke>(LayerStyle::default_stroke().value),
            (LayerStyle::Stroke{{255, 255, 255, 255}, 3.0f}));
  // Both glows use the same type, and the last field tells them apart: false for the outer glow,
  // true for the inner one.
  EXPECT_EQ(std::get<LayerStyle::Glow>(LayerStyle::default_outer_glow().value),
            (LayerStyle::Glow{{255, 220, 100, 200}, 8.0f, false}));
  EXPECT_EQ(std::get<LayerStyle::Glow>(LayerStyle::default_inner_glow().value),
            (LayerStyle::Glow{{255, 255, 255, 200}, 8.0f, true}));
}

TEST(ImageItem, CopiesShareDecodedPixelsAndCompareByContent) {
  ImageItem a{.id = 1};
  a.pixels = make_pixels(1, 1, {1, 2, 3, 4});
  ImageItem b = a;
  // Copying an item copies the pointer, so both items refer to one pixel buffer.
  EXPECT_EQ(a.pixels.get(), b.pixels.get());
  // A second buffer with the same bytes: the items still compare equal, so equality looks at the
  // content and not at the address or the generation.
  b.pixels = make_pixels(1, 1, {1, 2, 3, 4});
  EXPECT_EQ(a, b);
  EXPECT_NE(a.pixels->generation, b.pixels->generation);
  // One alpha byte goes from 4 to 5, which is enough to make the items differ.
  b.pixels = make_pixels(1, 1, {1, 2, 3, 5});
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace morv
