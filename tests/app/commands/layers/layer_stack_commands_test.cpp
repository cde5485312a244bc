// The layer commands of the Layer menu and the layers panel on plain App
// values: new fill and adjustment layers, move, delete, distribute and
// flatten.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "app/jobs/long_job.hpp"
#include "app/app.hpp"
#include "app/commands/document/document_actions.hpp"
#include "app/commands/layers/layer_commands.hpp"
#include "app/document_text.hpp"
#include "base/i18n.hpp"
#include "render/compositor.hpp"
#include "editing/shapes.hpp"

namespace morv {
namespace {

// The chosen language outlives a test. Held as a local, this puts French back on any way out, the
// early return of a failed ASSERT included.
struct LanguageReset {
  ~LanguageReset() { set_current_language(Language::Fr); }
};

// Layers bottom first with ids 1, 2, …; the top one active.
void set_layers(App& app, size_t count) {
  app.document.layers.clear();
  for (size_t i = 0; i < count; ++i) {
    app.document.layers.emplace_back("L" + std::to_string(i + 1), i + 1);
  }
  // One past the highest id, so the next layer added gets count + 1 and clashes with none. The
  // line below needs a count of at least 1, because 0 - 1 wraps in size_t.
  app.document.next_layer_id = count + 1;
  app.document.active_layer = count - 1;
}

Stroke filled_rect(uint64_t id, double z, Vec2 a, Vec2 b, Rgba color) {
  Stroke s = build_shape_stroke(ShapeKind::Rectangle, a, b, color, 0.0f, true, 4);
  // The tests choose id and z themselves: the id lets a selection name the stroke, and the z can
  // run against the order of the layers.
  s.id = id;
  s.z = z;
  return s;
}

// A new layer goes in at the active index + 1 and becomes active: with 0 active of three it lands
// at 1, with 2 active on top at 3. Its id comes from next_layer_id, 4 here, which then moves on to
// 5. The name is made in the language current at that moment.
TEST(NewLayers, FillAndAdjustmentLayersGoAboveTheActiveOne) {
  LanguageReset reset;
  struct Case {
    Language language;
    size_t active;  // of three layers
    bool fill;
    const char* name;
    const char* status;
  };
  const Case cases[] = {
      {Language::Fr, 0, true, "Remplissage : Uni", "Calque de remplissage « Uni » ajouté."},
      {Language::En, 2, true, "Fill : Solid", "Fill layer « Solid » added."},
      {Language::Fr, 1, false, "Réglage : Niveaux", "Calque d'ajustement « Niveaux » ajouté."},
      {Language::En, 2, false, "Adjustment : Levels", "Adjustment layer « Levels » added."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set_current_language(c.language);
    App app;
    set_layers(app, 3);
    app.document.active_layer = c.active;
    if (c.fill) {
      add_fill_layer(app, LayerFill{LayerFill::Solid{{1, 2, 3, 255}}});
    } else {
      add_adjustment_layer(app, Adjustment{Adjustment::Levels{}});
    }
    ASSERT_EQ(app.document.layers.size(), 4u);
    EXPECT_EQ(app.document.active_layer, c.active + 1);
    const Layer& added = app.document.layers[c.active + 1];
    EXPECT_EQ(added.name, c.name);
    EXPECT_EQ(added.id, 4u);
    EXPECT_EQ(app.document.next_layer_id, 5u);
    EXPECT_EQ(added.fill.has_value(), c.fill);
    EXPECT_EQ(added.adjustment.has_value(), !c.fill);
    EXPECT_TRUE(added.visible && added.opacity == 1.0f && added.strokes.empty());
    EXPECT_EQ(app.status.message, c.status);
    EXPECT_FALSE(app.status.error);
    app.undo();
    EXPECT_EQ(app.document.layers.size(), 3u);
  }
}

// The active index follows the moved layer: id 2 goes from index 1 to 2 and back. At either end
// the call must change nothing, neither the revision nor the undo list nor the status.
TEST(MoveActiveLayer, UpThenDownRestoresTheOrderAndStopsAtTheEnds) {
  LanguageReset reset;
  set_current_language(Language::En);
  App app;
  set_layers(app, 3);
  app.document.active_layer = 1;
  move_active_layer(app, 1);
  EXPECT_EQ(app.document.layers[2].id, 2u);
  EXPECT_EQ(app.document.active_layer, 2u);
  const uint64_t revision = app.history.revision;
  move_active_layer(app, 1);
  EXPECT_EQ(app.history.revision, revision) << "no move past the top";
  move_active_layer(app, -1);
  EXPECT_EQ(app.document.layers[1].id, 2u);
  EXPECT_EQ(app.document.active_layer, 1u);
  ASSERT_EQ(app.history.undo_list.size(), 2u);
  // Moves carry this label too. There are two steps, one up and one down, since the refused move
  // past the top added none.
  for (const Edit& e : app.history.undo_list) EXPECT_EQ(edit_label(e), "Merge / flatten");
  app.document.active_layer = 0;
  move_active_layer(app, -1);
  EXPECT_EQ(app.history.undo_list.size(), 2u) << "no move past the bottom";
  EXPECT_FALSE(app.status.message);
}

TEST(DeleteActiveLayer, RemovesTheTopAndUndoBringsItBack) {
  App app;
  set_layers(app, 3);
  app.document.layers[2].strokes.push_back(filled_rect(7, 1, {0, 0}, {4, 4}, {0, 0, 0, 255}));
  // Stroke 7 lies on the layer about to go. If it stayed selected, the selection would name an
  // element that the document no longer has.
  app.selection.insert(7);
  const auto before = app.document.layers;
  delete_active_layer(app);
  ASSERT_EQ(app.document.layers.size(), 2u);
  // Index 2 no longer exists once the top is deleted, so the layer now on top becomes active. Undo
  // must restore the old index along with the layer.
  EXPECT_EQ(app.document.active_layer, 1u);
  EXPECT_TRUE(app.selection.empty());
  EXPECT_FALSE(app.status.message);
  app.undo();
  EXPECT_EQ(app.document.layers, before);
  EXPECT_EQ(app.document.active_layer, 2u);

  set_layers(app, 1);
  delete_active_layer(app);
  EXPECT_EQ(app.document.layers.size(), 1u) << "the last layer stays";
}

// Three picked layers with one stroke point each (width 0), centred at x.
void put_points(App& app, std::initializer_list<float> xs) {
  // Replaces the layers of an earlier call but does not clear picked_layers. On the second call in
  // the test below, id 9 is still picked although no layer has it.
  set_layers(app, xs.size());
  size_t i = 0;
  for (float x : xs) {
    Stroke s;
    s.id = 100 + i;
    // With width 0 the bounds are the point itself, so the centre is exactly x and the expected
    // positions come out whole.
    s.points = {{{x, 5.0f}, 0.0f}};
    s.anchors = PenPath{{Anchor{{x, 5.0f}, {x, 5.0f}, {x, 5.0f}}}, false};
    app.document.layers[i].strokes.push_back(s);
    app.picked_layers.insert(app.document.layers[i].id);
    ++i;
  }
}

// Sorted by centre the points read 0, 10, 100. The outer two stay, and the inner one goes to an
// even gap: 0 + (100 - 0) / 2 = 50. The layers keep their places in the list; only their elements
// move.
TEST(DistributeLayers, MovesTheInnerLayersByTheirCentres) {
  LanguageReset reset;
  set_current_language(Language::En);
  App app;
  app.canvas_rect = {{0, 0}, {400, 300}};
  // Listed out of order: the walk sorts by centre.
  put_points(app, {100.0f, 0.0f, 10.0f});
  // This layer is picked too but has no elements to take a centre from, so it must neither move
  // nor take a place in the spacing.
  app.document.layers.emplace_back("pixels only", 9);
  app.document.layers.back().raster.set_pixel(50, 50, pack_rgba(1, 2, 3, 255));
  app.picked_layers.insert(9);
  distribute_layers(app, true);
  const auto x_of = [&](size_t layer) {
    return app.document.layers[layer].strokes[0].points[0].pos.x;
  };
  EXPECT_FLOAT_EQ(x_of(0), 100.0f);
  EXPECT_FLOAT_EQ(x_of(1), 0.0f);
  EXPECT_FLOAT_EQ(x_of(2), 50.0f) << "10 moves by +40";
  EXPECT_FLOAT_EQ(app.document.layers[2].strokes[0].anchors->anchors[0].pos.x, 50.0f)
      << "the pen anchors follow the points";
  EXPECT_EQ(app.document.layers[3].raster.get_pixel(50, 50), pack_rgba(1, 2, 3, 255));
  ASSERT_EQ(app.history.undo_list.size(), 1u);
  // Expected in French with English current, unlike labels such as "Merge / flatten" that follow
  // the language.
  EXPECT_EQ(edit_label(app.history.undo_list[0]), "Calques répartis horizontalement");
  EXPECT_FALSE(app.status.message);
  EXPECT_GT(app.view.zoom, 0.0f);

  put_points(app, {0.0f, 10.0f, 100.0f});
  // Turns the row into a column with y at 0, 10 and 100. Only the points are swapped, not the
  // anchors, so only the points are checked afterwards.
  for (Layer& l : app.document.layers)
    std::swap(l.strokes[0].points[0].pos.x, l.strokes[0].points[0].pos.y);
  distribute_layers(app, false);
  EXPECT_FLOAT_EQ(app.document.layers[1].strokes[0].points[0].pos.y, 50.0f);
  EXPECT_EQ(edit_label(app.history.undo_list.back()), "Calques répartis verticalement");
}

// Three layers are picked but only two hold elements; pixels alone do not count towards the
// minimum. The refusal is a plain message, not an error, and leaves no step.
TEST(DistributeLayers, NeedsThreeLayersWithElements) {
  LanguageReset reset;
  for (Language language : {Language::Fr, Language::En}) {
    set_current_language(language);
    App app;
    put_points(app, {0.0f, 10.0f});
    app.document.layers.emplace_back("pixels only", 9);
    app.document.layers.back().raster.set_pixel(1, 1, pack_rgba(1, 2, 3, 255));
    app.picked_layers.insert(9);
    distribute_layers(app, true);
    EXPECT_EQ(app.status.message, language == Language::Fr
                                      ? "Répartir : sélectionne au moins 3 calques non vides."
                                      : "Distribute: select at least 3 non-empty layers.");
    EXPECT_FALSE(app.status.error);
    EXPECT_TRUE(app.history.undo_list.empty());
  }
}

// The document's picture without background, premultiplied.
std::vector<uint32_t> picture(App& app) {
  // A new cache for each call, so the picture after an edit cannot reuse layer images drawn before
  // it.
  CompositorCache fresh;
  const auto image =
      compose_document(fresh, document_text(app), app.document, std::nullopt, std::nullopt);
  // ASSERT cannot be used in a function that returns a value, hence the check for null below and
  // the empty result.
  EXPECT_TRUE(image);
  return image ? std::vector<uint32_t>(image->pixels().begin(), image->pixels().end())
               : std::vector<uint32_t>{};
}

int largest_channel_difference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  EXPECT_EQ(a.size(), b.size());
  int worst = 0;
  // The size check above only reports, so the loop stops at the shorter picture. Bytes are cast to
  // int before subtracting, since 3 - 5 would wrap if unsigned.
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    for (int shift = 0; shift < 32; shift += 8) {
      const int d = std::abs(static_cast<int>((a[i] >> shift) & 0xff) -
                             static_cast<int>((b[i] >> shift) & 0xff));
      worst = std::max(worst, d);
    }
  }
  return worst;
}

// Merge keeps the elements as strokes of one layer; Picture keeps only pixels. One layer has a
// single opacity and blend mode and draws its pixels under its elements, so an element layer at 50
// %, Multiply or pixels above elements force Picture.
TEST(FlattenLayers, KeepsThePictureOfTheDocument) {
  LanguageReset reset;
  set_current_language(Language::En);
  enum Setup { Plain, Hidden, HalfOpacity, Multiply, PixelsAbove, ZCrossing, MaskedPixelsBelow };
  struct Case {
    const char* name;
    Setup setup;
    FlattenPath path;
  };
  const Case cases[] = {
      {"a plain two-layer drawing", Plain, FlattenPath::Merge},
      {"a hidden layer", Hidden, FlattenPath::Merge},
      {"an element layer at 50 %", HalfOpacity, FlattenPath::Picture},
      {"Multiply", Multiply, FlattenPath::Picture},
      {"pixels above elements", PixelsAbove, FlattenPath::Picture},
      {"z crossing layers", ZCrossing, FlattenPath::Merge},
      {"masked pixels under the elements", MaskedPixelsBelow, FlattenPath::Merge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    App app;
    app.document.size = {40, 30};
    set_layers(app, 2);
    Layer& low = app.document.layers[0];
    Layer& high = app.document.layers[1];
    // The lower layer's red square lies on top by z; the layers put it under.
    low.strokes.push_back(
        filled_rect(1, c.setup == ZCrossing ? 9.0 : 1.0, {2, 2}, {20, 20}, {220, 30, 30, 255}));
    high.strokes.push_back(filled_rect(2, 2.0, {10, 10}, {30, 25}, {30, 30, 220, 255}));
    // A green row at y = 1, clear of the squares that start at y = 2, so there are pixels to carry
    // over as well as elements.
    for (int x = 0; x < 40; ++x) low.raster.set_pixel(x, 1, pack_rgba(10, 200, 10, 255));
    // Above the highest z used here, 9, as it would be after drawing these strokes.
    app.document.next_z = 10.0;
    switch (c.setup) {
      case Hidden:
        high.visible = false;
        break;
      case HalfOpacity:
        high.opacity = 0.5f;
        break;
      case Multiply:
        high.blend = BlendMode::Multiply;
        break;
      case PixelsAbove:
        high.raster.set_pixel(15, 15, pack_rgba(250, 250, 0, 255));
        break;
      case MaskedPixelsBelow: {
        Layer pixels("masked", 3);
        pixels.raster = low.raster;
        pixels.opacity = 0.6f;
        pixels.mask = Raster();
        pixels.mask->set_pixel(5, 1, pack_rgba(0, 0, 0, 255));
        low.raster = Raster();
        // Inserting shifts the layers and may move them in memory, so low and high must not be
        // used from here on. That is why low's raster is emptied first.
        app.document.layers.insert(app.document.layers.begin(), std::move(pixels));
        break;
      }
      default:
        break;
    }
    EXPECT_EQ(flatten_path(app.document), c.path);
    const auto before_layers = app.document.layers;
    const uint64_t active_before = app.document.active_layer;
    const auto before = picture(app);
    flatten_layers(app);
    // The flattening can run as a long job, so it has to be finished before its result is read.
    finish_long_job(app);
    ASSERT_EQ(app.document.layers.size(), 1u);
    const Layer& flat = app.document.layers[0];
    EXPECT_EQ(flat.name, "Layer 1");
    EXPECT_EQ(flat.id, 1u);
    EXPECT_EQ(app.document.active_layer, 0u);
    EXPECT_EQ(app.status.message, "Layers flattened.");
    const size_t elements = flat.strokes.size();
    // Picture leaves no elements, a hidden layer's square is dropped, and otherwise both squares
    // stay.
    EXPECT_EQ(elements, c.path == FlattenPath::Picture ? 0u : c.setup == Hidden ? 1u : 2u);
    if (c.setup == ZCrossing) {
      // Red had z 9 and blue z 2, yet red lay beneath because its layer did. Within one layer z
      // decides, so the merge has to renumber them.
      EXPECT_LT(flat.strokes[0].z, flat.strokes[1].z);
      EXPECT_GE(app.document.next_z, 10.0);
    }
    // Pixels made opaque (merged) or held exactly (picture) round by at
    // most one step in each channel.
    EXPECT_LE(largest_channel_difference(before, picture(app)), 1);
    app.undo();
    EXPECT_EQ(app.document.layers, before_layers);
    EXPECT_EQ(app.document.active_layer, active_before);
  }
}

TEST(FlattenLayers, NothingForOneLayerAndNoLossOfUnreadablePixels) {
  App app;
  set_layers(app, 1);
  flatten_layers(app);
  finish_long_job(app);
  EXPECT_TRUE(app.history.undo_list.empty());
  EXPECT_FALSE(app.status.message);

  set_layers(app, 2);
  // Bytes that cannot be decoded would be lost in a flattened layer. The command must refuse with
  // an error naming the layer, and both layers stay.
  app.document.layers[0].undecoded_raster_png = "not a picture";
  flatten_layers(app);
  finish_long_job(app);
  EXPECT_EQ(app.document.layers.size(), 2u);
  EXPECT_TRUE(app.status.error);
  EXPECT_EQ(app.status.message, "Impossible d'aplatir : pixels illisibles dans « L1 »");
}

}  // namespace
}  // namespace morv
