// The recovery window and the File menu's project items, drawn on a headless
// toolkit context and clicked through the widget recorder.
#include <gtest/gtest.h>

#include "app/app_settings.hpp"
#include "app/commands/document/document_actions.hpp"
#include "app/files/project_commands.hpp"
#include "app/frame_stages.hpp"
#include "format/document_json.hpp"
#include "imgui_internal.h"
#include "io/project_file.hpp"
#include "prefs/settings_store.hpp"
#include "support/headless_imgui.hpp"
#include "support/project_home.hpp"
#include "support/written_settings.hpp"
#include "ui/menus/file_menu_project.hpp"
#include "ui/windows/recovery_prompt.hpp"

namespace morv {
namespace {

using testing::ProjectHome;

// Draws the recovery window and the File menu's project items on a headless ImGui context and
// works them with a simulated pointer. `Clicker` runs a body once per frame and looks widgets up
// in the app's trace, which starts anew with each of its frames. The caller passes the same body
// to a hover or a click, because these take several frames. `FileMenu` supplies such a body for
// the menu items, while the recovery tests use a small lambda. Saving and opening run in the
// background, so those tests finish the work before they check the outcome.
class Clicker {
 public:
  explicit Clicker(App& app) : app_(app) {}
  template <class Body>
  void frame(Body&& body) {
    gui_.frame([&] {
      app_.widget_trace.begin_frame();
      body();
    });
  }
  const RecordedWidget* find(std::string_view label) const { return app_.widget_trace.find(label); }
  // Rests the pointer on the widget, then presses and releases it.
  template <class Body>
  void hover(const RecordedWidget& w, Body&& body) {
    gui_.pointer(w.centre_x(), w.centre_y(), false);
    frame(body);
    frame(body);
  }
  template <class Body>
  void click(const RecordedWidget& w, Body&& body) {
    // The first frame puts the pointer over the widget, the second presses and the third releases,
    // which is when an ImGui button normally reports its click.
    for (bool down : {false, true, false}) {
      gui_.pointer(w.centre_x(), w.centre_y(), down);
      frame(body);
    }
  }
  template <class Body>
  void hover(std::string_view label, Body&& body) {
    const RecordedWidget* w = find(label);
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_NE(w, nullptr) << label;
    // Copied because `w` points into the trace, which the coming frames fill anew.
    hover(RecordedWidget(*w), body);
  }
  template <class Body>
  void click(std::string_view label, Body&& body) {
    const RecordedWidget* w = find(label);
    ASSERT_NE(w, nullptr) << label;
    click(RecordedWidget(*w), body);
  }

 private:
  App& app_;
  testing::HeadlessImGui gui_;
};

TEST(RecoveryWindow, AsksUntilAnsweredAndRestores) {
  ProjectHome h;
  // A size unlike the default 1280 × 800, so the size check below proves that this document came
  // back.
  Document doc = make_blank_document(222, 111);
  h.put_recovery(write_document_json(doc, Layout::Compact));
  Clicker ui(h.app);
  // Draws the question only while it is pending, so the window is gone from the frame after an
  // answer.
  auto step = [&] {
    if (h.app.recovery.pending()) restore_from_recovery(h.app);
  };
  ui.frame(step);
  ui.frame(step);
  const RecordedWidget* window = ui.find("Récupération de session");
  ASSERT_NE(window, nullptr);
  // Half of a display of 1100 × 760.
  EXPECT_NEAR(window->centre_x(), 550.0f, 1.0f) << "centred on the application window";
  EXPECT_NEAR(window->centre_y(), 380.0f, 1.0f);
  const ImGuiWindow* drawn = ImGui::FindWindowByName("Récupération de session");
  ASSERT_NE(drawn, nullptr);
  // Without a close button the window can only be left through one of its two answers.
  EXPECT_FALSE(drawn->HasCloseButton);
  // These pointers hold until the next frame is drawn, so all checks on them come before the
  // click.
  const RecordedWidget* discard = ui.find("Ignorer");
  const RecordedWidget* restore = ui.find("Restaurer");
  ASSERT_TRUE(discard && restore);
  EXPECT_LT(discard->max_x, restore->min_x) << "Discard, then Restore, on one row";
  EXPECT_EQ(discard->min_y, restore->min_y);
  EXPECT_TRUE(h.app.recovery.pending()) << "asked again on every frame";

  ui.click("Restaurer", step);
  EXPECT_FALSE(h.app.recovery.pending());
  EXPECT_EQ(h.app.document.size, (Size2u{222, 111}));
  EXPECT_EQ(*h.app.status.message, "Document restauré.");
  ui.frame(step);
  EXPECT_EQ(ui.find("Récupération de session"), nullptr);
}

TEST(RecoveryWindow, DiscardInEnglish) {
  ProjectHome h;
  set_current_language(Language::En);
  // Discarding needs no readable document, so an empty object is enough to raise the question.
  h.put_recovery("{}");
  Clicker ui(h.app);
  auto step = [&] {
    if (h.app.recovery.pending()) restore_from_recovery(h.app);
  };
  ui.frame(step);
  ui.frame(step);  // an auto-sized window takes its size on the second frame
  ASSERT_NE(ui.find("Session recovery"), nullptr);
  ASSERT_NE(ui.find("Restore"), nullptr);
  ui.click("Discard", step);
  EXPECT_FALSE(h.app.recovery.pending());
  // Discarding removes the recovery file, leaves no message and keeps the current document, as the
  // next checks show.
  EXPECT_FALSE(file_exists(h.shared_recovery()));
  EXPECT_FALSE(h.app.status.message);
  EXPECT_EQ(h.app.document.size, (Size2u{1280, 800}));
}

// The items inside an open popup standing in for the File menu.
class FileMenu {
 public:
  // The first frame is drawn here, so the items can be looked up as soon as the menu exists.
  explicit FileMenu(ProjectHome& h) : h_(h), ui_(h.app) { frame(); }
  void frame() { ui_.frame(body()); }
  bool open() const { return open_; }
  Clicker& ui() { return ui_; }
  std::function<void()> body() {
    // The closure keeps `this`, so the `FileMenu` has to outlive every body taken from it.
    return [this] {
      // Popup ids depend on the window they are opened in, so `OpenPopup` and `BeginPopup` are
      // both called inside this one.
      ImGui::Begin("host");
      if (first_) ImGui::OpenPopup("file");
      // Opened only once, so that a click on an item can be seen to close it.
      first_ = false;
      open_ = ImGui::BeginPopup("file");
      if (open_) {
        show_file_menu_project_items(h_.app);
        ImGui::EndPopup();
      }
      // `End` is due whatever `Begin` returned, unlike `EndPopup`, which belongs to an open popup
      // only.
      ImGui::End();
    };
  }

