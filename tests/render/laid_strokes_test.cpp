// The strokes a document lays on top of a stamped picture: found exactly
// when nothing else changed, refused for every other change.
#include "render/laid_strokes.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace morv {
namespace {

// Strokes made here share their points and differ by id, z and, if given, colour.
Stroke stroke(uint64_t id, double z, Rgba color = {200, 20, 20, 255}) {
  return Stroke{.id = id, .points = {{{2, 2}, 4}, {{20, 10}, 4}}, .color = color, .z = z};
}

// Holds one of each thing the cases alter: a raster pixel and a stroke at z 1 on the lower layer,
// a picture at z 2 on the upper one.
Document two_layers() {
  Document doc;
  doc.size = {64, 48};
  doc.layers = {Layer("a", 1), Layer("b", 2)};
  doc.layers[0].raster.set_pixel(3, 3, 0xff3080c0u);
  doc.layers[0].strokes = {stroke(10, 1.0)};
  doc.layers[1].images = {ImageItem{.id = 11, .pos = {1, 1}, .size = {8, 8}, .z = 2.0}};
  return doc;
}

TEST(LaidStrokes, OnlyStrokesOnTopAreLaid) {
  using Laid = std::vector<LaidStroke>;
  struct Case {
    const char* name;
    std::function<void(Document&)> change;
    // An empty list means that nothing has to be laid and the stamped picture still holds; nullopt
    // means that the picture can't be kept. The two must not be confused.
    std::optional<Laid> laid;
  };
  const Case cases[] = {
      {"nothing", [](Document&) {}, Laid{}},
      {"a stroke on each layer, top one after the picture",
       [](Document& d) {
         // A laid stroke is named by layer index and stroke index. Layer 0 already has a stroke at
         // index 0, so the new one is {0, 1}; layer 1 has none, so its two are {1, 0} and {1, 1}.
         d.layers[0].strokes.push_back(stroke(20, 3.0));
         d.layers[1].strokes.push_back(stroke(21, 3.0));
         d.layers[1].strokes.push_back(stroke(22, 4.0));
       },
       Laid{{0, 1}, {1, 0}, {1, 1}}},
      {"a stroke at the z of the last stroke",
       [](Document& d) { d.layers[0].strokes.push_back(stroke(20, 1.0)); }, Laid{{0, 1}}},
      {"a stroke at the z of a picture, which paints over it",
       [](Document& d) { d.layers[1].strokes.push_back(stroke(20, 2.0)); }, std::nullopt},
      {"a stroke below the last stroke",
       [](Document& d) { d.layers[0].strokes.push_back(stroke(20, 0.5)); }, std::nullopt},
      {"a stroke undone", [](Document& d) { d.layers[0].strokes.clear(); }, std::nullopt},
      {"a stroke recoloured",
       [](Document& d) { d.layers[0].strokes[0].color = {1, 2, 3, 255}; }, std::nullopt},
      {"raster pixels", [](Document& d) { d.layers[0].raster.set_pixel(5, 5, 0xffffffffu); },
       std::nullopt},
      {"opacity", [](Document& d) { d.layers[1].opacity = 0.5f; }, std::nullopt},
      {"hidden", [](Document& d) { d.layers[1].visible = false; }, std::nullopt},
      {"clipped", [](Document& d) { d.layers[1].clip = true; }, std::nullopt},
      {"an adjustment",
       [](Document& d) { d.layers[1].adjustment = Adjustment::Preset{AdjustmentPreset::Invert}; },
       std::nullopt},
      {"a layer added", [](Document& d) { d.layers.push_back(Layer("c", 3)); }, std::nullopt},
      {"layers swapped", [](Document& d) { std::swap(d.layers[0], d.layers[1]); }, std::nullopt},
      {"page size", [](Document& d) { d.size = {64, 49}; }, std::nullopt},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Every case gets its own document, so changes don't add up. The stamp must be taken before
    // the change, as it is the state that the changed document is compared with.
    Document doc = two_layers();
    const PictureStamp stamp = stamp_picture(doc, std::nullopt);
    k.change(doc);
    EXPECT_EQ(strokes_laid_on(stamp, doc, std::nullopt), k.laid);
  }
}

// The text being edited is left out of the picture: starting or ending its
// edit is a change of the picture.
TEST(LaidStrokes, TheEditedTextCounts) {
  Document doc = two_layers();
  doc.layers[1].texts = {TextItem{.id = 30, .pos = {2, 4}, .text = "Ab", .size = 16}};
  // Stamped with no text being edited. The document stays the same for both checks below, so only
  // the edited id can turn the empty list into a refusal.
  const PictureStamp stamp = stamp_picture(doc, std::nullopt);
  EXPECT_EQ(strokes_laid_on(stamp, doc, std::nullopt), std::vector<LaidStroke>{});
  EXPECT_EQ(strokes_laid_on(stamp, doc, uint64_t{30}), std::nullopt);
}

}  // namespace
}  // namespace morv
