// The layers panel's decisions, without widgets: list rows and the filter,
// name clicks, drop-to-reorder, rename, group show/hide, row labels,
// thumbnails against the compositor, and the element list's rows.
#include "app/commands/layers/layers_panel_ops.hpp"

#include <gtest/gtest.h>

#include <set>

#include "app/app.hpp"
#include "app/document_text.hpp"
#include "base/i18n.hpp"
#include "platform/gui/repaint.hpp"
#include "render/compositor.hpp"
#include "render/thumbnail_job.hpp"
#include "base/text_util.hpp"
#include "editing/shapes.hpp"

namespace morv {
namespace {

// Declared first in a test that switches the language: the destructor also runs on an early
// return, so English does not leak into a later test that expects French text.
struct LanguageReset {
  ~LanguageReset() { set_current_language(Language::Fr); }
};

struct Named {
  const char* name;
  // Defaults to no group, so a layer outside any group can be written as just {"c"}.
  std::optional<std::string> group = std::nullopt;
};

// Layers bottom first, ids 1, 2, 3, …
std::vector<Layer> layers_of(std::initializer_list<Named> named) {
  std::vector<Layer> layers;
  for (const Named& n : named) {
    // The size is read before the new layer is in, so the layer at index i gets id i + 1. The
    // tests lean on this when they name a layer by id: 2 is the layer at index 1.
    layers.emplace_back(n.name, layers.size() + 1);
    layers.back().group = n.group;
  }
  return layers;
}

// Turns the rows into plain text, headers in brackets, so that order and grouping are compared in
// one go. The index is read only for layer rows.
std::vector<std::string> row_texts(const Document& document, std::string_view filter) {
  std::vector<std::string> out;
  for (const LayerListRow& row : layer_list_rows(document, filter)) {
    out.push_back(row.kind == LayerListRow::Kind::GroupHeader ? "[" + row.group + "]"
                                                              : document.layers[row.index].name);
  }
  return out;
}

std::set<size_t> picked_indices(const App& app) {
  std::set<size_t> out;
  // picked_layers holds ids, while the tables below are written in indices. An id that no layer
  // has goes unseen here.
  for (size_t i = 0; i < app.document.layers.size(); ++i) {
    if (app.picked_layers.contains(app.document.layers[i].id)) out.insert(i);
  }
  return out;
}

Stroke stroke_at(uint64_t id, float x, float y) {
  Stroke s;
  s.id = id;
  s.color = {200, 30, 30, 255};
  // Thick and long, so that sampling the canvas down to a thumbnail of 32 pixels still hits ink.
  s.base_width = 40.0f;
  s.points = {{{x, y}, 40.0f}, {{x + 300.0f, y + 200.0f}, 40.0f}};
  return s;
}

// The rows run from the last layer to the first, and a header opens each unbroken run of a group.
// "Ciel" gets two headers because c, d and e separate f from a and b.
TEST(LayerListRows, TopmostFirstWithOneHeaderPerRunOfAGroup) {
  Document doc;
  doc.layers =
      layers_of({{"a", "Ciel"}, {"b", "Ciel"}, {"c"}, {"d", "Sol"}, {"e", "Sol"}, {"f", "Ciel"}});
  EXPECT_EQ(row_texts(doc, ""),
            (std::vector<std::string>{"[Ciel]", "f", "[Sol]", "e", "d", "c", "[Ciel]", "b", "a"}));
  const std::vector<LayerListRow> rows = layer_list_rows(doc, "");
  // Rows keep the layer's index in the document. Row 0 is a header, so row 1 is f, the last layer,
  // at index 5.
  EXPECT_EQ(rows[1].index, 5u);
  EXPECT_EQ(rows.back().index, 0u);
}

// Name and filter are both compared in lower case, accents included, so "sky" finds "Sky" and
// "SKYLINE", and "été" finds "ÉTÉ". With fewer than nine layers the filter does nothing.
TEST(LayerListRows, FilterAppliesFromNineLayersInUnicodeLowerCase) {
  Document doc;
  doc.layers = layers_of(
      {{"Ground", "Terre"}, {"Sky"}, {"SKYLINE"}, {"ÉTÉ"}, {"n4"}, {"n5"}, {"n6"}, {"n7"}, {"n8"}});
  struct Case {
    const char* filter;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      // The header of a group whose layers are all filtered out stays.
      {"sky", {"SKYLINE", "Sky", "[Terre]"}},
      {"été", {"ÉTÉ", "[Terre]"}},
      {"", {"n8", "n7", "n6", "n5", "n4", "ÉTÉ", "SKYLINE", "Sky", "[Terre]", "Ground"}},
      {"zzz", {"[Terre]"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    EXPECT_EQ(row_texts(doc, c.filter), c.rows);
  }
  doc.layers.pop_back();  // 8 layers: a stored filter is ignored
  // Eight layer rows plus the header of "Terre".
  EXPECT_EQ(row_texts(doc, "sky").size(), 9u);
}

// active_layer is an index that may point past the list, so readers go through this call and get
// null instead. The result points into the document's own list, so a change to that list can make
// it dangle.
TEST(ActiveLayer, NoneWithoutLayersOrOutsideTheList) {
  Document doc;
  EXPECT_EQ(active_layer_or_none(doc), nullptr);
  doc.layers = layers_of({{"a"}, {"b"}, {"c"}});
  doc.active_layer = 5;
  EXPECT_EQ(active_layer_or_none(doc), nullptr);
  doc.active_layer = 2;
  EXPECT_EQ(active_layer_or_none(doc), &doc.layers[2]);
}

TEST(LayerDrop, MovesAsOneUndoableEditKeepingTheActiveLayer) {
  App app;
  app.document.layers = layers_of({{"0"}, {"1"}, {"2"}, {"3"}});
  app.document.active_layer = 2;
  // The pair holds ids: the layer with id 1, at index 0, goes to the place of id 4, at index 3.
  // The three between slide down by one, and the active index goes from 2 to 1 with its layer.
  EXPECT_TRUE(reorder_layer_by_drop(app, {1, 4}));
  std::vector<std::string> names;
  for (const Layer& l : app.document.layers) names.push_back(l.name);
  EXPECT_EQ(names, (std::vector<std::string>{"1", "2", "3", "0"}));
  EXPECT_EQ(app.document.active_layer, 1u) << "still the layer named 2";
  ASSERT_EQ(app.history.undo_list.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<ReplaceLayers>(app.history.undo_list[0]));
  EXPECT_EQ(app.history.revision, 1u);

  app.history.undo(app.document);
  EXPECT_EQ(app.document.layers, layers_of({{"0"}, {"1"}, {"2"}, {"3"}}));
  EXPECT_EQ(app.document.active_layer, 2u);

  // On its own row, or naming a layer that is gone: nothing.
  const std::vector<Layer> before = app.document.layers;
  EXPECT_FALSE(reorder_layer_by_drop(app, {2, 2}));
  EXPECT_FALSE(reorder_layer_by_drop(app, {99, 2}));
  EXPECT_FALSE(reorder_layer_by_drop(app, {2, 99}));
  EXPECT_EQ(app.document.layers, before);
  EXPECT_EQ(app.history.undo_list.size(), 0u);
  // One for the drop and one for the undo, which raises the revision as well. The three refused
  // drops added nothing.
  EXPECT_EQ(app.history.revision, 2u);
}

// In the names, i is the place left, j the place reached and a the active index. When a is i it
// becomes j; when i < a <= j it drops by one; when j <= a < i it rises by one; otherwise it stays.
// Moving 0 to 3 turns 2 into 1, and moving 3 to 0 turns 1 into 2.
TEST(LayerDrop, ActiveIndexRule) {
  struct Case {
    const char* name;
    uint64_t active;
    size_t from, to;
    uint64_t want;
  };
  const Case cases[] = {
      {"the active layer moves", 2, 2, 0, 0},
      {"i < a <= j", 2, 0, 3, 1},
      {"i < a = j", 3, 0, 3, 2},
      {"j <= a < i", 1, 3, 0, 2},
      {"j = a < i", 1, 3, 1, 2},
      {"both below", 3, 0, 2, 3},
      {"both above", 0, 2, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(active_index_after_move(c.active, c.from, c.to), c.want);
  }
}

// The steps run on one app, so each starts from the picks and the anchor left by the one before.
// Shift picks from the anchor to the click and leaves the anchor where it was, while plain and
// command clicks move it. With the anchor at 4, a shift click on 0 picks 0 to 4.
TEST(NameClick, ShiftRangesCtrlTogglesPlainReplaces) {
  App app;
  app.document.layers = layers_of({{"0"}, {"1"}, {"2"}, {"3"}, {"4"}});
  struct Step {
    size_t index;
    ClickModifiers mods;
    std::set<size_t> picked;
    std::optional<size_t> anchor;
  };
  const Step steps[] = {
      {2, {.shift = true}, {2}, std::nullopt},  // no anchor: only that layer
      {1, {}, {1}, 1},
      {3, {.shift = true}, {1, 2, 3}, 1},
      {2, {.command = true}, {1, 3}, 2},
      {4, {.command = true}, {1, 3, 4}, 4},
      {0, {.shift = true}, {0, 1, 2, 3, 4}, 4},
      {0, {}, {0}, 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.index);
    apply_name_click(app, {s.index, app.document.layers[s.index].id}, s.mods);
    EXPECT_EQ(picked_indices(app), s.picked);
    EXPECT_EQ(app.layer_list_anchor, s.anchor);
    // The clicked layer becomes active even when the click has just taken it out of the picks, as
    // in the fourth step.
    EXPECT_EQ(app.document.active_layer, s.index);
  }
  // A click naming a layer no longer at that index, or past the list.
  apply_name_click(app, {3, app.document.layers[1].id}, {});
  apply_name_click(app, {7, 7}, {});
  EXPECT_EQ(picked_indices(app), std::set<size_t>{0});
  EXPECT_EQ(app.document.active_layer, 0u);
  // Picking and changing the active layer are no edits of the document, so neither a step nor a
  // new revision is expected.
  EXPECT_TRUE(app.history.undo_list.empty());
  EXPECT_EQ(app.history.revision, 0u);
}

TEST(LayerRename, CommitsTheTrimmedTextAsOneStep) {
  App app;
  app.document.layers = layers_of({{"Fond"}, {"Haut"}});
  struct Case {
    const char* typed;
    const char* name;
  };
  // The rows work on the same layer, so the last two expect the name the second one left there.
  const Case cases[] = {
      {"  Nuit  ", "Nuit"},
      {"\u00A0Aube\u3000", "Aube"},  // Unicode white space
      {"   ", "Aube"},               // only spaces: the old name stays
      {"", "Aube"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // The rename names its layer by id: 2 is "Haut" at index 1. The text given at the start is
    // replaced by the typed one below.
    start_layer_rename(app, {2, "old"});
    app.layer_rename.text = c.typed;
    commit_layer_rename(app);
    EXPECT_EQ(app.document.layers[1].name, c.name);
    // The edit ends whether or not the name changed. Text left behind would keep the rename open.
    EXPECT_FALSE(app.layer_rename.text.has_value());
  }
  // A start replaces an earlier edit; a commit for a layer that is gone
  // changes nothing.
  start_layer_rename(app, {1, "un"});
  // Id 9 belongs to no layer, and the edit of layer 1 it replaces must not be committed either, so
  // "Fond" keeps its name.
  start_layer_rename(app, {9, "neuf"});
  commit_layer_rename(app);
  EXPECT_EQ(app.document.layers, layers_of({{"Fond"}, {"Aube"}}));
  commit_layer_rename(app);  // nothing in progress
  // One step per name that changed: "Nuit", then "Aube".
  ASSERT_EQ(app.history.undo_list.size(), 2u);
  EXPECT_EQ(app.history.revision, 2u);
  app.undo();
  EXPECT_EQ(app.document.layers[1].name, "Nuit");
}

// One visible member is enough to hide the whole group, and only a group hidden throughout is
// shown. The second toggle therefore also shows a, which was hidden at first: the earlier mix is
// not remembered. c is outside the group and keeps its own state.
TEST(GroupVisibility, HidesAllWhenOneIsVisibleElseShowsAll) {
  App app;
  app.document.layers = layers_of({{"a", "G"}, {"b", "G"}, {"c"}, {"d", "G"}});
  app.document.layers[0].visible = false;
  app.document.layers[1].visible = true;
  app.document.layers[2].visible = false;
  app.document.layers[3].visible = false;
  const auto visibility = [&] {
    std::vector<bool> v;
    for (const Layer& l : app.document.layers) v.push_back(l.visible);
    return v;
  };
  toggle_group_visibility(app, "G");
  EXPECT_EQ(visibility(), (std::vector<bool>{false, false, false, false}));
  EXPECT_EQ(app.history.revision, 1u);
  toggle_group_visibility(app, "G");
  EXPECT_EQ(visibility(), (std::vector<bool>{true, true, false, true}));
  EXPECT_EQ(app.history.revision, 2u);
  // A group without members must record nothing.
  toggle_group_visibility(app, "nobody");
  EXPECT_EQ(app.history.revision, 2u);
  ASSERT_EQ(app.history.undo_list.size(), 2u) << "one step per toggle, every member in it";
  app.undo();
  EXPECT_EQ(visibility(), (std::vector<bool>{false, false, false, false}));
}

TEST(LayerRowLabel, ClipCountAndOpacitySuffix) {
  LanguageReset reset;
  struct Case {
    Language language;
    bool clip;
    bool adjustment;
    float opacity;
    std::string want;
  };
  // An adjustment layer shows its kind in place of the count. An opacity of 0.999 passes for full
  // and gets no suffix, while 0.998 gets one and rounds to "100%".
  const Case cases[] = {
      {Language::Fr, true, false, 0.4f, "[clip] Ombre (2) · 40%"},
      {Language::Fr, false, true, 1.0f, "Ombre (réglage)"},
      {Language::En, false, true, 1.0f, "Ombre (adjustment)"},
      {Language::Fr, false, false, 0.999f, "Ombre (2)"},
      {Language::Fr, false, false, 1.0f, "Ombre (2)"},
      {Language::Fr, false, false, 0.5f, "Ombre (2) · 50%"},
      {Language::Fr, false, false, 0.998f, "Ombre (2) · 100%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    set_current_language(c.language);
    Layer layer("Ombre", 1);
    // Only strokes count: 2 strokes, 4 texts and 1 image read (2).
    layer.strokes.resize(2);
    layer.texts.resize(4);
    layer.images.resize(1);
    layer.clip = c.clip;
    layer.opacity = c.opacity;
    if (c.adjustment) layer.adjustment = Adjustment{Adjustment::Levels{}};
    EXPECT_EQ(layer_row_label(layer), c.want);
  }
}

// One unit a character: the name gives way in its middle, the clip mark, the
// count and the opacity stay whole while eight characters of the name or
// more still show; below that the name shows alone.
TEST(LayersPanelOps, FittedRowLabelShortensTheNameOnly) {
  struct Case {
    const char* name;
    bool clip;
    float opacity;
    float max;
    const char* want;
  };
  // "Arrière-plan" has 12 characters and " (0)" has 4, so 16 just fits. At 15 the name gets 11:
  // five, the ellipsis, five. In the third case the suffix takes 10 of 20, and the even share of
  // 10 splits as 4, ellipsis, 5, the tail getting the extra one. In the fifth only 2 of 12 would
  // be left for the name, so the suffix goes.
  const Case cases[] = {
      {"Arrière-plan", false, 1.0f, 16, "Arrière-plan (0)"},
      {"Arrière-plan", false, 1.0f, 15, "Arri\u00e8\u2026-plan (0)"},
      {"Calque du ciel nocturne", false, 0.5f, 20, "Calq\u2026turne (0) · 50%"},
      {"Calque du ciel nocturne", true, 1.0f, 20, "[clip] Calq\u2026urne (0)"},
      {"Calque du ciel", false, 0.5f, 12, "Calqu\u2026u ciel"},
      {"Calque", false, 1.0f, 3, "C\u2026e"},
  };
  set_current_language(Language::Fr);
  // Counts characters, not bytes: "è" and the ellipsis take several bytes in UTF-8 but one unit
  // here.
  const auto width = [](std::string_view text) { return static_cast<float>(count_scalars(text)); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    Layer layer(c.name, 1);
    layer.clip = c.clip;
    layer.opacity = c.opacity;
    EXPECT_EQ(fitted_layer_row_label(layer, c.max, width), c.want);
  }
}

// The longer side is brought down to 32 and the other follows, but never under 1: for 1 × 5000 the
// width would be 0.0064 and is held at 1. Sides of 32 or less stay as they are, and a zero side
// gives 0 × 0.
TEST(Thumbnail, SizesNeverEnlarged) {
  struct Case {
    uint32_t w, h;
    uint32_t tw, th;
  };
  const Case cases[] = {{2000, 1000, 32, 16}, {20, 10, 20, 10}, {1, 5000, 1, 32},
                        {33, 33, 32, 32},     {32, 1, 32, 1},   {0, 10, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    const ThumbnailSize s = thumbnail_size(c.w, c.h);
    EXPECT_EQ(s.width, c.tw);
    EXPECT_EQ(s.height, c.th);
  }
}

TEST(Thumbnail, NearestSamplesWithBytesUnchanged) {
  const auto image_of = [](uint32_t w, uint32_t h) {
    PremulImage image(w, h);
    // The factor is odd, so no two pixels of an image get the same word, and the four bytes of
    // pixel 0 are 1, 2, 3, 4. A wrong sample or a swapped channel therefore shows.
    for (uint32_t i = 0; i < image.pixels.size(); ++i)
      image.pixels[i] = i * 0x01010101u + 0x04030201u;
    return image;
  };
  const auto pixel = [](const ThumbnailPixels& t, uint32_t x, uint32_t y) {
    const size_t at = (size_t{y} * t.width + x) * 4;
    return std::array<uint8_t, 4>{t.rgba[at], t.rgba[at + 1], t.rgba[at + 2], t.rgba[at + 3]};
  };
  // Takes the word apart from the low byte up, the order in which the thumbnail must store R, G, B
  // and A.
  const auto bytes = [](uint32_t word) {
    return std::array<uint8_t, 4>{uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16),
                                  uint8_t(word >> 24)};
  };
  // 20 × 10: every pixel as it is, R first.
  const PremulImage same = image_of(20, 10);
  const ThumbnailPixels whole = build_layer_thumbnail(same);
  ASSERT_EQ(whole.rgba.size(), 20u * 10u * 4u);
  for (uint32_t i = 0; i < 200; ++i) EXPECT_EQ(pixel(whole, i % 20, i / 20), bytes(same.pixels[i]));
  // 64 × 2 halves: x takes 2x.
  const PremulImage wide = image_of(64, 2);
  const ThumbnailPixels half = build_layer_thumbnail(wide);
  ASSERT_EQ(half.width, 32u);
  EXPECT_EQ(pixel(half, 5, 0), bytes(wide.pixels[10]));
  EXPECT_EQ(pixel(half, 31, 0), bytes(wide.pixels[62]));
  // 1 × 5000: s = 0.0064, y takes ⌊156.25 y⌋.
  const PremulImage tall = image_of(1, 5000);
  const ThumbnailPixels column = build_layer_thumbnail(tall);
  ASSERT_EQ(column.height, 32u);
  EXPECT_EQ(pixel(column, 0, 1), bytes(tall.pixels[156]));
  // 31 × 156.25 is 4843.75, cut down to 4843; rounding to nearest would sample 4844.
  EXPECT_EQ(pixel(column, 0, 31), bytes(tall.pixels[4843]));
}

// A plain document: the canvas never composes, so the panel has its layers
// drawn by the background job once no button is held, and shows each
// picture from the frame after the job's end.
TEST(LayerThumbnails, PlainDocumentShowsTheNewPictureOnceTheButtonIsUp) {
  App app;
  // Keeps a record of uploads and releases by name, so the test can tell a reused picture from a
  // new one.
  auto store = std::make_shared<FakeTextureStore>();
  app.textures = store;
  Layer& layer = app.document.layers[0];
  const std::string name = layer_thumbnail_name(layer.id);
  EXPECT_EQ(name, "layer_thumb_1");

  // A layer with nothing to draw needs no job: its transparent picture at once.
  auto shown = update_layer_thumbnails(app, false);
  EXPECT_TRUE(shown.contains(1));
  EXPECT_FALSE(app.thumbnail_job.job->busy());
  shown = update_layer_thumbnails(app, false);
  ASSERT_TRUE(shown.contains(1));
  // Further frames with nothing changed, to show that the stored fingerprint prevents a second
  // upload.
  for (int frame = 0; frame < 5; ++frame) update_layer_thumbnails(app, false);
  EXPECT_EQ(store->upload_count(name), 1u) << "an unchanged fingerprint uploads once";
  const FakeTextureStore::Upload* first = store->last_upload(name);
  EXPECT_EQ(first->width, 32u);
  EXPECT_EQ(first->height, 20u);
  EXPECT_EQ(first->alpha, SourceAlpha::Premultiplied);
  EXPECT_EQ(first->filtering, TextureFiltering::Linear);
  const auto inked_pixels = [](const FakeTextureStore::Upload* u) {
    size_t n = 0;
    // Alpha is the last of each four bytes, hence the start at 3. A pixel counts as inked as soon
    // as its alpha is not zero.
    for (size_t i = 3; i < u->premultiplied.size(); i += 4) n += u->premultiplied[i] != 0;
    return n;
  };
  EXPECT_EQ(inked_pixels(first), 0u);

  // A stroke while the button is held: the old picture is gone, no new one.
  layer.strokes.push_back(stroke_at(7, 100.0f, 100.0f));
  // The second argument says that a button is held. The old texture must go at once, since it no
  // longer matches the layer, but no job may start during the stroke.
  shown = update_layer_thumbnails(app, true);
  EXPECT_FALSE(shown.contains(1));
  EXPECT_EQ(store->releases, std::vector<std::string>{name});
  EXPECT_EQ(store->upload_count(name), 1u);

  // A change while the job draws the older state: that picture is dropped.
  shown = update_layer_thumbnails(app, false);
  layer.strokes.push_back(stroke_at(8, 10.0f, 10.0f));
  // Waiting makes the order certain: the picture without stroke 8 is ready before the next update,
  // which must reject it as outdated and start a job for the present state.
  app.thumbnail_job.job->wait();
  shown = update_layer_thumbnails(app, false);
  EXPECT_FALSE(shown.contains(1));
  EXPECT_EQ(store->upload_count(name), 1u);
  app.thumbnail_job.job->wait();
  shown = update_layer_thumbnails(app, false);
  ASSERT_TRUE(shown.contains(1));
  // The first upload was the transparent picture and the second is this one, so the outdated
  // picture never reached the store.
  EXPECT_EQ(store->upload_count(name), 2u);
  EXPECT_GT(inked_pixels(store->last_upload(name)), 0u);
  EXPECT_EQ(shown.at(1).handle, store->find(name)->handle);
}

TEST(LayerThumbnails, OutdatedPictureNeverShownWhileTheCanvasComposes) {
  App app;
  auto store = std::make_shared<FakeTextureStore>();
  app.textures = store;
  app.document.layers.emplace_back("Réglage", 2);
  app.document.layers[1].adjustment = Adjustment{Adjustment::Levels{}};
  Layer& pixels = app.document.layers[0];
  pixels.raster.set_pixel(0, 0, pack_rgba(255, 0, 0, 255));  // not plain
  // Plays the canvas's pass: it fills the app's own compositor cache, from which the panel takes
  // its pictures when the document is not plain.
  const auto canvas_composes = [&] {
    compose_document(app.compositor_cache, document_text(app), app.document, std::nullopt,
                     std::nullopt);
  };
  canvas_composes();
  auto shown = update_layer_thumbnails(app, false);
  ASSERT_TRUE(shown.contains(1));
  EXPECT_FALSE(shown.contains(2)) << "adjustment layers have no compositor image";

  // Changed after the composite: no thumbnail until the canvas composes again,
  // and the panel leaves that to the canvas.
  pixels.raster.set_pixel(0, 0, pack_rgba(0, 0, 255, 255));
  // Counts the layers drawn into the cache. If it is the same after the update, the panel has not
  // drawn the layer itself.
  const uint64_t renders = app.compositor_cache.layer_renders;
  shown = update_layer_thumbnails(app, false);
  EXPECT_FALSE(shown.contains(1));
  EXPECT_EQ(store->releases, std::vector<std::string>{"layer_thumb_1"});
  EXPECT_EQ(app.compositor_cache.layer_renders, renders);
  canvas_composes();
  shown = update_layer_thumbnails(app, false);
  ASSERT_TRUE(shown.contains(1));
  // Byte 2 is the blue of the first pixel. The thumbnail's corner samples the canvas pixel (0, 0),
  // the one that was changed.
  EXPECT_EQ(store->last_upload("layer_thumb_1")->premultiplied[2], 255) << "blue now";
}

TEST(LayerThumbnails, WaitingOnTheCanvasAsksForOneRepaintPerChange) {
  App app;
  app.textures = std::make_shared<FakeTextureStore>();
  app.document.layers[0].raster.set_pixel(3, 3, pack_rgba(1, 2, 3, 255));
  // Clears requests made earlier, so the next reading shows only what the update asked for. Zero
  // or less means that a repaint is due now.
  clear_due_repaints();
  update_layer_thumbnails(app, false);
  EXPECT_LE(seconds_until_repaint(), 0.0);
  clear_due_repaints();
  for (int frame = 0; frame < 3; ++frame) update_layer_thumbnails(app, false);
  EXPECT_GT(seconds_until_repaint(), 0.0) << "not every frame";
  // A second pixel changes the layer again, so one more request is due, although the canvas still
  // has not composed.
  app.document.layers[0].raster.set_pixel(4, 4, pack_rgba(1, 2, 3, 255));
  update_layer_thumbnails(app, false);
  EXPECT_LE(seconds_until_repaint(), 0.0);
  // The repaint requests live outside the app, so a due one would be carried into the next test.
  clear_due_repaints();
}

// With nowhere to put a picture, the panel must not draw the layers either, so the compositor
// cache stays empty.
TEST(LayerThumbnails, NoneWithoutATextureStore) {
  App app;
  EXPECT_TRUE(update_layer_thumbnails(app, false).empty());
  EXPECT_TRUE(app.compositor_cache.layer_images.empty());
}

// Texts come first, then images, then strokes, each kind from the last to the first. Row 0 is thus
// text 11 and row 5 stroke 30, and a row past the end gives nothing.
TEST(ElementList, RowOrderAndClicks) {
  App app;
  Layer& layer = app.document.layers[0];
  layer.texts = {TextItem{.id = 10}, TextItem{.id = 11}};
  layer.images = {ImageItem{.id = 20}};
  layer.strokes = {Stroke{.id = 30}, Stroke{.id = 31}, Stroke{.id = 32}};
  std::vector<uint64_t> ids;
  for (size_t r = 0; r < element_row_count(layer); ++r) ids.push_back(element_row(layer, r)->id);
  EXPECT_EQ(ids, (std::vector<uint64_t>{11, 10, 20, 32, 31, 30}));
  EXPECT_EQ(element_row(layer, 1), (ElementRow{ElementKind::Text, 0, 10}));
  EXPECT_EQ(element_row(layer, 2), (ElementRow{ElementKind::Image, 0, 20}));
  EXPECT_EQ(element_row(layer, 5), (ElementRow{ElementKind::Stroke, 0, 30}));
  EXPECT_FALSE(element_row(layer, 6));

  const auto selected = [&] {
    return std::set<uint64_t>(app.selection.begin(), app.selection.end());
  };
  struct Step {
    size_t row;
    ClickModifiers mods;
    std::set<uint64_t> selection;
    std::optional<size_t> anchor;
  };
  // As with layer names, the steps build on each other and ranges run over rows, not ids. From
  // anchor 1 a shift click on row 4 takes rows 1 to 4, which are 10, 20, 32 and 31. The command
  // clicks then add 11 and take out 20.
  const Step steps[] = {
      {3, {.shift = true}, {32}, std::nullopt},    {1, {}, {10}, 1},
      {4, {.shift = true}, {10, 20, 32, 31}, 1},   {0, {.command = true}, {10, 11, 20, 32, 31}, 0},
      {2, {.command = true}, {10, 11, 32, 31}, 2}, {5, {}, {30}, 5},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.row);
    // Set again before each click, so that finding Select afterwards shows that this click changed
    // the tool.
    app.tool = Tool::Brush;
    apply_element_click(app, s.row, ids[s.row], s.mods);
    EXPECT_EQ(selected(), s.selection);
    EXPECT_EQ(app.element_list_anchor, s.anchor);
    EXPECT_EQ(app.tool, Tool::Select);
  }
  // A row that no longer shows that element, or no active layer: ignored.
  app.tool = Tool::Brush;
  // Row 2 shows image 20, so a click that names 99 is outdated. The one after it names the right
  // element, but active_layer 4 lies past the only layer.
  apply_element_click(app, 2, 99, {});
  app.document.active_layer = 4;
  apply_element_click(app, 0, 11, {});
  EXPECT_EQ(selected(), std::set<uint64_t>{30});
  EXPECT_EQ(app.tool, Tool::Brush);
}

TEST(ElementList, RowLabels) {
  LanguageReset reset;
  const auto image = [](float w, float h) {
    ImageItem item;
    item.size = {w, h};
    // The pixels are always 800 × 600, and only the size on the canvas differs between cases. The
    // label compares the two and warns when the image is enlarged.
    item.pixels = std::make_shared<const PixelBuffer>(
        PixelBuffer{800, 600, std::vector<uint8_t>(size_t{800} * 600 * 4), 1});
    return item;
  };
  std::string nineteen, eighteen;
  // "é" takes two bytes in UTF-8, so these strings tell a limit of 18 characters from one of 18
  // bytes.
  for (int i = 0; i < 18; ++i) eighteen += "é";
  nineteen = eighteen + "é";
  Stroke star = build_shape_stroke(ShapeKind::Star, {0, 0}, {40, 40}, {0, 0, 0, 255}, 2, true, 5);
  Stroke line;
  line.points.resize(42);
  struct Case {
    const char* name;
    Layer layer;
    const char* fr;
    const char* en;
  };
  const auto with_text = [](std::string text) {
    Layer l;
    l.texts.push_back(TextItem{.text = std::move(text)});
    return l;
  };
  const auto with_image = [&](float w, float h) {
    Layer l;
    l.images.push_back(image(w, h));
    return l;
  };
  const auto with_stroke = [](Stroke s) {
    Layer l;
    l.strokes.push_back(std::move(s));
    return l;
  };
  const std::string star_count = std::to_string(star.points.size());
  // Named strings, not temporaries: Case keeps only pointers to their characters, so they have to
  // live as long as the table.
  const std::string forme = "forme (" + star_count + " pts)";
  const std::string shape = "shape (" + star_count + " pts)";
  const std::string cut = eighteen + "…";
  // 17 × 2 bytes keep 17 characters, and the stray byte makes the eighteenth, so the text just
  // fits and is not cut.
  const std::string seventeen_and_invalid = eighteen.substr(0, 17 * 2) + "\xff";
  // Outer white space is trimmed before counting, so 18 characters between a space and a newline
  // stay whole, while white space further in counts. Sizes are rounded before the comparison:
  // 799.6 reads as 800 and gives no warning.
  const Case cases[] = {
      {"blank text", with_text("   "), "(vide)", "(empty)"},
      {"18 characters", with_text(" " + eighteen + "\n"), eighteen.c_str(), eighteen.c_str()},
      {"19 characters", with_text(nineteen), cut.c_str(), cut.c_str()},
      {"white space inside after 18", with_text(eighteen + " \t x"), cut.c_str(), cut.c_str()},
      {"an invalid byte counts one", with_text(seventeen_and_invalid),
       seventeen_and_invalid.c_str(), seventeen_and_invalid.c_str()},
      {"millions of characters", with_text(eighteen + std::string(20'000'000, 'x')), cut.c_str(),
       cut.c_str()},
      {"enlarged image", with_image(1600, 1200), "Image ⚠ 1600×1200 > 800×600",
       "Image ⚠ 1600×1200 > 800×600"},
      {"reduced image", with_image(400, 300), "Image · 800×600", "Image · 800×600"},
      {"image rounded to its size", with_image(799.6f, 600), "Image · 800×600",
       "Image · 800×600"},
      {"filled star", with_stroke(star), forme.c_str(), shape.c_str()},
      {"42 points", with_stroke(line), "trait (42 pts)", "stroke (42 pts)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (Language language : {Language::Fr, Language::En}) {
      set_current_language(language);
      EXPECT_EQ(element_row_label(c.layer, *element_row(c.layer, 0)),
                language == Language::Fr ? c.fr : c.en);
    }
  }
}

// A deleted layer's thumbnail is released with its texture; undo makes a
// new one.
TEST(LayerThumbnails, ReleasedWithTheirLayer) {
  App app;
  auto store = std::make_shared<FakeTextureStore>();
  app.textures = store;
  app.document.layers.emplace_back("Haut", 2);
  app.document.next_layer_id = 3;
  // Pixels on both layers make the document one that the canvas composes, so the pictures come
  // from its cache and no job is involved.
  for (Layer& l : app.document.layers) l.raster.set_pixel(0, 0, pack_rgba(255, 0, 0, 255));
  const auto compose = [&] {
    compose_document(app.compositor_cache, document_text(app), app.document, std::nullopt,
                     std::nullopt);
  };
  compose();
  ASSERT_TRUE(update_layer_thumbnails(app, false).contains(2));
  // Removes the layer as well as recording the step. The edit holds its index and a copy, from
  // which undo puts it back.
  app.history.push_edit(app.document, DeleteLayer{1, app.document.layers[1]});
  // Index 1 is past the end once the top layer is gone.
  app.document.active_layer = 0;
  compose();
  update_layer_thumbnails(app, false);
  EXPECT_EQ(store->releases, std::vector<std::string>{"layer_thumb_2"});
  EXPECT_FALSE(app.layer_thumbnails.contains(2));
  EXPECT_FALSE(store->find("layer_thumb_2"));

  app.undo();
  compose();
  EXPECT_TRUE(update_layer_thumbnails(app, false).contains(2));
  // The first texture was released with the layer, so the restored one needs a second upload even
  // though its pixels are the same.
  EXPECT_EQ(store->upload_count("layer_thumb_2"), 2u);
}

}  // namespace
}  // namespace morv
