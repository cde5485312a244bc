// Style presets saved from the selected stroke, applied to the selection and
// deleted, on plain App values with a private settings folder.
#include "app/commands/elements/style_preset_actions.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app.hpp"
#include "base/i18n.hpp"
#include "prefs/settings_store.hpp"
#include "support/temp_folder.hpp"
#include "support/written_settings.hpp"

namespace morv {
namespace {

using testing::TempFolder;

Gradient linear() {
  return {GradientKind::Linear, {1, 2}, {30, 40}, {{0.0f, {255, 0, 0, 255}}, {1.0f, {0, 0, 255, 255}}}};
}

// All points sit at the origin because only their widths matter here. The base width is given
// apart from them, since applying a preset scales the point widths in proportion to it.
Stroke stroke(uint64_t id, float base_width, std::vector<float> point_widths) {
  Stroke s;
  s.id = id;
  s.base_width = base_width;
  s.color = {1, 2, 3, 255};
  for (float w : point_widths) s.points.push_back({{0, 0}, w});
  return s;
}

// The layer holds one element for each outcome: stroke 1 is plain with two different widths,
// stroke 2 is filled with a gradient, 3 is a text and 4 an image. Tests pick among them by id.
class StylePresetActionsTest : public ::testing::Test {
 protected:
  StylePresetActionsTest() : env(home.home_env()) {
    // The App keeps a pointer to the fixture's environment, so settings are written under the
    // temporary folder.
    app.env = &env;
    Layer& layer = app.document.layers[0];
    layer.strokes.push_back(stroke(1, 4.0f, {4.0f, 8.0f}));
    Stroke filled = stroke(2, 3.0f, {3.0f});
    filled.fill = true;
    filled.color = {10, 20, 30, 200};
    filled.gradient = linear();
    layer.strokes.push_back(filled);
    TextItem text;
    text.id = 3;
    layer.texts.push_back(text);
    ImageItem image;
    image.id = 4;
    layer.images.push_back(image);
  }
  // The tests switch to English, and the language is not part of the App, so it is put back for
  // whatever runs next.
  ~StylePresetActionsTest() override { set_current_language(Language::Fr); }

  Layer& layer() { return app.document.layers[0]; }
  void select(std::initializer_list<uint64_t> ids) {
    app.selection.clear();
    for (uint64_t id : ids) app.selection.insert(id);
  }