 private:
  ProjectHome& h_;
  Clicker ui_;
  bool first_ = true;
  bool open_ = false;
};

TEST(FileMenuItems, OpenRecentIsDisabledWithoutRecentProjects) {
  ProjectHome h;
  FileMenu menu(h);
  const RecordedWidget* recent = menu.ui().find("Ouvrir récent");
  ASSERT_NE(recent, nullptr);
  EXPECT_FALSE(recent->enabled);
  ASSERT_NE(menu.ui().find("Ouvrir… (Ctrl+O)"), nullptr);
  ASSERT_NE(menu.ui().find("Enregistrer le projet (Ctrl+S)"), nullptr);

  // A project saved or opened shows on the next frame.
  add_recent_project(h.app, "/a/p.json");
  menu.frame();
  // The test creates no file at that path: an entry in the list is enough to enable the submenu.
  EXPECT_TRUE(menu.ui().find("Ouvrir récent")->enabled);
}

TEST(FileMenuItems, RecentEntriesOpenTheirProject) {
  ProjectHome h;
  const std::string one = h.home / "a/same.json";
  const std::string two = h.home / "b/same.json";
  ASSERT_TRUE(create_folders(h.home / "b"));
  // Only `two` is written, since only its entry is clicked; `one` merely has to be listed.
  ASSERT_TRUE(write_project_file(two, make_blank_document(64, 32)));
  add_recent_project(h.app, two);
  // The newest comes first, so the menu lists `one` and then `two`, and `entries[1]` is `two`.
  add_recent_project(h.app, one);
  FileMenu menu(h);
  auto body = menu.body();
  menu.ui().hover("Ouvrir récent", body);
  const auto& widgets = h.app.widget_trace.widgets();
  std::vector<RecordedWidget> entries;
  for (const auto& w : widgets) {
    // Kept as copies, because the hover and click below draw new frames and refill the trace.
    if (w.label == "same.json") entries.push_back(w);
  }
  ASSERT_EQ(entries.size(), 2u) << "one entry per path, labelled with the file name";
  ASSERT_LT(entries[0].min_y, entries[1].min_y);

  // The second entry: its hover text is the whole path; a click opens it.
  menu.ui().hover(entries[1], body);
  EXPECT_EQ(h.app.widget_trace.hover_text(), two);
  menu.ui().click(entries[1], body);
  // The click only starts the opening; the message and the document are checked once the job is
  // done.
  h.finish_jobs();
  EXPECT_EQ(*h.app.status.message, "Projet ouvert.");
  EXPECT_EQ(h.app.document.size, (Size2u{64, 32}));
  // Opening moves a project to the front without listing it twice: {one, two} becomes {two, one}.
  EXPECT_EQ(recent_projects(h.app), (std::vector<std::string>{two, one}));
  menu.frame();
  EXPECT_FALSE(menu.open()) << "the click closes the menu";
}

TEST(FileMenuItems, OpenAndSaveRunTheirCommands) {
  ProjectHome h;
  FileMenu menu(h);
  auto body = menu.body();
  const std::string path = h.home / "saved.json";
  h.dialogs->script(path);
  menu.ui().click("Enregistrer le projet (Ctrl+S)", body);
  // The message right after the click announces a save still under way; the path appears once it
  // has finished.
  EXPECT_EQ(*h.app.status.message, "Enregistrement…");
  finish_background_save(h.app);
  EXPECT_EQ(*h.app.status.message, "Projet enregistré : " + path);
  menu.frame();
  EXPECT_FALSE(menu.open());

  // The first menu has closed and opens its popup only once, so the second command needs a new
  // one.
  FileMenu again(h);
  auto again_body = again.body();
  h.dialogs->script(path);
  again.ui().click("Ouvrir… (Ctrl+O)", again_body);
  // The save dialog was call 0 and this one is call 1.
  ASSERT_EQ(h.dialogs->calls.size(), 2u);
  EXPECT_EQ(h.dialogs->calls[1].kind, FakeFileDialogs::Kind::Open);
  h.finish_jobs();
  EXPECT_EQ(*h.app.status.message, "Projet ouvert.");
}

}  // namespace
}  // namespace morv
