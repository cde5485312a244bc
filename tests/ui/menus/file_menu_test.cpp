// The File menu opened from the menu bar: its items in both languages, their
// hover texts and enabled states, and what each item does when clicked.
#include <gtest/gtest.h>

#include "platform/os/file_dialogs.hpp"
#include "support/ui_driver.hpp"
#include "ui/menus/menu_bar.hpp"

namespace morv {
namespace {

using testing::UiDriver;

// The editor's bodies, with the two windows built later stood in for.
WindowBodies menu_bodies() {
  // Starts from the editor's own set and replaces two entries with bodies that draw nothing. A
  // body that does nothing is enough for a menu item to be shown, whereas a null one takes the
  // template item away, as the last test checks.
  WindowBodies bodies = editor_window_bodies();
  bodies.new_from_template = [](App&, NewFromTemplateResults&) {};
  bodies.documentation = [](App&) {};
  return bodies;
}

// Dear ImGui names a menu's window after its nesting depth, so 00 is the menu opened from the bar
// and 01 a submenu inside it.
constexpr const char* kMenu = "##Menu_00";

// Fixture with the menu bar drawn once and the outside effects replaced: dialogs are recorded by
// the fake, while pasting and printing only bump counters. The hooks capture this fixture, so they
// are valid only as long as it lives.
struct FileMenuTest : ::testing::Test {
  FileMenuTest() {
    ui.bodies = menu_bodies();
    App& app = ui.app();
    app.file_dialogs = dialogs;
    app.command_hooks.paste_clipboard_image = [this](App&) { ++pastes; };
    app.command_hooks.print_via_pdf = [this](App&) { ++prints; };
    ui.frame();
  }
  // Finds the title by its text in the current language, so after a language change a frame must
  // be drawn before this is called.
  void open() { ui.click(current_language() == Language::Fr ? "Fichier" : "File"); }
  // Keeps the order in which the widgets were recorded, which the tests read as top to bottom. The
  // exact window name leaves out the menu bar and any submenu.
  std::vector<RecordedWidget> entries() const {
    std::vector<RecordedWidget> found;
    for (const RecordedWidget& w : ui.widgets().widgets()) {
      if (w.window == kMenu) found.push_back(w);
    }
    return found;
  }
  // Matches the prefix rather than kMenu, so a submenu left open counts as well.
  bool menu_open() const {
    for (const RecordedWidget& w : ui.widgets().widgets()) {
      if (w.window.starts_with("##Menu_")) return true;
    }
    return false;
  }

