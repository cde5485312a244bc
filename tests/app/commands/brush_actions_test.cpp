// Brush presets saved, imported and deleted, and the Pixel brush's stamp
// made from an image, on plain App values with a private settings folder.
#include "app/commands/brush_actions.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app.hpp"
#include "base/i18n.hpp"
#include "io/codecs/png_codec.hpp"
#include "platform/os/file_dialogs.hpp"
#include "platform/os/file_io.hpp"
#include "prefs/settings_store.hpp"
#include "support/image_tools.hpp"
#include "support/temp_folder.hpp"
#include "support/written_settings.hpp"

namespace morv {
namespace {

using testing::TempFolder;

// The values follow the order name, width, hardness, stabilization, pressure strength.
const BrushPreset kInk{"Ink", 3.0f, 0.5f, 0.25f, 0.75f};

class BrushActionsTest : public ::testing::Test {
 protected:
  BrushActionsTest() : env(home.home_env()) { app.env = &env; }
  // The language is shared by the whole process. Several tests switch to English, and the next one
  // expects French messages from its start.
  ~BrushActionsTest() override { set_current_language(Language::Fr); }

  std::vector<BrushPreset> stored() { return testing::written_settings(app).brush_presets; }
  std::string write(const std::string& name, const std::string& text) {
    const std::string path = home / name;
    EXPECT_TRUE(write_file_atomically(path, text));
    return path;
  }
  // Queues one answer for the file dialog, then runs the import that asks for it. No path stands
  // for a dialog the user cancelled.
  void import(const std::optional<std::string>& path) {
    dialogs.script(path);
    import_brush_presets(app, dialogs);
  }