  // The order of these members matters: the environment is built from the folder, and the App
  // points at the environment. Destruction runs in reverse, so the App goes before what it points
  // to.
  TempFolder home;
  FakeEnv env;
  App app;
};

TEST_F(StylePresetActionsTest, SaveTakesTheSelectedStrokesStyleOrSaysWhyNot) {
  struct Case {
    const char* name;
    const char* typed;
    std::vector<uint64_t> selected;
    const char* status;
    bool saved;
  };
  const Case cases[] = {
      {"blank name", "   ", {2}, "Give the preset a name.", false},
      {"nothing selected", "Web", {}, "Select an element first.", false},
      {"a text item", "Web", {3}, "This element has no savable style.", false},
      {"an image item", "Web", {4}, "This element has no savable style.", false},
      {"a stroke", "  Web  ", {2}, "Style preset saved.", true},
  };
  set_current_language(Language::En);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Rebuilt for each case. The existing "Web" differs from stroke 2 in every style value, so an
    // overwrite cannot be mistaken for the old entry.
    app.style_presets = {{"Web", {9, 9, 9, 9}, 1.0f, false, std::nullopt}, {"Other"}};
    app.selection.clear();
    for (uint64_t id : c.selected) app.selection.insert(id);
    app.style_preset_name_input = c.typed;
    save_style_preset(app);
    EXPECT_EQ(app.status.message, c.status);
    EXPECT_FALSE(app.status.error);
    // The typed name is used up by a refused save as well, not just by a successful one.
    EXPECT_TRUE(app.style_preset_name_input.empty());
    if (!c.saved) {
      EXPECT_EQ(app.style_presets.size(), 2u);
      EXPECT_EQ(app.style_presets[0].name, "Web");
      // The App holds two presets but the stored settings hold none, so a refused save writes
      // nothing. This relies on the saving case coming last in the table.
      EXPECT_TRUE(testing::written_settings(app).style_presets.empty());
      continue;
    }
    // The spaces around "  Web  " are trimmed, which is why it matches and replaces the old entry.
    // The new one takes its colour, width 3, fill and gradient from stroke 2.
    const std::vector<StylePreset> expected{
        {"Other"}, {"Web", {10, 20, 30, 200}, 3.0f, true, linear()}};
    EXPECT_EQ(app.style_presets, expected) << "replaced and moved to the end";
    EXPECT_EQ(testing::written_settings(app).style_presets, expected);
  }
}

TEST_F(StylePresetActionsTest, ApplyRestylesSelectedStrokesAndTextsAsOneStep) {
  const StylePreset web{"Web", {10, 20, 30, 200}, 6.0f, true, linear()};
  set_current_language(Language::En);

  app.set_status("before");
  // An image cannot take a style, so a selection of images alone changes nothing and leaves the
  // old message. An empty selection, tried next, does get a hint.
  select({4});
  const uint64_t revision = app.history.revision;
  apply_style_preset(app, web);
  EXPECT_EQ(app.status.message, "before") << "only an image: nothing to report";
  EXPECT_EQ(app.history.revision, revision);

  select({});
  apply_style_preset(app, web);
  EXPECT_EQ(app.status.message, "Select at least one element.");

  select({1, 3, 4});
  // A mesh built before the restyle would not match the new widths, so the cached entry has to be
  // gone afterwards.
  app.stroke_mesh_cache[1] = StrokeMesh{};
  apply_style_preset(app, web);
  EXPECT_EQ(app.status.message, "Preset applied to 2 element(s).");
  EXPECT_FALSE(app.status.error);
  // The stroke and the text change under one revision and one undo step; the selected image is
  // left out of the reported count of 2.
  EXPECT_EQ(app.history.revision, revision + 1);
  EXPECT_TRUE(app.stroke_mesh_cache.empty());
  EXPECT_EQ(app.history.undo_list.size(), 1u);
  const Stroke& s = layer().strokes[0];
  EXPECT_EQ(s.color, web.color);
  EXPECT_TRUE(s.fill);
  EXPECT_EQ(s.gradient, linear()) << "same end points and stops";
  EXPECT_EQ(s.base_width, 6.0f);
  EXPECT_EQ(s.points[0].width, 6.0f);
  // The point widths keep their proportions: the base goes from 4 to 6, a factor of 1.5, so 4
  // becomes 6 and 8 becomes 12.
  EXPECT_EQ(s.points[1].width, 12.0f);
  EXPECT_EQ(layer().texts[0].color, web.color);
  EXPECT_EQ(layer().strokes[1].color, (Rgba{10, 20, 30, 200})) << "unselected stroke untouched";

  // Width 0 keeps every width; a preset without gradient removes the stroke's.
  select({2});
  apply_style_preset(app, {"Plain", {5, 5, 5, 255}, 0.0f, false, std::nullopt});
  const Stroke& filled = layer().strokes[1];
  EXPECT_EQ(filled.base_width, 3.0f);
  EXPECT_EQ(filled.points[0].width, 3.0f);
  EXPECT_FALSE(filled.fill);
  EXPECT_FALSE(filled.gradient);
  EXPECT_EQ(filled.color, (Rgba{5, 5, 5, 255}));
}

TEST_F(StylePresetActionsTest, DeleteRemovesEveryPresetOfThatNameAndRewritesTheSettings) {
  // Names are compared with case, so "web" stays while both "Web" entries go, not just the first.
  app.style_presets = {{"Web"}, {"web"}, {"Web"}};
  app.set_status("before");
  delete_style_presets_named(app, "Web");
  const std::vector<StylePreset> expected{{"web"}};
  EXPECT_EQ(app.style_presets, expected);
  EXPECT_EQ(testing::written_settings(app).style_presets, expected);
  // Deleting reports nothing, so the earlier message is still there.
  EXPECT_EQ(app.status.message, "before");
}

}  // namespace
}  // namespace morv
