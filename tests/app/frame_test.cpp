// The running editor's construction and per-frame step, on a headless toolkit
// context with a temporary HOME.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>

#include "app/app.hpp"
#include "app/app_new.hpp"
#include "app/commands/document/document_actions.hpp"
#include "app/files/starter_templates.hpp"
#include "io/recovery.hpp"
#include "platform/gui/repaint.hpp"
#include "platform/os/file_io.hpp"
#include "prefs/settings_store.hpp"
#include "support/headless_imgui.hpp"
#include "support/temp_folder.hpp"
#include "support/written_settings.hpp"
#include "ui/fonts.hpp"

namespace morv {
namespace {

// Puts a settings file where app_new will read it, so it must run before the editor is built. The
// ASSERTs leave this helper only: on failure the calling test is marked failed but goes on.
void write_settings(const FakeEnv& env, const std::string& json) {
  const std::string folder = *env.user_folder(Env::Folder::Config);
  ASSERT_TRUE(create_folders(folder));
  ASSERT_TRUE(write_file_atomically(folder + "/settings.json", json));
}

// The template chooser opens by itself only in the case that has a home and no settings file. A
// file holding just {} already counts as an earlier run, and without a home the chooser stays
// closed. Theme names are matched exactly, so "Dark" falls back to System.
TEST(AppNew, FirstRunThemeAndNativeMenu) {
  struct Case {
    const char* name;
    std::optional<std::string> settings;
    bool home;
    bool template_open;
    ThemeChoice theme;
  };
  const Case cases[] = {
      {"no settings file", std::nullopt, true, true, ThemeChoice::System},
      {"empty settings", "{}", true, false, ThemeChoice::System},
      {"no HOME", std::nullopt, false, false, ThemeChoice::System},
      {"dark", R"({"theme":"dark"})", true, false, ThemeChoice::Dark},
      {"light", R"({"theme":"light"})", true, false, ThemeChoice::Light},
      {"case matters", R"({"theme":"Dark"})", true, false, ThemeChoice::System},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempFolder home;
    FakeEnv env = c.home ? home.home_env() : FakeEnv();
    if (c.settings) write_settings(env, *c.settings);
    // The toolkit context must exist before app_new, which installs fonts into it. Declared before
    // app, it is also destroyed after it.
    testing::HeadlessImGui gui;
    auto app = app_new(env, install_interface_fonts);
    EXPECT_EQ(app->new_from_template_open, c.template_open);
    EXPECT_EQ(app->theme_choice, c.theme);
    EXPECT_FALSE(app->recovery.pending());
    EXPECT_EQ(app->layers_panel_width, 270.0f);
    ASSERT_TRUE(app->native_menu_ids);
    const auto& ids = *app->native_menu_ids;
    // A set drops duplicates, so a size of 5 means the five menu ids all differ.
    EXPECT_EQ((std::set<std::string>{ids.undo, ids.redo, ids.cut, ids.copy, ids.paste}).size(), 5u);
    EXPECT_EQ(app->document.size, (Size2u{1280, 800}));
    EXPECT_FALSE(app->status.message);
    EXPECT_NE(app->font_registry, nullptr);
    // The interface face holds the icons, accented letters and the ⌘ sign.
    ImFont* font = ImGui::GetIO().Fonts->Fonts[0];
    // The NoFallback lookup returns null for a missing glyph; the ordinary one would hand back the
    // replacement glyph and hide the gap.
    for (ImWchar c : {ImWchar(0xE6F0), ImWchar(0x00E9), ImWchar(0x2318)}) {
      EXPECT_NE(font->FindGlyphNoFallback(c), nullptr) << c;
    }
  }
}

// Follows one recovery copy through several starts in the same home: found without a marker, left
// unanswered, found with a marker, then removed. The order matters, since each start works on the
// files the previous step left behind.
TEST(AppNew, SettingsDerivedStateAndRecovery) {
  testing::TempFolder home;
  FakeEnv env = home.home_env();
  write_settings(env, R"({"palette":[[1,2,3]],"shortcuts":{"brush":"N"},
    "collapsed_toolbar_groups":["shapes"],"layers_panel_width":222})");
  ASSERT_TRUE(create_folders(*env.user_folder(Env::Folder::State)));
  const std::string shared = *recovery_path(env, kSharedRecoveryName);
  // The content does not matter here: a file under the shared recovery name is enough for the
  // start to raise the question.
  ASSERT_TRUE(write_file_atomically(shared, "{}"));
  testing::HeadlessImGui gui;
  auto app = app_new(env, install_interface_fonts);
  ASSERT_TRUE(app->recovery.pending());
  EXPECT_FALSE(app->recovery.left[0].kept_at_close) << "no marker: the run was interrupted";
  EXPECT_EQ(app->palette, (std::vector<Rgb>{{1, 2, 3}}));
  EXPECT_EQ(app->keybindings.tool_key(BindableTool::Brush), Key::N);
  EXPECT_EQ(app->collapsed_toolbar_groups, (std::set<std::string>{"shapes"}));
  EXPECT_EQ(app->layers_panel_width, 222.0f);
  // Unanswered, the question is asked again at the next start.
  app->on_exit();
  app.reset();
  EXPECT_TRUE(file_exists(shared));