  // The order of these members matters: env is built from home, and app keeps a pointer to env.
  // Members are destroyed in reverse, so app goes before the environment it points to, and the
  // folder goes last.
  TempFolder home;
  FakeEnv env;
  App app;
  FakeFileDialogs dialogs;
};

// The name goes into the JSON unescaped, so it must hold no quote or backslash. The three fixed
// values are exact in binary, so they survive the trip through text unchanged.
std::string preset_json(const std::string& name, float width) {
  return R"({"name":")" + name + R"(","width":)" + std::to_string(width) +
         R"(,"hardness":0.5,"stabilization":0.25,"pressure_strength":0.75})";
}

// The trimmed name "Ink" matches the first preset, so that one is dropped and the new one goes to
// the end, which turns Ink, Other into Other, Ink. The name field is emptied whether the save
// succeeds or is turned down.
TEST_F(BrushActionsTest, SaveTrimsReplacesAtTheEndAndAlwaysEmptiesTheField) {
  app.brush_presets = {kInk, {"Other", 1, 1, 1, 1}};
  app.brush_width = 9.0f;
  app.hardness = 0.4f;
  app.stabilization = 0.2f;
  app.pressure_strength = 0.1f;
  app.brush_preset_name_input = "  Ink  ";
  save_brush_preset(app);
  const std::vector<BrushPreset> expected{{"Other", 1, 1, 1, 1}, {"Ink", 9.0f, 0.4f, 0.2f, 0.1f}};
  EXPECT_EQ(app.brush_presets, expected);
  EXPECT_EQ(stored(), expected);
  EXPECT_EQ(app.status.message, "Pinceau enregistré.");
  EXPECT_FALSE(app.status.error);
  EXPECT_TRUE(app.brush_preset_name_input.empty());

  set_current_language(Language::En);
  // Spaces and a tab trim down to no name at all. That is answered with a hint, not an error, and
  // the list stays as it was.
  app.brush_preset_name_input = " \t ";
  save_brush_preset(app);
  EXPECT_EQ(app.status.message, "Give the brush a name.");
  EXPECT_FALSE(app.status.error);
  EXPECT_EQ(app.brush_presets, expected);
  EXPECT_TRUE(app.brush_preset_name_input.empty());
}

TEST_F(BrushActionsTest, AFailedSettingsWriteIsReportedAndTheListKeepsTheChange) {
  // A configuration "folder" that is a file: every write fails.
  const std::string blocker = write("blocker", "x");
  env.set("XDG_CONFIG_HOME", blocker);
  app.brush_preset_name_input = "Ink";
  save_brush_preset(app);
  flush_settings(app);
  EXPECT_TRUE(app.status.error);
  // The failure is joined to the success message instead of replacing it, since the preset is in
  // the list even though it did not reach the disk. Only the start is compared, which leaves the
  // reason after the colon free to vary.
  EXPECT_TRUE(app.status.message->starts_with(
      "Pinceau enregistré. · Impossible d'enregistrer les réglages : "))
      << *app.status.message;
  ASSERT_EQ(app.brush_presets.size(), 1u);
}

TEST_F(BrushActionsTest, ImportAddsInFileOrderEachReplacingItsName) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> names_after;
    const char* status;
  };
  // In the third row the list starts as Ink, Other. The file's Ink replaces the saved one at the
  // end, the first A is appended, and the second A replaces the first, giving Other, Ink, A. The
  // message still says 3, because it counts the entries read and not how much the list grew.
  const Case cases[] = {
      {"one object", preset_json("Felt", 2), {"Ink", "Other", "Felt"}, "1 pinceau(x) importé(s)."},
      {"empty array", " [ ]\n", {"Ink", "Other"}, "0 pinceau(x) importé(s)."},
      {"three, one saved and one twice",
       "[" + preset_json("Ink", 5) + "," + preset_json("A", 1) + "," + preset_json("A", 2) + "]",
       {"Other", "Ink", "A"},
       "3 pinceau(x) importé(s)."},
      {"width 500", preset_json("Huge", 500), {"Ink", "Other", "Huge"}, "1 pinceau(x) importé(s)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row starts from the same two presets, otherwise the expected order would depend on the
    // rows before it.
    app.brush_presets = {kInk, {"Other", 1, 1, 1, 1}};
    import(write("brush.json", c.text));
    std::vector<std::string> names;
    for (const BrushPreset& p : app.brush_presets) names.push_back(p.name);
    EXPECT_EQ(names, c.names_after);
    EXPECT_EQ(app.status.message, c.status);
    EXPECT_FALSE(app.status.error);
    EXPECT_EQ(stored(), app.brush_presets);
  }
  // This reads what the last row of the table left behind, so "width 500" has to stay last and its
  // preset third.
  EXPECT_EQ(app.brush_presets[2].width, 500.0f);
  apply_brush_preset(app, app.brush_presets[2]);
  EXPECT_EQ(app.brush_width, 40.0f) << "held to the size slider's range";
  EXPECT_EQ(app.brush_presets[2].width, 500.0f) << "the preset keeps its own width";
  // The later "A" of the file won.
  import(write("brush.json", "[" + preset_json("A", 1) + "," + preset_json("A", 2) + "]"));
  EXPECT_EQ(app.brush_presets.back().width, 2.0f);

  // Four rows of the table and the import of the two "A" presets make five dialogs.
  ASSERT_EQ(dialogs.calls.size(), 5u);
  EXPECT_EQ(dialogs.calls[0].filters,
            (std::vector<FileFilter>{{"Pinceaux Morvantine", {"json"}}}));
  set_current_language(Language::En);
  import(std::nullopt);
  EXPECT_EQ(dialogs.calls.back().filters,
            (std::vector<FileFilter>{{"Morvantine brushes", {"json"}}}));
  // The text is still French after the switch to English: it was made by the previous import, and
  // the cancelled one left it alone.
  EXPECT_EQ(app.status.message, "2 pinceau(x) importé(s).") << "a cancelled dialog says nothing";
}

TEST_F(BrushActionsTest, ImportRefusesBadFilesAndKeepsTheList) {
  struct Case {
    const char* name;
    std::optional<std::string> text;  // none: no such file
    const char* message;
  };
  // A file that cannot be read as one object is reported as a failed array. So the first two rows
  // give the same message at column 1, where the opening brace stands, and name neither the
  // missing hardness nor the trailing text. In the last row the byte 0xFF can't occur in UTF-8,
  // and the text is refused before its JSON is looked at.
  const Case cases[] = {
      {"object without hardness", R"({"name":"Calligraphy","width":10})",
       "invalid brush JSON file : invalid type: map, expected a sequence at line 1 column 1"},
      {"valid object then other text", preset_json("A", 1) + " x",
       "invalid brush JSON file : invalid type: map, expected a sequence at line 1 column 1"},
      {"missing file", std::nullopt, "unreadable file : No such file or directory"},
      {"not UTF-8", std::string("[\"\xff\"]"), "unreadable file : the text is not UTF-8"},
  };
  set_current_language(Language::En);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app.brush_presets = {kInk};
    import(c.text ? write("bad.json", *c.text) : home / "missing.json");
    EXPECT_EQ(app.status.message, c.message);
    EXPECT_TRUE(app.status.error);
    EXPECT_EQ(app.brush_presets, std::vector<BrushPreset>{kInk});
    // kInk was put in the list directly and not saved, so finding it in the settings would mean
    // that a refused import had written them.
    EXPECT_TRUE(stored().empty()) << "nothing written";
  }
}