  UiDriver ui;
  std::shared_ptr<FakeFileDialogs> dialogs = std::make_shared<FakeFileDialogs>();
  int pastes = 0, prints = 0;
};

TEST_F(FileMenuTest, FourteenItemsWithTheirSeparatorsHoverTextsAndStates) {
  struct Item {
    const char* fr;
    const char* en;
    const char* hover_fr;
    const char* hover_en;
  };
  // Listed in menu order, since the checks below pair row i with items[i] and name rows by index:
  // 3 is Open recent.
  const Item items[] = {
      {"Nouveau (Ctrl+N)", "New (Ctrl+N)", "", ""},
      {"Nouveau depuis un modèle…", "New from template…", "", ""},
      {"Ouvrir… (Ctrl+O)", "Open… (Ctrl+O)", "", ""},
      {"Ouvrir récent", "Open recent", "", ""},
      {"Enregistrer le projet (Ctrl+S)", "Save project (Ctrl+S)", "", ""},
      {"Importer une image…", "Import image…", "", ""},
      {"Importer un PSD…", "Import PSD…",
       "Ouvre un fichier PSD comme un nouveau document multi-calques",
       "Opens a PSD file as a new multi-layer document"},
      {"Importer un SVG…", "Import SVG…",
       "Ouvre un SVG comme nouveau document vectoriel éditable (traits/textes déplaçables)",
       "Opens an SVG as a new editable vector document (movable strokes/text)"},
      {"Coller une image (Ctrl+V)", "Paste image (Ctrl+V)", "", ""},
      {"Exporter en PNG (Ctrl+E)", "Export as PNG (Ctrl+E)", "", ""},
      {"Exporter sous…", "Export as…", "", ""},
      {"Exporter en plusieurs tailles…", "Export multiple sizes…", "", ""},
      {"Imprimer… (Ctrl+P)", "Print… (Ctrl+P)",
       "Ouvre le document en PDF dans le visualiseur du système, qui gère l'impression",
       "Opens the document as a PDF in the system viewer, which handles printing"},
      {"Animation (frames)…", "Animation (frames)…", "Ajoute des frames et exporte en GIF animé",
       "Add frames and export as an animated GIF"},
  };
  for (Language language : {Language::Fr, Language::En}) {
    SCOPED_TRACE(language_debug_name(language));
    set_current_language(language);
    ui.frame();
    const bool fr = language == Language::Fr;
    open();
    const std::vector<RecordedWidget> drawn = entries();
    // Stops the test on a mismatch, because the loops below index items with the drawn rows'
    // positions.
    ASSERT_EQ(drawn.size(), std::size(items));
    // The smallest distance between neighbouring rows is taken as the plain row step. A separator
    // adds height, so a gap more than one pixel above that step marks one; the pixel absorbs
    // rounding.
    float step = 1e9f;
    const auto gap = [&](size_t i) { return drawn[i].centre_y() - drawn[i - 1].centre_y(); };
    for (size_t i = 1; i < drawn.size(); ++i) step = std::min(step, gap(i));
    std::vector<size_t> separated_after;
    for (size_t i = 0; i < drawn.size(); ++i) {
      SCOPED_TRACE(drawn[i].label);
      EXPECT_EQ(drawn[i].label, fr ? items[i].fr : items[i].en);
      EXPECT_EQ(drawn[i].enabled, i != 3) << "only Open recent, with no recent project";
      if (i > 0 && gap(i) > step + 1.0f) separated_after.push_back(i);
    }
    // Each index is the row just below a separator: Import image (5), Export as PNG (9), Print
    // (12) and Animation (13).
    EXPECT_EQ(separated_after, (std::vector<size_t>{5, 9, 12, 13}));
    for (const Item& item : items) {
      SCOPED_TRACE(item.fr);
      // The window name keeps the lookup inside the File menu, even when hovering Export as… has
      // opened its submenu. Items with an empty text must show no hover text at all.
      ui.hover(fr ? item.fr : item.en, kMenu);
      EXPECT_EQ(ui.widgets().hover_text(), fr ? item.hover_fr : item.hover_en);
    }
    // The menu must be shut before the second language's pass, which begins by clicking the menu
    // title again.
    ui.press_escape();
    ui.frame();
  }
}

// Covers twelve of the fourteen items; Open recent is disabled here and Export as… opens a submenu
// instead of acting. The cases share one app and run in table order, so each check has to hold
// after the ones before it.
TEST_F(FileMenuTest, EveryItemActsInItsClickFrameAndClosesTheMenu) {
  App& app = ui.app();
  struct Case {
    const char* item;
    std::function<void()> check;
  };
  // Builds a check on the latest recorded dialog. The kind and filter are captured by value
  // because the check runs long after this call has returned. A null filter means the filter name
  // is not compared.
  const auto dialog = [this](FakeFileDialogs::Kind kind, const char* filter) {
    return [this, kind, filter] {
      // Reading back() from an empty list would be undefined, so the check ends here when no
      // dialog was asked for.
      ASSERT_FALSE(dialogs->calls.empty());
      EXPECT_EQ(dialogs->calls.back().kind, kind);
      if (filter) {
        EXPECT_EQ(dialogs->calls.back().filters.at(0).name, filter);
      }
      // Forgets the call, so the next case cannot pass on a dialog opened by this one.
      dialogs->calls.clear();
    };
  };
  const auto opens = [&app](bool App::*flag) { return [&app, flag] { EXPECT_TRUE(app.*flag); }; };
  app.document.size = {320, 240};
  // Gives New something to remove: the first case expects the page to stay 320 by 240 while this
  // stroke disappears.
  app.document.layers[0].strokes.push_back(Stroke{.id = 3, .points = {{{1, 1}, 1}}});
  const Case cases[] = {
      {"Nouveau (Ctrl+N)",
       [&] {
         EXPECT_EQ(app.document.size, (Size2u{320, 240}));
         EXPECT_TRUE(app.document.layers[0].strokes.empty());
       }},
      {"Nouveau depuis un modèle…", opens(&App::new_from_template_open)},
      {"Ouvrir… (Ctrl+O)", dialog(FakeFileDialogs::Kind::Open, nullptr)},
      {"Enregistrer le projet (Ctrl+S)", dialog(FakeFileDialogs::Kind::Save, nullptr)},
      {"Importer une image…", dialog(FakeFileDialogs::Kind::Open, "Images")},
      {"Importer un PSD…", dialog(FakeFileDialogs::Kind::Open, "PSD (.psd)")},
      {"Importer un SVG…", dialog(FakeFileDialogs::Kind::Open, "SVG")},
      {"Coller une image (Ctrl+V)", [&] { EXPECT_EQ(pastes, 1); }},
      {"Exporter en PNG (Ctrl+E)", dialog(FakeFileDialogs::Kind::Save, "PNG")},
      {"Exporter en plusieurs tailles…", opens(&App::multi_size_export_open)},
      {"Imprimer… (Ctrl+P)", [&] { EXPECT_EQ(prints, 1); }},
      {"Animation (frames)…", opens(&App::animation_open)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    open();
    // Every dialog is cancelled: the menu closes all the same.
    ui.click(c.item, kMenu);
    // Checked before another frame is drawn, so an action put off to the next frame would fail.
    // The frame after it lets the closed menu drop out of the recorded widgets.
    c.check();
    ui.frame();
    EXPECT_FALSE(menu_open());
  }
  // A window already open stays open when its item is chosen again.
  open();
  // The flag is still true from the last case, so an item that toggled it would turn it off here.
  ui.click("Animation (frames)…", kMenu);
  EXPECT_TRUE(app.animation_open);
}

TEST_F(FileMenuTest, ExportAsOpensTheExportSubmenu) {
  open();
  // Hovering alone must open the submenu; there is no click.
  ui.hover("Exporter sous…", kMenu);
  EXPECT_TRUE(ui.shown("PNG", "##Menu_01"));
  EXPECT_TRUE(ui.shown("PDF (vectoriel)", "##Menu_01"));
}

TEST_F(FileMenuTest, TheLaterWindowsItemsNeedTheirBodies) {
  ui.bodies = editor_window_bodies();
  // Only this body is cleared, so exactly one of the fourteen items goes and 13 remain.
  ui.bodies->new_from_template = nullptr;
  open();
  EXPECT_FALSE(ui.shown("Nouveau depuis un modèle…"));
  EXPECT_EQ(entries().size(), 13u);
}

}  // namespace
}  // namespace morv
