// Change detection of the compositor: the layer fingerprint, exact
// detection of changes the samples miss, and the application's cache against
// a fresh one after many edits.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

#include "compositor_fixture.hpp"
#include "render/compositor.hpp"
#include "render/stroke_damage.hpp"

namespace morv {
namespace {

using test::CompositorTest;
using test::document_of;
using test::paint_rect;
using test::pixel_at;
using test::raster_layer;

constexpr Rgba kRed{255, 0, 0, 255};

// Builds the layer the hash tests start from. The gradient, text shadow and text arc are filled in
// because the cases write through them with `->`, and the first style must be a DropShadow for the
// `std::get` in the blur case. Mask and fill stay unset, so that setting them is a change.
Layer full_layer() {
  Layer layer = raster_layer(0, 0, 4, 4, kRed);
  layer.id = 1;
  layer.name = "Layer";
  layer.styles = {LayerStyle::DropShadow{Rgba{0, 0, 0, 255}, {2, 2}, 1}};
  Stroke s{.id = 10, .points = {{{1, 1}, 2}, {{5, 5}, 3}}, .z = 1};
  s.gradient =
      Gradient{GradientKind::Linear, {0, 0}, {5, 5}, {{0, kRed}, {1, Rgba{0, 0, 255, 255}}}};
  // Eleven points: its bytes fill whole blocks of the fingerprint and a
  // word beyond.
  Stroke long_stroke{.id = 13, .z = 4};
  // Point i sits at (i, 2i) with width 1 + i. The sixth point therefore has y 10, which a case
  // moves to 10.5, and the eleventh has width 11, which a case sets to 2.
  for (int i = 0; i < 11; ++i) {
    long_stroke.points.push_back({{float(i), float(2 * i)}, 1.0f + float(i)});
  }
  // The order matters: the cases reach the gradient stroke as `strokes[0]` and the eleven-point
  // one as `strokes[1]`.
  layer.strokes = {s, long_stroke};
  ImageItem image{.id = 11, .pos = {1, 2}, .size = {3, 4}};
  // Two by two pixels of four bytes make the 16 bytes. One case builds a second buffer with these
  // same bytes, so the size and value here must match those there.
  image.pixels = make_pixels(2, 2, std::vector<uint8_t>(16, 90));
  layer.images = {image};
  // The id 12 is what the edited-text test passes as the text under edit, while its 99 must match
  // no text of this layer.
  TextItem text{.id = 12, .pos = {3, 3}, .text = "ab", .size = 12};
  text.font_family = "DejaVu Sans";
  text.shadow = TextShadow{{1, 1}, Rgba{0, 0, 0, 128}};
  text.arc = TextArc{20, 0, false};
  layer.texts = {text};
  return layer;
}

// Applies one change at a time to a copy of the same layer and compares its hash with the
// unchanged layer's. A field that affects the picture has to move the hash; one that serves only
// the editor has to leave it alone, or a mere rename would cause a needless redraw.
TEST(LayerContentHash, FollowsEveryRenderedFieldAndNothingElse) {
  struct Case {
    const char* name;
    std::function<void(Layer&)> change;
    // Whether the hash must differ after the change.
    bool changes;
  };
  // A new value has to differ from the one `full_layer` sets, for example blur 1 to 2 or z 1 to 2.
  // An equal value would make a `true` case fail and a `false` case prove nothing.
  const Case cases[] = {
      {"visible", [](Layer& l) { l.visible = false; }, true},
      {"opacity", [](Layer& l) { l.opacity = 0.5f; }, true},
      {"blend", [](Layer& l) { l.blend = BlendMode::Screen; }, true},
      {"a sampled raster byte", [](Layer& l) { l.raster.set_pixel(0, 0, 0xff00ff00u); }, true},
      {"an unsampled raster byte", [](Layer& l) { l.raster.set_pixel(1, 0, 0xff00ff00u); }, true},
      {"an empty mask", [](Layer& l) { l.mask = Raster(); }, true},
      {"a solid fill", [](Layer& l) { l.fill = LayerFill::Solid{kRed}; }, true},
      {"a style's blur",
       [](Layer& l) { std::get<LayerStyle::DropShadow>(l.styles[0].value).blur = 2; }, true},
      {"stroke id", [](Layer& l) { l.strokes[0].id = 99; }, true},
      {"stroke z", [](Layer& l) { l.strokes[0].z = 2; }, true},
      {"stroke colour", [](Layer& l) { l.strokes[0].color[1] = 9; }, true},
      {"stroke fill", [](Layer& l) { l.strokes[0].fill = true; }, true},
      {"stroke base width", [](Layer& l) { l.strokes[0].base_width = 3; }, true},
      {"gradient kind", [](Layer& l) { l.strokes[0].gradient->kind = GradientKind::Radial; }, true},
      {"gradient stop", [](Layer& l) { l.strokes[0].gradient->stops[1].pos = 0.5f; }, true},
      {"point width", [](Layer& l) { l.strokes[0].points[1].width = 4; }, true},
      {"a long stroke's first x", [](Layer& l) { l.strokes[1].points[0].pos.x = 0.5f; }, true},
      {"a long stroke's sixth y", [](Layer& l) { l.strokes[1].points[5].pos.y = 10.5f; }, true},
      {"a long stroke's last width", [](Layer& l) { l.strokes[1].points[10].width = 2; }, true},
      {"a long stroke's last point dropped", [](Layer& l) { l.strokes[1].points.pop_back(); },
       true},
      {"stroke tool", [](Layer& l) { l.strokes[0].tool = StrokeTool::Eraser; }, true},
      {"stroke smoothing", [](Layer& l) { l.strokes[0].smooth = false; }, true},
      {"image rotation", [](Layer& l) { l.images[0].rot = 0.1f; }, true},
      {"image size", [](Layer& l) { l.images[0].size.y = 5; }, true},
      {"image pixels, same bytes, new buffer",
       [](Layer& l) { l.images[0].pixels = make_pixels(2, 2, std::vector<uint8_t>(16, 90)); },
       true},
      {"text bytes", [](Layer& l) { l.texts[0].text = "ac"; }, true},
      {"text outline", [](Layer& l) { l.texts[0].outline_w = 1; }, true},
      {"text align", [](Layer& l) { l.texts[0].align = TextAlign::Right; }, true},
      {"text italic", [](Layer& l) { l.texts[0].italic = true; }, true},
      {"text line height", [](Layer& l) { l.texts[0].line_height = 2; }, true},
      {"text letter spacing", [](Layer& l) { l.texts[0].letter_spacing = 1; }, true},
      {"text family", [](Layer& l) { l.texts[0].font_family = "DejaVu Serif"; }, true},
      {"text shadow", [](Layer& l) { l.texts[0].shadow->color[3] = 255; }, true},
      {"text arc", [](Layer& l) { l.texts[0].arc->flip = true; }, true},
      {"clip", [](Layer& l) { l.clip = true; }, false},
      {"name", [](Layer& l) { l.name = "Other"; }, false},
      {"locks", [](Layer& l) { l.locked = l.lock_position = l.lock_alpha = true; }, false},
      {"group and tag",
       [](Layer& l) {
         // Both fields change in one case, so a hash that took in either of them would fail it.
         l.group = "g", l.color_tag = Rgb{1, 2, 3};
       },
       false},
      {"stroke anchors",
       [](Layer& l) {
         // The anchors change while the stroke's points stay as they were, and the hash must stay
         // with the points.
         l.strokes[0].anchors = PenPath{{}, true};
       },
       false},
  };
  const Layer base = full_layer();
  const uint64_t h = layer_content_hash(base, std::nullopt);
  // Hashing the same layer twice must give the same value, or the comparisons below would mean
  // nothing.
  EXPECT_EQ(layer_content_hash(base, std::nullopt), h);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting from a fresh copy keeps the cases independent of each other. The `false` cases also
    // rely on the copy keeping the image's pixel buffer, because a new buffer counts as a change
    // even with equal bytes.
    Layer changed = base;
    c.change(changed);
    // Comparing two booleans checks both directions at once: a missed change and a needless one
    // each fail.
    EXPECT_EQ(layer_content_hash(changed, std::nullopt) != h, c.changes);
  }
}

// While a text is being edited its own content stays out of the hash, so typing into it does not
// make the layer count as changed. The hash records just that this text is the edited one.
TEST(LayerContentHash, TheEditedTextCountsOnlyAsAMarker) {
  Layer layer = full_layer();
  const uint64_t editing = layer_content_hash(layer, 12);
  // Entering the edit must itself move the hash, since the layer's picture differs with and
  // without that text.
  EXPECT_NE(editing, layer_content_hash(layer, std::nullopt));
  layer.texts[0].text = "something else";
  layer.texts[0].size = 40;
  EXPECT_EQ(layer_content_hash(layer, 12), editing);
  // An id that no text of the layer carries leaves the hash as it is with no edit at all, so
  // editing a text elsewhere does not touch this layer.
  EXPECT_EQ(layer_content_hash(layer, 99), layer_content_hash(layer, std::nullopt));
}

// One byte in 97 of a tile and one in 257 of an image take part in the
// sampled fingerprints; changes between the samples must still show.
TEST_F(CompositorTest, ChangesBetweenTheSamplesStillShow) {
  Document doc = document_of(300, 20, {raster_layer(0, 0, 300, 20, Rgba{10, 20, 30, 255})});
  // Fills the cache with the old picture. Without this call there would be no earlier result for
  // the next one to reuse by mistake.
  compose(doc);
  const Raster before = doc.layers[0].raster;
  const uint64_t sampled = doc.layers[0].raster.content_hash();
  doc.layers[0].raster.set_pixel(1, 0, pack_rgba(200, 0, 0, 255));  // bytes 4 to 7
  // Proves the premise: the sampled hash does not see this edit. If the sampling came to cover
  // bytes 4 to 7, the checks below would no longer test what they are meant to.
  EXPECT_EQ(doc.layers[0].raster.content_hash(), sampled);
  const PremulImage painted = *compose(doc);
  EXPECT_EQ(pixel_at(painted, 1, 0), (Rgba{200, 0, 0, 255}));
  EXPECT_EQ(painted, fresh(doc));

  // Putting the old raster back is again a change that the sampled hash cannot show, as it had the
  // same value before and after the dab.
  doc.layers[0].raster = before;  // the undo
  EXPECT_EQ(pixel_at(*compose(doc), 1, 0), (Rgba{10, 20, 30, 255}));

  ImageItem item{.id = 4, .pos = {0, 0}, .size = {2, 1}};
  item.pixels = make_pixels(2, 1, {0, 0, 0, 255, 0, 0, 0, 255});
  doc.layers[0].images = {item};
  compose(doc);
  // One byte differs from the old pixels, the green of the first pixel, going from 0 to 250. The
  // item keeps its id, place and size, so the new buffer is what tells the two apart.
  doc.layers[0].images[0].pixels = make_pixels(2, 1, {0, 250, 0, 255, 0, 0, 0, 255});
  const PremulImage replaced = *compose(doc);
  // A loose bound is enough: the old image was black here and the raster beneath has green 20, so
  // a value above 100 can come only from the new pixels. The exact bytes are left to the
  // comparison with a fresh cache.
  EXPECT_GT(pixel_at(replaced, 0, 0)[1], 100);
  EXPECT_EQ(replaced, fresh(doc));
}

// A dab on one raster recomposes only its tile grown by the styles' reach,
// with the bytes of a whole recomposition.
TEST_F(CompositorTest, ADabRecomposesOnlyItsAreaWithTheSameBytes) {
  Layer below = raster_layer(0, 0, 600, 520, Rgba{40, 90, 160, 255});
  Layer middle = raster_layer(100, 100, 500, 400, Rgba{200, 30, 30, 180});
  middle.blend = BlendMode::SoftLight;
  middle.styles = {LayerStyle::DropShadow{Rgba{0, 0, 0, 200}, {6, -3}, 4},
                   LayerStyle::Stroke{Rgba{255, 255, 0, 255}, 2}};
  middle.strokes.push_back(Stroke{.id = 1, .points = {{{50, 50}, 9}, {{550, 480}, 14}}});
  middle.mask = Raster();
  paint_rect(*middle.mask, 0, 0, 600, 300, Rgba{128, 0, 0, 255});
  Layer clipped = raster_layer(0, 0, 600, 520, Rgba{0, 200, 0, 120});
  clipped.clip = true;
  Layer adjust;
  adjust.adjustment = Adjustment::HueSaturation{40, 0.3f, 0.05f};
  adjust.opacity = 0.7f;
  Document doc = document_of(600, 520, {below, middle, clipped, adjust});
  compose(doc);

  // The dab lies within tile (1, 1), which spans pixels 256 to 511 both ways. Grown by 12 that
  // becomes 244 to 524, and the lower edge is then cut to the page's height of 520.
  paint_rect(doc.layers[1].raster, 300, 300, 303, 302, Rgba{0, 0, 0, 255});
  // Calls the compositor directly with the fixture's cache because the reported change is needed
  // here beside the image.
  const auto result = compose_document(cache, text.context(), doc, std::nullopt, std::nullopt);
  // Tile (1, 1) grown by 4 + 6 + 2 on each side.
  EXPECT_EQ(result->changed, (PixelRect{244, 244, 524, 520}));
  EXPECT_EQ(*result->image, fresh(doc));

  // An adjustment that reads the whole picture makes the whole image change;
  // a per-pixel one (by the pixel's place in the picture too) or one that
  // reads a fixed box around each pixel does not.
  const struct {
    Adjustment adjustment;
    // True when a small dab must make the reported change equal the full 600 by 520 page.
    bool whole;
  } above[] = {
      {Adjustment::Vignette{0.5f}, false},
      {Adjustment::Preset{AdjustmentPreset::Vintage}, true},
      {Adjustment::GaussianBlur{3}, false},
      {Adjustment::Preset{AdjustmentPreset::Sharpen}, false},
      {Adjustment::Preset{AdjustmentPreset::AutoLevels}, true},
      {Adjustment::Preset{AdjustmentPreset::Invert}, false},
  };
  // Each round paints at a new x, from 10 up to 210, so the dab always alters pixels and always
  // stays within tile (0, 0).
  int x = 10;
  for (const auto& a : above) {
    // The index names the kind of adjustment, so the four presets show the same number in a
    // failure message.
    SCOPED_TRACE(a.adjustment.index());
    doc.layers[3].adjustment = a.adjustment;
    // Swapping the adjustment is a change of its own. Composing here takes it into the cache, so
    // that the call measured below sees nothing but the dab.
    compose(doc);
    paint_rect(doc.layers[1].raster, x, 10, x + 2, 12, Rgba{0, 0, 0, 255});
    x += 40;
    const auto after = compose_document(cache, text.context(), doc, std::nullopt, std::nullopt);
    // For the `false` rows this shows just that the change is smaller than the page, without
    // pinning its exact area.
    EXPECT_EQ(after->changed == (PixelRect{0, 0, 600, 520}), a.whole);
    EXPECT_EQ(*after->image, fresh(doc));
  }
}

// A stroke that comes, changes or goes on a layer of many strokes repaints
// that layer and the composite over the stroke's own area only.
TEST_F(CompositorTest, AStrokeRecomposesOnlyItsArea) {
  Layer photo = raster_layer(0, 0, 1024, 768, Rgba{90, 120, 60, 255});
  Layer drawn;
  // The strokes are spread in diagonal runs: y starts again every 20 strokes, since 20 * 37 is
  // 740, so stroke 20 begins at (320, 0). The ids run from 100 to 159 and leave 7 free for the
  // added stroke.
  for (uint64_t i = 0; i < 60; ++i) {
    const float x = float(i * 16 % 1000), y = float(i * 37 % 740);
    drawn.strokes.push_back(
        Stroke{.id = 100 + i,
               .points = {{{x, y}, 6}, {{x + 20, y + 9}, 4}, {{x + 9, y + 25}, 5}},
               .color = Rgba{uint8_t(i * 4), 30, 200, 200}});
  }
  Layer adjust;
  adjust.adjustment = Adjustment::Levels{10, 240, 1.2f};
  Document doc = document_of(1024, 768, {photo, drawn, adjust});
  compose(doc);

  // The union of the areas of strokes found in one list and not the other.
  const auto differing = [](const std::vector<Stroke>& a, const std::vector<Stroke>& b) {
    PixelRect area;
    // Walks both lists against each other. An added stroke is found missing in one direction and a
    // removed one in the other, while an altered stroke is missing in both and so contributes its
    // old and its new area.
    for (const auto& [from, to] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
      for (const Stroke& s : *from) {
        // Compares whole strokes, not ids; by id alone a recoloured or widened stroke would look
        // unchanged and its area would be left out.
        if (std::find(to->begin(), to->end(), s) == to->end())
          area = unite(area, stroke_paint_area(s, {0, 0, 1024, 768}));
      }
    }
    return area;
  };
  struct Case {
    const char* name;
    std::function<void(std::vector<Stroke>&)> change;
  };
  // The cases build on one another, as the document is never reset: "restyled" recolours the
  // stroke that "added" appended, and "removed" erases the one that "widened" has just altered.
  const Case cases[] = {
      {"added",
       [](auto& s) {
         s.push_back(Stroke{.id = 7, .points = {{{500, 300}, 8}, {{700, 340}, 8}}});
       }},
      {"restyled",
       [](auto& s) {
         s.back().color = Rgba{255, 0, 0, 255};
       }},
      {"widened", [](auto& s) { s[3].points[1].width = 9; }},
      {"removed", [](auto& s) { s.erase(s.begin() + 3); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Stroke> before = doc.layers[1].strokes;
    c.change(doc.layers[1].strokes);
    const PixelRect area = differing(before, doc.layers[1].strokes);
    const uint64_t renders = cache.layer_renders;
    const auto result = compose_document(cache, text.context(), doc, std::nullopt, std::nullopt);
    // One more render means that the edited layer alone was drawn again, and the photo beneath it
    // came from the cache.
    EXPECT_EQ(cache.layer_renders, renders + 1);
    // An empty change would pass the containment check below, so it is ruled out first.
    EXPECT_FALSE(result->changed.empty());
    // An intersection equal to the change itself means that the change lies wholly inside the
    // area.
    EXPECT_EQ(intersect(result->changed, area), result->changed);
    EXPECT_EQ(*result->image, fresh(doc));
  }
}

// A layer of raster pixels alone is drawn straight from its tiles. Its
// first stroke gives it an image, and the undo of that stroke takes it back
// to its tiles: either way the composite changes over the stroke's area
// (and the tiles painted meanwhile) alone, with the bytes of a fresh cache.
TEST_F(CompositorTest, AFirstStrokeOnALayerDrawnFromItsTilesRecomposesOnlyItsArea) {
  Layer below = raster_layer(0, 0, 600, 520, Rgba{40, 90, 160, 255});
  Layer photo = raster_layer(0, 0, 600, 520, Rgba{200, 30, 30, 180});
  photo.blend = BlendMode::Multiply;
  photo.opacity = 0.8f;
  Layer adjust;
  adjust.adjustment = Adjustment::Levels{10, 240, 1.2f};
  Document doc = document_of(600, 520, {below, photo, adjust});
  const PixelRect page{0, 0, 600, 520};
  const Stroke stroke{
      .id = 9, .points = {{{250, 240}, 8}, {{300, 270}, 6}}, .color = Rgba{10, 200, 40, 160}};
  const PixelRect stroke_area = stroke_paint_area(stroke, page);
  const auto dab = [](Layer& l) { paint_rect(l.raster, 520, 10, 522, 12, Rgba{0, 0, 0, 255}); };
  // The dab at (520, 10) falls in the tile that starts at x 512, whose right edge is cut from 768
  // to the page's 600. A change is a single rectangle, so uniting this with the stroke's area also
  // takes in the space between them.
  const PixelRect dab_tile{512, 0, 600, 256};
  struct Case {
    const char* name;
    std::function<void(Layer&)> change;
    PixelRect changed;
  };
  // Order matters, since each case starts from the document the previous one left. The two undo
  // cases remove the stroke set just before them, and with no stroke to remove there would be no
  // stroke area to report.
  const Case cases[] = {
      {"the first stroke", [&](Layer& l) { l.strokes = {stroke}; }, stroke_area},
      {"undone", [](Layer& l) { l.strokes.clear(); }, stroke_area},
      {"the first stroke and a dab",
       [&](Layer& l) {
         l.strokes = {stroke};
         dab(l);
       },
       unite(stroke_area, dab_tile)},
      {"undone and a dab",
       [&](Layer& l) {
         l.strokes.clear();
         // This dab writes the same black over the pixels painted in the case before, and its tile
         // is still expected in the change: writing to a tile counts, even with equal bytes.
         dab(l);
       },
       unite(stroke_area, dab_tile)},
  };
  // Leaves the cache holding the photo layer without strokes, the state from which the first case
  // departs.
  compose(doc);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.change(doc.layers[1]);
    const auto result = compose_document(cache, text.context(), doc, std::nullopt, std::nullopt);
    EXPECT_EQ(result->changed, c.changed);
    EXPECT_EQ(*result->image, fresh(doc));
  }
}

// A layer that draws nothing (a new layer) keeps no image. Its first stroke
// or pixels, and their undo, change the composite over their own area
// (spread by the layer's styles) and nothing outside it.
TEST_F(CompositorTest, ALayerThatDrewNothingChangesOnlyWhereItDrawsNow) {
  Layer photo = raster_layer(0, 0, 1024, 1024, Rgba{40, 90, 160, 255});
  Layer shadowed;
  shadowed.styles = {LayerStyle::DropShadow{Rgba{0, 0, 0, 255}, {6, 6}, 2}};
  Layer adjust;
  adjust.adjustment = Adjustment::Levels{10, 240, 1.2f};
  // Layers 1 and 2 both start with nothing to draw. The first is plain and the second has a
  // shadow, which lets the cases tell a layer's own area from one spread by styles.
  Document doc = document_of(1024, 1024, {photo, Layer{}, shadowed, adjust});
  const PixelRect page{0, 0, 1024, 1024};
  const Stroke stroke{
      .id = 9, .points = {{{250, 240}, 8}, {{300, 270}, 6}}, .color = Rgba{10, 200, 40, 160}};
  const PixelRect stroke_area = stroke_paint_area(stroke, page);
  const PixelRect dab_tile{512, 0, 768, 256};
  // The shadow reaches about 6 for its offset and 2 for its blur. The margin of 32 is deliberately
  // wider, so these cases ask for a change near the stroke and not for an exact rectangle.
  const PixelRect near_stroke = intersect(
      PixelRect{stroke_area.x0 - 32, stroke_area.y0 - 32, stroke_area.x1 + 32, stroke_area.y1 + 32},
      page);
  struct Case {
    const char* name;
    size_t layer;
    std::function<void(Layer&)> change;
    PixelRect within;  // the exact area when `exact`
    bool exact;
  };
  // The cases come in pairs, each edit followed by its removal, and the layer draws nothing again
  // after the second. They must keep this order.
  const Case cases[] = {
      {"the first stroke", 1, [&](Layer& l) { l.strokes = {stroke}; }, stroke_area, true},
      {"undone", 1, [](Layer& l) { l.strokes.clear(); }, stroke_area, true},
      {"pixels painted", 1,
       [](Layer& l) { paint_rect(l.raster, 520, 10, 522, 12, Rgba{0, 0, 0, 255}); }, dab_tile,
       true},
      {"pixels cleared", 1, [](Layer& l) { l.raster = Raster{}; }, dab_tile, true},
      {"a stroke with a shadow", 2, [&](Layer& l) { l.strokes = {stroke}; }, near_stroke, false},
      {"its undo", 2, [](Layer& l) { l.strokes.clear(); }, near_stroke, false},
  };
  auto before = compose_document(cache, text.context(), doc, std::nullopt, std::nullopt);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.change(doc.layers[c.layer]);
    const auto after = compose_document(cache, text.context(), doc, std::nullopt, std::nullopt);
    if (c.exact) {
      // The exact cases catch a change reported too large as well as one too small.
      EXPECT_EQ(after->changed, c.within);
    } else {
      EXPECT_FALSE(after->changed.empty());
      EXPECT_EQ(intersect(after->changed, c.within), after->changed);
    }
    EXPECT_EQ(*after->image, fresh(doc));
    const PremulImage& was = *before->image;
    const PremulImage& now = *after->image;
    // Whatever lies outside the reported change must equal the previous composite, because a
    // caller that updates only the reported area would otherwise show old pixels there.
    for (int32_t y = 0; y < 1024; ++y) {
      for (int32_t x = 0; x < 1024; ++x) {
        if (x >= after->changed.x0 && x < after->changed.x1 && y >= after->changed.y0 &&
            y < after->changed.y1) {
          continue;
        }
        // Stops at the first difference, as the loop visits up to 1,048,576 pixels and each could
        // report its own failure.
        ASSERT_EQ(now.pixels[size_t(y) * 1024 + x], was.pixels[size_t(y) * 1024 + x])
            << x << "," << y;
      }
    }
    // The result just checked becomes the reference for the next case. This relies on a later call
    // leaving a held result untouched, which the next test checks.
    before = after;
  }
}

// A result hands out its image by pointer, and the caller may still be reading it when the next
// composite is made. The compositor must therefore not write the new picture into a buffer that an
// earlier result still holds.
TEST_F(CompositorTest, AHeldResultIsNeverChangedByTheNextCall) {
  Document doc = document_of(64, 64, {raster_layer(0, 0, 64, 64, kRed)});
  const auto first = compose_document(cache, text.context(), doc, std::nullopt, std::nullopt);
  // A copy by value, so that it cannot follow a change made to the held image.
  const PremulImage kept = *first->image;
  paint_rect(doc.layers[0].raster, 0, 0, 2, 2, Rgba{0, 0, 0, 255});
  const auto second = compose_document(cache, text.context(), doc, std::nullopt, std::nullopt);
  EXPECT_EQ(*first->image, kept);
  // Shows that the dab did alter the picture; with two equal images the check above would prove
  // nothing.
  EXPECT_NE(*second->image, kept);
}

// A random walk of edits: after each, the application's cache gives the
// bytes of a fresh cache, and nothing outside the reported change differs
// from the previous image.
TEST_F(CompositorTest, AfterRandomEditsTheCacheAgreesWithAFreshOne) {
  // The fixed seed makes a given build repeat the same walk, so a failing step number can be
  // reproduced. Another standard library may map the same generator to other numbers.
  std::mt19937 rng(11);
  // Gives a number from 0 to n - 1. n must be at least 1, which is why the picks from a list below
  // are guarded against an empty one.
  const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  const auto colour = [&] {
    return Rgba{uint8_t(pick(256)), uint8_t(pick(256)), uint8_t(pick(256)), uint8_t(pick(256))};
  };
  Document doc =
      document_of(300, 270,
                  {raster_layer(0, 0, 300, 270, Rgba{250, 250, 250, 255}),
                   raster_layer(20, 20, 200, 200, Rgba{0, 128, 255, 200}), Layer(), Layer()});
  doc.layers[3].adjustment = Adjustment::Levels{10, 240, 1.2f};
  // Strokes and texts draw from the same counter, so no two items of the document share an id.
  uint64_t next_id = 100;
  // Rasters as they were before a paint, from whichever layer was painted. A later step may put
  // one on any layer, which works as an undo or as a jump to unrelated pixels.
  std::vector<Raster> history;
  std::optional<uint64_t> edited;
  std::optional<Rgb> background;
  PremulImage previous;
  for (int step = 0; step < 160; ++step) {
    Layer& l = doc.layers[size_t(pick(int(doc.layers.size())))];
    const int x = pick(300), y = pick(270);
    // Three of the sixteen numbers paint, so that pixel edits come up more often than any other
    // kind.
    switch (pick(16)) {
      case 0:
      case 1:
      case 2:
        history.push_back(l.raster);
        paint_rect(l.raster, x, y, x + 1 + pick(6), y + 1 + pick(6), colour());
        break;
      case 3:
        if (!history.empty()) l.raster = history[size_t(pick(int(history.size())))];
        break;
      case 4:
        // The page of 300 by 270 spans two tiles each way, so these picks can reach each of its
        // tiles.
        l.raster.remove_tile({pick(2), pick(2)});
        break;
      case 5:
        l.visible = !l.visible;
        break;
      case 6:
        // The values include the fully transparent 0 and 1.5, which is above full opacity; the
        // cached and the fresh picture must agree there too.
        l.opacity = std::array{0.0f, 0.3f, 1.0f, 1.5f}[size_t(pick(4))];
        break;
      case 7:
        // The cast needs the blend modes to be numbered from 0 without gaps up to the count.
        l.blend = static_cast<BlendMode>(pick(int(kBlendModeCount)));
        break;
      case 8:
        l.clip = !l.clip;
        break;
      case 9:
        if (l.mask) {
          l.mask.reset();
        } else {
          l.mask = Raster();
          paint_rect(*l.mask, x, y, x + 90, y + 60, Rgba{uint8_t(pick(256)), 0, 0, 255});
        }
        break;
      case 10:
        if (l.mask) paint_rect(*l.mask, x, y, x + 3, y + 3, Rgba{uint8_t(pick(256)), 0, 0, 255});
        break;
      case 11:
        if (l.styles.empty()) {
          // The shadow's x offset runs from -4 to 4, its blur from 0 to 3 and the glow's size from
          // 0 to 4, so styles with no blur or no size are met as well.
          l.styles = {LayerStyle::DropShadow{colour(), {float(pick(9) - 4), 3}, float(pick(4))},
                      LayerStyle::Glow{colour(), float(pick(5)), pick(2) == 0}};
        } else {
          l.styles.clear();
        }
        break;
      case 12:
        // With strokes present, a third of the picks erase one, and half of the remaining two
        // thirds alter one, which leaves a third for adding. On a layer without strokes a new one
        // is added.
        if (!l.strokes.empty() && pick(3) == 0) {
          l.strokes.erase(l.strokes.begin() + pick(int(l.strokes.size())));
        } else if (!l.strokes.empty() && pick(2) == 0) {
          Stroke& s = l.strokes[size_t(pick(int(l.strokes.size())))];
          s.color = colour();
          s.smooth = !s.smooth;
        } else {
          // z takes one of five values, so several strokes soon share one and the order among
          // equals is tested too.
          l.strokes.push_back(
              Stroke{.id = next_id++,
                     .points = {{{float(x), float(y)}, 5}, {{float(pick(300)), 40}, 3}},
                     .color = colour(),
                     .z = double(pick(5))});
        }
        break;
      case 13:
        if (l.fill) {
          l.fill.reset();
        } else if (pick(3) == 0) {
          l.fill = LayerFill::Solid{colour()};
        }
        break;
      case 14:
        if (!l.texts.empty() && pick(2) == 0) {
          // Turns the edit on for this layer's first text or ends the current one, whichever layer
          // that text is on. Texts are never removed in this walk, so the id keeps naming an
          // existing text.
          edited = edited ? std::nullopt : std::optional<uint64_t>(l.texts[0].id);
        } else {
          l.texts.push_back(TextItem{.id = next_id++,
                                     .pos = {float(x), float(y)},
                                     .text = "Tx",
                                     .size = 20,
                                     .color = colour()});
        }
        break;
      case 15:
        if (pick(4) == 0) {
          // The width varies from 280 to 319, which adds or cuts columns in the second tile while
          // the layers keep their content.
          doc.size = {uint32_t(280 + pick(40)), 270};
        } else if (pick(2) == 0) {
          background = background ? std::nullopt : std::optional<Rgb>(Rgb{9, 8, 7});
        } else {
          // Swapping changes the stacking without altering either layer, so the cache must notice
          // the order as well as the content.
          std::swap(doc.layers[0], doc.layers[1]);
        }
        break;
    }
    SCOPED_TRACE(step);
    const auto result = compose_document(cache, text.context(), doc, edited, background);
    ASSERT_TRUE(result);
    const PremulImage& image = *result->image;
    // An assertion, not an expectation: it ends the walk at the first step that disagrees, since
    // later steps build on the same cache.
    ASSERT_EQ(image, fresh(doc, edited, background));
    // After a resize the two images do not match pixel for pixel, so the comparison is left out
    // until two in a row have the same size.
    if (previous.width == image.width && previous.height == image.height) {
      for (int32_t py = 0; py < int32_t(image.height); ++py) {
        for (int32_t px = 0; px < int32_t(image.width); ++px) {
          // The right and lower edges of the change are exclusive, so a pixel at x1 or y1 already
          // counts as outside.
          const bool inside = px >= result->changed.x0 && px < result->changed.x1 &&
                              py >= result->changed.y0 && py < result->changed.y1;
          if (!inside) {
            ASSERT_EQ(pixel_at(image, px, py), pixel_at(previous, px, py));
          }
        }
      }
    }
    previous = image;
  }
}

// A composite keeps the layouts its texts were drawn from: after an edit
// that leaves them as they were, the next one lays none out again (a stroke
// painted over a text reads the same layout on every tile), while a changed
// text or font set is laid out anew and a text gone lets its layout go.
TEST_F(CompositorTest, AnUnchangedTextIsNotLaidOutAgain) {
  Layer words;
  words.texts.push_back(TextItem{.id = 40, .pos = {30, 60}, .text = "Kept from\none composite\nto the next",
                                 .size = 40, .align = TextAlign::Center});
  words.texts.push_back(
      TextItem{.id = 41, .pos = {500, 300}, .text = "arc", .size = 30, .arc = TextArc{90, 0, false}});
  Document doc = document_of(900, 600, {raster_layer(0, 0, 900, 600, {240, 240, 230, 255}), words});
  // The fixture's engine counts the layouts it has made and the bytes it keeps; the test reads
  // both around each composite.
  TextEngine& engine = text.engine;
  compose(doc);
  EXPECT_EQ(engine.layouts_made(), 1u + 3u) << "one for the straight text, one per arc glyph";
  // The copy has the same items with empty strings, so the difference between the two estimates is
  // the share the budget sets aside for the texts' characters. The bytes really kept must fit in
  // it.
  Document blank = doc;
  for (TextItem& item : blank.layers[1].texts) item.text.clear();
  EXPECT_LE(engine.kept_layout_bytes(),
            compose_working_set_bytes(doc) - compose_working_set_bytes(blank))
      << "the memory budget counts what is kept";

  // The added family lists no fonts and no text uses it. The glyphs look the same, yet the engine
  // has been given a new font set and must not reuse layouts made with the old one.
  FontDefinitions more = text.registry.definitions();
  more.families[FontFamily(std::string("Elsewhere"))] = {};
  const Stroke across{.id = 7, .points = {{{10, 80}, 12}, {{890, 140}, 12}}};
  struct Case {
    const char* name;
    std::function<void(Document&)> change;
    uint64_t laid_out;
  };
  // The cases run one after another on the same document. Changing the first text costs one
  // layout, as the three glyphs of the arc text are still kept; a new font set costs all four.
  const Case cases[] = {
      {"a stroke across the text", [&](Document& d) { d.layers[1].strokes.push_back(across); }, 0},
      {"the layer's opacity", [](Document& d) { d.layers[1].opacity = 0.5f; }, 0},
      {"the layer beneath", [](Document& d) { paint_rect(d.layers[0].raster, 0, 0, 9, 9, {}); }, 0},
      {"the text's characters", [](Document& d) { d.layers[1].texts[0].text += "!"; }, 1},
      {"its size", [](Document& d) { d.layers[1].texts[0].size = 42; }, 1},
      {"the font set, then a stroke",
       [&](Document& d) {
         // The font set belongs to the engine and not to the document. Clearing the strokes as
         // well edits the layer, so that the next composite has to draw its texts again.
         engine.set_fonts(more);
         d.layers[1].strokes.clear();
       },
       1 + 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.change(doc);
    // Read after the change and just before the composite, so the difference counts the layouts of
    // that one call and not those a fresh render may add later.
    const uint64_t made = engine.layouts_made();
    const std::optional<PremulImage> image = compose(doc);
    EXPECT_EQ(engine.layouts_made() - made, c.laid_out);
    EXPECT_EQ(*image, fresh(doc));
  }

  const uint64_t both = engine.kept_layout_bytes();
  // Removes the arc text, the last in the list. The straight text stays, so the kept bytes must
  // shrink without reaching zero.
  doc.layers[1].texts.pop_back();
  compose(doc);
  EXPECT_GT(engine.kept_layout_bytes(), 0u);
  EXPECT_LT(engine.kept_layout_bytes(), both) << "the arc's layouts went with it";
  // With no text left, nothing may remain kept, or layouts of deleted texts would pile up in
  // memory.
  doc.layers[1].texts.clear();
  compose(doc);
  EXPECT_EQ(engine.kept_layout_bytes(), 0u);
}

}  // namespace
}  // namespace morv