  ASSERT_TRUE(write_clean_exit_marker(env, kSharedRecoveryName));
  // The editor made here is a temporary, destroyed at the end of the statement, so the next start
  // does not overlap with it. at(0) throws if nothing was found, which fails the test instead of
  // reading past the end.
  EXPECT_TRUE(app_new(env, install_interface_fonts)->recovery.left.at(0).kept_at_close);
  // A marker or a lock without a copy is a left-over: the start drops it.
  remove_recovery_file(env, kSharedRecoveryName);
  EXPECT_FALSE(app_new(env, install_interface_fonts)->recovery.pending());
  EXPECT_FALSE(clean_exit_marker_present(env, kSharedRecoveryName));
  EXPECT_FALSE(file_exists(shared + ".lock"));
}

TEST(AppNew, StartRemovesStaleTemporariesBesideRecentProjects) {
  testing::TempFolder home;
  FakeEnv env = home.home_env();
  const std::string project = home / "work/drawing.json";
  ASSERT_TRUE(create_folders(home / "work"));
  ASSERT_TRUE(write_file_atomically(project, "{}"));
  // The stale file is found through the recent projects: the settings name drawing.json, and the
  // start looks in the folder that holds it.
  Settings left;  // as an earlier session wrote it
  put_recent_project(left, project);
  ASSERT_TRUE(save_settings_at(settings_path(env), left));
  // Left by a save killed mid-write an hour ago.
  const std::string stale = home / "work/.morvtmp-k1ll3dsav3";
  ASSERT_TRUE(write_file_atomically(stale, std::string(1000, 'x')));
  // Writing the file stamps it with the present time, so its age has to be set back afterwards for
  // it to count as stale.
  const auto hour_ago = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  std::filesystem::last_write_time(stale, hour_ago);
  testing::HeadlessImGui gui;
  auto app = app_new(env, install_interface_fonts);
  EXPECT_FALSE(file_exists(stale));
  EXPECT_TRUE(file_exists(project));
}

// Builds an editor over a private home. The {} settings keep the first-run template chooser
// closed. app_ is declared last, so it is destroyed first, while the toolkit context and env_
// still exist.
class FrameTest : public ::testing::Test {
 protected:
  FrameTest() : env_(home_.home_env()) {
    write_settings(env_, "{}");
    app_ = app_new(env_, install_interface_fonts);
  }
  // Runs one update inside one toolkit frame. The default input has no key pressed and no button
  // held.
  void frame(const FrameInput& input = {}) {
    gui_.frame([&] { app_->update(input); });
  }
  testing::TempFolder home_;
  FakeEnv env_;
  testing::HeadlessImGui gui_;
  std::unique_ptr<App> app_;
};

TEST_F(FrameTest, ThemeRepaintAndCanvasRectangle) {
  app_->theme_choice = ThemeChoice::Light;
  frame();
  EXPECT_EQ(app_->applied_theme, ThemeChoice::Light);
  // Copied by value, since the style's colour table is overwritten when the dark theme is applied
  // below.
  const ImVec4 light_bg = ImGui::GetStyle().Colors[ImGuiCol_WindowBg];
  // Another change of the toolkit's style is overridden only when the choice changes.
  app_->theme_choice = ThemeChoice::Dark;
  frame();
  EXPECT_NE(ImGui::GetStyle().Colors[ImGuiCol_WindowBg].x, light_bg.x);
  EXPECT_LE(seconds_until_repaint(), 30.0);
  EXPECT_GT(app_->canvas_rect.width(), 0.0f);
}

TEST_F(FrameTest, LeavingToolsEndsTextEditingAndMeasurement) {
  // The reference holds as long as no layer is added or removed; adding or removing texts leaves
  // it valid.
  Layer& layer = app_->document.layers[0];
  layer.texts.push_back(TextItem{.id = 7, .text = "  \n"});
  layer.texts.push_back(TextItem{.id = 8, .text = "Bonjour"});
  app_->tool = Tool::Text;
  // Text 7 holds only spaces and a line break, so it counts as blank once its editing ends.
  app_->gesture.text_edit.text_id = 7;
  app_->gesture.measurement = PointSpan{};
  frame();
  EXPECT_TRUE(app_->gesture.text_edit.active()) << "still on the Text tool";
  EXPECT_FALSE(app_->gesture.measurement) << "the Measure tool is not current";
  app_->tool = Tool::Select;
  frame();
  EXPECT_FALSE(app_->gesture.text_edit.active());
  ASSERT_EQ(layer.texts.size(), 1u) << "a blank edited text is removed";
  app_->tool = Tool::Text;
  app_->gesture.text_edit.text_id = 8;
  // This frame lets the editor see Text as the current tool again. Without it the tool would go
  // from Select to Brush between two frames and there would be no leaving of Text to react to.
  frame();
  app_->tool = Tool::Brush;
  frame();
  EXPECT_EQ(layer.texts.size(), 1u);
  // A text with content is kept when its editing ends, and it becomes selected.
  EXPECT_TRUE(app_->selection.contains(8));
}

// An Eraser drag cut short by a tool change would otherwise keep the
// elements it marked hidden on the canvas.
TEST_F(FrameTest, LeavingTheEraserDropsItsMarks) {
  app_->tool = Tool::Eraser;
  app_->gesture.eraser_marks = {3};
  app_->gesture.eraser_path = {{1, 2}};
  frame();
  // The mark survives a frame on the Eraser itself, so it is the change of tool that clears it.
  EXPECT_EQ(app_->gesture.eraser_marks.size(), 1u);
  app_->tool = Tool::Brush;
  frame();
  EXPECT_TRUE(app_->gesture.eraser_marks.empty());
  EXPECT_TRUE(app_->gesture.eraser_path.empty());
}

TEST_F(FrameTest, PanelWidthIsWrittenOnlyOnceNoButtonIsHeld) {
  testing::TempFolder other;
  FakeEnv env = other.home_env();
  // 100 is below the narrowest width the panel accepts, so the first frame raises it to 140 and
  // leaves a change waiting to be saved.
  write_settings(env, R"({"layers_panel_width":100})");
  app_ = app_new(env, install_interface_fonts);
  FrameInput held;
  held.pointer_down[0] = true;
  frame(held);
  EXPECT_EQ(app_->layers_panel_width, 140.0f);
  EXPECT_EQ(testing::written_settings(*app_).layers_panel_width, 100.0f)
      << "nothing written while held";
  // The default input releases the button, and this is the frame that writes the 140.
  frame();
  EXPECT_EQ(testing::written_settings(*app_).layers_panel_width, 140.0f);
}

TEST_F(FrameTest, TheEditorStaysUsableBehindTheRecoveryQuestion) {
  // Adds the question directly in memory; no recovery file is needed for it to be pending.
  app_->recovery.left.push_back({std::string(kSharedRecoveryName)});
  app_->tool = Tool::Select;
  app_->gesture.measurement = PointSpan{};
  frame();
  EXPECT_TRUE(app_->recovery.pending()) << "unanswered";
  EXPECT_FALSE(app_->gesture.measurement) << "the tool-leave stage ran";
  EXPECT_GT(app_->canvas_rect.width(), 0.0f) << "the panels ran";
}

TEST_F(FrameTest, SmallPanelWidthChangesAreNeitherTakenNorWritten) {
  frame();
  // The first frame settles the width. A difference of 0.4 is then too small to count as a change:
  // the value stays as set, but it is not marked for saving.
  app_->layers_panel_width = kDefaultLayersPanelWidth + 0.4f;
  frame();
  EXPECT_EQ(app_->layers_panel_width, kDefaultLayersPanelWidth + 0.4f);
  EXPECT_FALSE(app_->layers_panel_width_unsaved);
}

TEST_F(FrameTest, KeyCapturePendingTakesTheKeys) {
  // While a tool waits for its new key, the next press becomes that key instead of choosing a
  // tool. One frame ends the capture, changes the binding and writes it to the settings.
  app_->rebinding_tool = BindableTool::Pen;
  FrameInput input;
  input.keys.presses.push_back({Key::V, false, false});
  frame(input);
  EXPECT_FALSE(app_->rebinding_tool);
  EXPECT_EQ(app_->keybindings.tool_key(BindableTool::Pen), Key::V);
  EXPECT_EQ(testing::written_settings(*app_).shortcuts.at("pen"), "V");
}

// Ctrl+Z reaches the document unless a text field owns the keyboard (its own
// undo) or a key is being rebound (the capture takes it).
TEST_F(FrameTest, CtrlZReachesTheDocumentOnlyOutsideTextFields) {
  const uint64_t layer = app_->document.layers[0].id;
  Stroke stroke;
  stroke.points.push_back(StrokePoint{{10, 10}, 6});
  // push_edit applies the edit as well as recording it, so the layer holds one stroke from here on
  // and one undo takes it away.
  app_->history.push_edit(app_->document, AddStroke{layer, stroke});
  FrameInput input;
  input.keys.presses.push_back({Key::Z, false, false});
  input.keys.ctrl = true;
  // focus says that a text field has the keyboard, so this Ctrl+Z belongs to the field.
  input.keys.focus = true;
  frame(input);
  EXPECT_EQ(app_->document.layers[0].strokes.size(), 1u);

  app_->rebinding_tool = BindableTool::Pen;
  input.keys.focus = false;
  frame(input);
  EXPECT_EQ(app_->document.layers[0].strokes.size(), 1u);
  EXPECT_FALSE(app_->rebinding_tool);

  // The same input a third time, now with no text field and no capture in the way, does undo. This
  // shows that the two earlier frames were held back by the state and not by the keys.
  frame(input);
  EXPECT_TRUE(app_->document.layers[0].strokes.empty());
}

// A notice of what just happened (a template loaded) stays while the user
// looks around, and gives way at the first edit; a command's own status
// after that edit is left alone.
TEST_F(FrameTest, ANoticeGivesWayAtTheNextEdit) {
  load_starter_template(*app_, StarterTemplate::InstagramPromoPost, 200, 200);
  const std::optional<std::string> notice = app_->status.message;
  ASSERT_TRUE(notice.has_value());
  // Two frames without an edit: passing time alone must not clear the notice.
  frame();
  frame();
  EXPECT_EQ(app_->status.message, notice);
  add_layer(*app_);
  frame();
  EXPECT_FALSE(app_->status.message.has_value());
  load_starter_template(*app_, StarterTemplate::InstagramPromoPost, 200, 200);
  // The edit and the new status both come before the next frame. That frame sees the edit but
  // finds a message that is no longer the notice, so it leaves it in place.
  add_layer(*app_);
  app_->set_status("Layer added.");
  frame();
  EXPECT_EQ(app_->status.message.value_or(""), "Layer added.");
}

}  // namespace
}  // namespace morv
