// Merge down keeps what the canvas shows: each kind of merge composes the
// document before and after and compares; a merge that cannot keep the look
// changes nothing and says why.
#include "app/commands/layers/layer_merge.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/commands/document/document_actions.hpp"
#include "app/document_text.hpp"
#include "app/jobs/long_job.hpp"
#include "base/i18n.hpp"
#include "render/compositor.hpp"

namespace morv {
namespace {

// The refusal texts are compared word for word in English; French is put back even when an
// assertion ends the test early.
struct EnglishScope {
  EnglishScope() { set_current_language(Language::En); }
  ~EnglishScope() { set_current_language(Language::Fr); }
};

// Small enough to compare each pixel, yet wide enough to leave columns that a narrower photo does
// not cover.
constexpr uint32_t kW = 24, kH = 16;

CompositeImage look_of(const Document& document) {
  JobDocumentText text(document);
  // A new cache for each call, so that nothing kept from composing the document before the merge
  // can hide a difference after it.
  CompositorCache fresh;
  std::optional<CompositeImage> image =
      compose_document(fresh, text.context(), document, std::nullopt, std::nullopt);
  EXPECT_TRUE(image.has_value());
  return image.value_or(CompositeImage{});
}

// The largest difference of any channel of any pixel.
int largest_difference(const CompositeImage& a, const CompositeImage& b) {
  // A size mismatch is reported here, but the test goes on, so the loop below stops at the shorter
  // of the two.
  EXPECT_EQ(a.image->pixels.size(), b.image->pixels.size());
  int largest = 0;
  for (size_t i = 0; i < std::min(a.image->pixels.size(), b.image->pixels.size()); ++i) {
    // Each pixel packs four channels of 8 bits. They are compared one by one, because a difference
    // of 1 in a high channel would be huge as a whole number.
    for (int shift = 0; shift < 32; shift += 8) {
      const int ca = static_cast<int>((a.image->pixels[i] >> shift) & 0xffu);
      const int cb = static_cast<int>((b.image->pixels[i] >> shift) & 0xffu);
      largest = std::max(largest, std::abs(ca - cb));
    }
  }
  return largest;
}

// Colours that differ at every pixel, over `columns` of the width, with
// `alpha`.
Layer photo(const char* name, uint64_t id, uint32_t columns, uint8_t alpha) {
  Layer layer(name, id);
  for (uint32_t y = 0; y < kH; ++y) {
    for (uint32_t x = 0; x < columns; ++x) {
      // The colours stay in byte range over the whole canvas: x goes up to 23 and y up to 15,
      // giving at most 230 and 225, and at least 200 − 115 = 85. Columns from `columns` onwards
      // stay transparent, so the layers below show there.
      layer.raster.set_pixel(static_cast<int32_t>(x), static_cast<int32_t>(y),
                             pack_rgba(static_cast<uint8_t>(x * 10), static_cast<uint8_t>(y * 15),
                                       static_cast<uint8_t>(200 - x * 5), alpha));
    }
  }
  return layer;
}

Stroke box(uint64_t id, float x0, float y0, float x1, float y1) {
  Stroke s{.id = id, .color = {250, 200, 0, 255}, .base_width = 2, .fill = true, .z = double(id)};
  for (Vec2 p : {Vec2{x0, y0}, Vec2{x1, y0}, Vec2{x1, y1}, Vec2{x0, y1}, Vec2{x0, y0}}) {
    s.points.push_back({p, 2});
  }
  return s;
}

Layer invert_layer(uint64_t id) {
  Layer layer("Invert", id);
  // The layer has no pixels of its own; it changes the colours of what lies beneath it.
  layer.adjustment = Adjustment::Preset{AdjustmentPreset::Invert};
  return layer;
}

Layer solid_fill(uint64_t id, float opacity) {
  Layer layer("Fill", id);
  // A flat colour without pixels, so merging it has to produce them.
  layer.fill.emplace(LayerFill::Solid{{0, 60, 200, 255}});
  layer.opacity = opacity;
  return layer;
}

TEST(MergeDown, KeepsWhatTheCanvasShowsOrChangesNothing) {
  EnglishScope english;
  // Expected when the layer below is itself an adjustment or a fill, which has no ordinary content
  // to receive the merge.
  constexpr const char* kIntoEffect = "Adjustment layer: paint its mask or pick another layer.";
  constexpr const char* kEffectBelow =
      "Can't merge: this layer's effect also changes the layers further down; Flatten keeps the "
      "look.";
  constexpr const char* kElementsLoseSettings =
      "Can't merge: this layer's elements would lose its opacity, blending or mask; Flatten keeps "
      "the look.";
  struct Case {
    const char* name;
    std::function<std::vector<Layer>()> layers;  // the top one is merged down
    const char* refusal;                         // none: merged, the look kept
  };
  const Case cases[] = {
      {"half-opaque pixels into content",
       [] {
         Layer upper = photo("Upper", 2, 12, 255);
         // The opacity can be worked into the pixels, so the lower layer needs no setting of its
         // own to keep the look.
         upper.opacity = 0.5f;
         return std::vector<Layer>{photo("Lower", 1, kW, 255), upper};
       },
       nullptr},
      {"elements into content",
       [] {
         Layer upper("Upper", 2);
         upper.strokes = {box(7, 2, 2, 9, 9)};
         return std::vector<Layer>{photo("Lower", 1, kW, 255), upper};
       },
       nullptr},
      {"elements of a half-opaque layer into content",
       [] {
         Layer upper("Upper", 2);
         // The strokes stay editable elements after a merge and would take on the lower layer's
         // full opacity, so the look would change. The case above differs only in this line and
         // goes through.
         upper.opacity = 0.5f;
         upper.strokes = {box(7, 2, 2, 9, 9)};
         return std::vector<Layer>{photo("Lower", 1, kW, 255), upper};
       },
       kElementsLoseSettings},
      {"a photo into an Invert layer below",
       [] { return std::vector<Layer>{photo("Back", 1, kW, 255), invert_layer(2), photo("Photo", 3, 12, 255)}; },
       kIntoEffect},
      {"a photo into a fill layer below",
       [] { return std::vector<Layer>{solid_fill(1, 1.0f), photo("Photo", 2, 12, 255)}; },
       kIntoEffect},
      {"Invert into the bottom layer, its elements and pixels",
       [] {
         // Nothing lies further down, so all that the Invert changes belongs to this layer and can
         // be stored as its pixels.
         Layer lower = photo("Photo", 1, kW, 255);
         lower.strokes = {box(5, 3, 3, 12, 10)};
         return std::vector<Layer>{lower, invert_layer(2)};
       },
       nullptr},
      {"masked, half-opaque Invert into a half-transparent layer",
       [] {
         Layer lower = photo("Photo", 1, 18, 140);
         // Three partial strengths meet here: pixel alpha 140, layer opacity 0.6 and the
         // half-opaque Invert. The merge has to keep the lower opacity as a setting without
         // counting it twice.
         lower.opacity = 0.6f;
         Layer upper = invert_layer(2);
         upper.opacity = 0.5f;
         upper.mask.emplace();
         // The white mask covers the upper 8 of 16 rows, so the Invert must act there and leave
         // the lower half alone.
         for (int32_t y = 0; y < 8; ++y) {
           for (int32_t x = 0; x < int32_t{kW}; ++x) upper.mask->set_pixel(x, y, 0xffffffffu);
         }
         return std::vector<Layer>{lower, upper};
       },
       nullptr},
      {"half-opaque fill over a layer with layers further down",
       [] {
         // The lower photo covers 10 of 24 columns and the back layer shows in the rest. A fill
         // has its own colour whatever lies beneath, so it can still become pixels of the lower
         // layer.
         return std::vector<Layer>{photo("Back", 1, kW, 255), photo("Lower", 2, 10, 255),
                                   solid_fill(3, 0.5f)};
       },
       nullptr},
      {"Invert over a layer with layers further down",
       [] {
         // In columns 10 to 23 the Invert acts on the back layer, seen past the lower photo.
         // Pixels in the lower layer could not reproduce that once the back layer changes, so the
         // merge is refused.
         return std::vector<Layer>{photo("Back", 1, kW, 255), photo("Lower", 2, 10, 255),
                                   invert_layer(3)};
       },
       kEffectBelow},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    App app;
    app.document.size = {kW, kH};
    app.document.layers = c.layers();
    app.document.next_layer_id = 10;
    app.document.active_layer = app.document.layers.size() - 1;
    const Document before = app.document;
    // Composed before merging, while the original layers still exist.
    const CompositeImage before_look = look_of(before);
    merge_layer_down(app);
    finish_long_job(app);
    if (c.refusal) {
      EXPECT_EQ(app.status.message.value_or(""), c.refusal);
      EXPECT_EQ(app.document, before);
      EXPECT_TRUE(app.history.undo_list.empty());
      continue;
    }
    EXPECT_EQ(app.status.message.value_or(""), "Layer merged down.");
    ASSERT_EQ(app.document.layers.size(), before.layers.size() - 1);
    // The merge stores rounded channel values that are then composed and rounded again, so a
    // difference of up to 2 out of 255 is accepted.
    EXPECT_LE(largest_difference(before_look, look_of(app.document)), 2);
    // One step, although a merge both changes the lower layer and removes the upper one.
    ASSERT_EQ(app.history.undo_list.size(), 1u);
    app.undo();
    EXPECT_EQ(app.document.layers, before.layers);
  }
}

// The merged layer keeps its own place and settings; only its content is
// the effect's result.
TEST(MergeDown, AnEffectBecomesThePixelsOfTheLayerBelow) {
  App app;
  app.document.size = {kW, kH};
  Layer lower = photo("Photo", 1, kW, 255);
  lower.strokes = {box(5, 3, 3, 12, 10)};
  // Opacity and blend mode remain settings of the lower layer. The effect is computed on its
  // content without them, since baking them in as well would apply them twice.
  lower.opacity = 0.8f;
  lower.blend = BlendMode::Multiply;
  app.document.layers = {lower, invert_layer(2)};
  app.document.active_layer = 1;
  merge_layer_down(app);
  finish_long_job(app);
  ASSERT_EQ(app.document.layers.size(), 1u);
  const Layer& merged = app.document.layers[0];
  EXPECT_EQ(merged.id, 1u);
  EXPECT_EQ(merged.name, "Photo");
  EXPECT_EQ(merged.opacity, 0.8f);
  EXPECT_EQ(merged.blend, BlendMode::Multiply);
  EXPECT_FALSE(merged.adjustment.has_value());
  // The box was inverted together with the photo and now exists as pixels; a stroke left behind
  // would be drawn over them in its old colour.
  EXPECT_TRUE(merged.strokes.empty());
  // The first pixel (0, 0, 200) inverted.
  EXPECT_EQ(merged.raster.get_pixel(0, 0), pack_rgba(255, 255, 55, 255));
  // The merged layer takes over the selection, as index 1 no longer exists.
  EXPECT_EQ(app.document.active_layer, 0u);
}

}  // namespace
}  // namespace morv