TEST_F(BrushActionsTest, DeleteRemovesEveryPresetOfExactlyThatNameSilently) {
  // The list is filled by hand because saving and importing replace a preset of the same name, and
  // so would not leave two. The lower-case "ink" shows that case counts in the comparison.
  app.brush_presets = {kInk, {"ink", 1, 1, 1, 1}, kInk};
  app.set_status("before");
  delete_brush_presets_named(app, "Ink");
  const std::vector<BrushPreset> expected{{"ink", 1, 1, 1, 1}};
  EXPECT_EQ(app.brush_presets, expected);
  EXPECT_EQ(stored(), expected);
  EXPECT_EQ(app.status.message, "before");
}

TEST(BrushStampFromRgba, CoverageIsAlphaWeightedLuminanceRoundedHalfAway) {
  struct Case {
    const char* name;
    std::vector<uint8_t> rgba;
    uint8_t coverage;
  };
  // The numbers fit the weights 0.299, 0.587 and 0.114. Green gives 0.587 * 255 = 149.7, so 150.
  // Blue gives 0.114 * 255 * 128 / 255 = 14.6, so 15. Cutting off the fraction would give 149 and
  // 14.
  const Case cases[] = {
      {"opaque white", {255, 255, 255, 255}, 255},
      {"transparent white", {255, 255, 255, 0}, 0},
      {"red", {255, 0, 0, 255}, 76},
      {"green", {0, 255, 0, 255}, 150},
      {"half-transparent blue", {0, 0, 255, 128}, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const BrushStamp stamp = brush_stamp_from_rgba(1, 1, c.rgba);
    EXPECT_EQ(stamp, (BrushStamp{1, 1, {c.coverage}}));
  }
  // Two pixels are 8 bytes, while a 2 by 2 stamp needs 16. The coverage still has one value for
  // each of the four pixels, so its length matches the stamp's size.
  const std::vector<uint8_t> two{255, 255, 255, 255, 0, 255, 0, 255};
  EXPECT_EQ(brush_stamp_from_rgba(2, 1, two).coverage, (std::vector<uint8_t>{255, 150}));
  EXPECT_EQ(brush_stamp_from_rgba(2, 2, two).coverage, (std::vector<uint8_t>{255, 150, 0, 0}))
      << "short input leaves the rest empty";
}

TEST_F(BrushActionsTest, StampImportReplacesOnSuccessKeepsOnFailureAndRemoveClears) {
  // One opaque red pixel and one fully transparent pixel, which become the coverages 76 and 0.
  const std::vector<uint8_t> rgba{255, 0, 0, 255, 0, 0, 0, 0};
  testing::write_bytes(home / "tip.png", *encode_png_rgba(2, 1, rgba));
  write("bad.png", "not a picture");
  dialogs.script(home / "tip.png");
  import_brush_stamp(app, dialogs);
  ASSERT_TRUE(app.brush_stamp);
  EXPECT_EQ(*app.brush_stamp, (BrushStamp{2, 1, {76, 0}}));
  EXPECT_EQ(app.status.message, "Tampon de brosse importé.");
  EXPECT_FALSE(app.status.error);
  const auto first = app.brush_stamp;

  set_current_language(Language::En);
  dialogs.script(home / "bad.png");
  import_brush_stamp(app, dialogs);
  EXPECT_TRUE(app.status.message->starts_with("Image rejected : ")) << *app.status.message;
  EXPECT_TRUE(app.status.error);
  EXPECT_EQ(app.brush_stamp, first);

  // A marker text: if it is still there afterwards, neither the cancelled import nor the removal
  // set a status.
  app.set_status("before");
  import_brush_stamp(app, dialogs);  // cancelled: the script is used up
  EXPECT_EQ(app.status.message, "before");
  remove_brush_stamp(app);
  EXPECT_FALSE(app.brush_stamp);
  EXPECT_EQ(app.status.message, "before");
}

}  // namespace
}  // namespace morv
