// The top area and its window host, on a headless toolkit context.
#include "ui/toolbar/top_area.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "app/view_actions.hpp"
#include "imgui_internal.h"
#include "platform/os/file_io.hpp"
#include "prefs/settings_store.hpp"
#include "support/ui_driver.hpp"
#include "support/written_settings.hpp"
#include "ui/icon_text.hpp"
#include "ui/menus/menu_bar.hpp"

namespace morv {
namespace {

using testing::UiDriver;

// Tests the top panel and the host of the floating windows by running whole frames on UiDriver.
// Panel tests look up recorded widgets by label or position, click them and read App. Host tests
// assign ui.bodies and the open state in App before a frame, then check what the host makes of the
// results a body fills in: a closed window, cleared state or a call to an action callback. The
// language is shared by everything drawn, and most labels are translated, so lookups depend on the
// language in force.
constexpr std::string_view kTop = "##morv_top";

// Labels of the top panel's widgets in the menu bar's row, left to right.
std::vector<std::string> bar_labels(const UiDriver& ui) {
  std::vector<RecordedWidget> row;
  for (const RecordedWidget& w : ui.widgets().widgets()) {
    // Keeps only widgets that end within the bar's height, with one pixel of tolerance; controls
    // wrapped to a second row and the tool strip drop out.
    if (w.window == kTop && w.max_y <= ImGui::GetFrameHeight() + 1.0f) row.push_back(w);
  }
  // Sorting by left edge gives the order seen on screen, whatever order the widgets were drawn in.
  std::sort(row.begin(), row.end(), [](auto& a, auto& b) { return a.min_x < b.min_x; });
  std::vector<std::string> labels;
  for (const RecordedWidget& w : row) labels.push_back(w.label);
  return labels;
}

// Bodies that draw one label each, for every window of the host.
WindowBodies label_bodies() {
  WindowBodies b;
  auto text = [](App&) { ImGui::TextUnformatted("body"); };
  // Bodies that receive a results struct leave it as it came, so none of them asks its window to
  // close or act.
  b.new_from_template = [](App&, NewFromTemplateResults&) { ImGui::TextUnformatted("body"); };
  b.shortcuts = text;
  b.multi_size_export = [](App&, MultiSizeExportResults&) { ImGui::TextUnformatted("body"); };
  b.export_preview = [](App&, ExportPreviewResults&) { ImGui::TextUnformatted("body"); };
  b.animation = text;
  b.refine_selection = [](App&, RefineResults&) { ImGui::TextUnformatted("body"); };
  b.style_presets = text;
  b.element_library = [](App&, ElementLibraryResults&) { ImGui::TextUnformatted("body"); };
  b.brush_library = text;
  b.histogram = text;
  b.lut = text;
  b.perspective = text;
  b.documentation = text;
  return b;
}

void open_all(App& app) {
  app.new_from_template_open = app.shortcuts_open = app.multi_size_export_open = true;
  // The export preview and the refine window have no flag of their own: their optional holding a
  // value is what opens them.
  app.export_preview = ExportPreview{};
  app.animation_open = app.style_presets_open = app.element_library_open = true;
  app.refine_kind = RefineKind::Dilate;
  app.brush_library_open = app.histogram_open = app.lut_open = app.perspective_open = true;
  app.documentation_open = true;
}

std::vector<std::string> window_labels(const UiDriver& ui) {
  std::vector<std::string> labels;
  for (const RecordedWidget& w : ui.widgets().widgets()) {
    // Panels and popups have names starting with "##", so what remains belongs to titled windows.
    // With label_bodies the expected result is one title per window, without the "body" text.
    if (!w.window.starts_with("##")) labels.push_back(w.label);
  }
  return labels;
}

TEST(TopArea, BarOrderInBothLanguagesAndRowsBelowIt) {
  struct Case {
    Language language;
    std::vector<std::string> menus;
  };
  const Case cases[] = {
      {Language::Fr,
       {"Fichier", "Édition", "Calque", "Image", "Vue", "Filtres", "Histogramme", "LUT",
        "Perspective", "Préférences", "À propos"}},
      {Language::En,
       {"File", "Edit", "Layer", "Image", "View", "Filters", "Histogram", "LUT", "Perspective",
        "Preferences", "About"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(language_debug_name(c.language));
    UiDriver ui;
    set_current_language(c.language);
    ui.frame();
    // At 100 %: the page starts fitted to the canvas.
    reset_view_zoom(ui.app());
    ui.frame();
    std::vector<std::string> want = c.menus;
    // The quick controls follow the menus in one row: eleven titles and seven controls make
    // eighteen labels. The glyphs, the percentage and the language codes are the same in both
    // languages.
    for (const char* q : {kUndoGlyph, kRedoGlyph, kMinusSign, "100 %", "+", "FR", "EN"}) {
      want.push_back(q);
    }
    EXPECT_EQ(bar_labels(ui), want);
    // The quick controls end at the row's right end, after the last menu.
    EXPECT_NEAR(ui.find("EN", kTop).max_x, 1100.0f - 10.0f + 4.0f, 1.0f);
    EXPECT_GT(ui.find(kUndoGlyph).min_x, ui.find(c.menus.back()).max_x);
    // Separator, then the tool strip; no floating window.
    EXPECT_GT(ui.find(c.language == Language::Fr ? "Dessin" : "Drawing").min_y,
              ImGui::GetFrameHeight());
    EXPECT_TRUE(window_labels(ui).empty());
  }
}

TEST(TopArea, WindowButtonsShowWithTheirBodiesAndFlipTheirWindows) {
  UiDriver ui;
  // With no bodies at all, the bar must leave out the buttons that would open a window with
  // nothing to draw.
  ui.bodies = WindowBodies{};
  ui.frame();
  EXPECT_FALSE(ui.shown("Histogramme"));
  ui.bodies = label_bodies();
  ui.frame();
  // Six leading menus come first, so the window buttons take indexes 6 to 8.
  EXPECT_EQ(bar_labels(ui)[6], "Histogramme");
  EXPECT_EQ(bar_labels(ui)[7], "LUT");
  EXPECT_EQ(bar_labels(ui)[8], "Perspective");
  struct Case {
    const char* button;
    const char* title;
    // A pointer to member lets one loop check three separate flags of App.
    bool App::*state;
  };
  const Case cases[] = {
      {"Histogramme", "📊 Histogramme", &App::histogram_open},
      {"LUT", "🎞 LUT (.cube)", &App::lut_open},
      {"Perspective", "◪ Perspective", &App::perspective_open},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    ui.click(c.button);
    EXPECT_TRUE(ui.app().*c.state);
    EXPECT_TRUE(ui.shown(c.title));
    ui.click(c.button);
    EXPECT_FALSE(ui.app().*c.state);
    ui.click(c.button);
    // Reopened first so that the title bar's close button is tried as well as the bar button; both
    // must clear the same flag.
    ui.click_close(c.title);
    EXPECT_FALSE(ui.app().*c.state);
    // The flag falls with the click, but the window may already be part of that frame, so its
    // absence is checked one frame later.
    ui.frame();
    EXPECT_FALSE(ui.shown(c.title));
  }
}

TEST(QuickControls, ANarrowWindowGivesThemARowOfTheirOwn) {
  UiDriver ui(std::string("{}"), 700.0f, 500.0f);
  ui.frame();
  // The zoom is reset before the lookups because the percentage is itself a label: at another zoom
  // there would be no "100 %" to find.
  reset_view_zoom(ui.app());
  ui.frame();
  const char* quick[] = {kUndoGlyph, kRedoGlyph, kMinusSign, "100 %", "+", "FR", "EN"};
  const RecordedWidget undo = ui.find(kUndoGlyph, kTop);
  EXPECT_GT(undo.min_y, ImGui::GetFrameHeight()) << "under the menus";
  EXPECT_NEAR(ui.find("EN", kTop).max_x, 700.0f - 10.0f, 1.0f) << "still at the right end";
  for (const char* label : quick) {
    SCOPED_TRACE(label);
    const RecordedWidget w = ui.find(label, kTop);
    EXPECT_LE(w.max_x, 700.0f);
    EXPECT_NEAR(w.centre_y(), undo.centre_y(), 1.0f) << "one row";
  }
  EXPECT_GT(ui.find("Dessin", kTop).min_y, undo.max_y) << "the tool strip below";
  ui.click("+", kTop);
  // One step multiplies the zoom by 1.2, so a click from 100 % gives 1.2.
  EXPECT_FLOAT_EQ(ui.app().view.zoom, 1.2f);
  // Wide again: back at the bar's right end.
  UiDriver wide;
  wide.frame();
  EXPECT_LT(wide.find(kUndoGlyph, kTop).max_y, ImGui::GetFrameHeight() + 1.0f);
}

// Titles that would pass the right edge of a narrow window go to the row
// under the bar, before the quick controls, and their menus still open.
TEST(TopArea, NarrowWindowKeepsEveryMenuInReach) {
  struct Case {
    Language language;
    float width;
  };
  // Each width is narrow for its own language; the English titles are shorter and need a smaller
  // window before they wrap.
  for (const Case& c : {Case{Language::Fr, 700.0f}, Case{Language::En, 560.0f}}) {
    SCOPED_TRACE(c.width);
    UiDriver ui(std::string("{}"), c.width, 500.0f);
    set_current_language(c.language);
    ui.frame();
    ui.frame();
    // Holds pointers to the title tables, whose texts are resolved by get() at each use, in the
    // language set above.
    std::vector<const UiText*> titles;
    for (const UiText& t : kLeadingMenuTitles) titles.push_back(&t);
    for (const UiText& t : kWindowButtonLabels) titles.push_back(&t);
    for (const UiText& t : kTrailingMenuTitles) titles.push_back(&t);
    for (const UiText* t : titles) {
      SCOPED_TRACE(t->get());
      EXPECT_LE(ui.find(t->get(), kTop).max_x, c.width);
    }
    // The second trailing title is the last menu of the bar, so it is the one sure to have wrapped
    // if any did.
    const RecordedWidget about = ui.find(kTrailingMenuTitles[1].get(), kTop);
    EXPECT_GT(about.min_y, ImGui::GetFrameHeight()) << "on the second row";
    EXPECT_LT(about.max_x, ui.find(kUndoGlyph, kTop).min_x) << "before the quick controls";
    ui.click(kTrailingMenuTitles[1].get(), kTop);
    ui.frame();
    // An entry of the menu being drawn proves that the wrapped title still opens it.
    EXPECT_TRUE(ui.shown(tr("📖 Documentation des outils", "📖 Tool documentation")));
  }
  // The last case leaves English in force.
  set_current_language(Language::Fr);
}

TEST(QuickControls, HoverTextsInBothLanguages) {
  struct Case {
    std::string label;
    const char* fr;
    const char* en;
  };
  const Case cases[] = {
      {kUndoGlyph, "Annuler (Ctrl+Z)", "Undo (Ctrl+Z)"},
      {kRedoGlyph, "Rétablir (Ctrl+Shift+Z)", "Redo (Ctrl+Shift+Z)"},
      {kMinusSign, "Zoom arrière (Ctrl+−)", "Zoom out (Ctrl+−)"},
      {"100 %", "Réinitialiser le zoom (100 %)", "Reset zoom (100%)"},
      {"+", "Zoom avant (Ctrl++)", "Zoom in (Ctrl++)"},
  };
  UiDriver ui;
  ui.frame();
  reset_view_zoom(ui.app());
  ui.frame();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fr);
    set_current_language(Language::Fr);
    // These labels contain no words, so the same one finds the button after the language changes;
    // only the hover text differs.
    ui.hover(c.label, kTop);
    EXPECT_EQ(ui.widgets().hover_text(), c.fr) << "disabled buttons too";
    set_current_language(Language::En);
    ui.hover(c.label, kTop);
    EXPECT_EQ(ui.widgets().hover_text(), c.en);
  }
  ui.hover("FR", kTop);
  EXPECT_EQ(ui.widgets().hover_text(), "") << "the language labels have none";
}

TEST(QuickControls, UndoAndRedoAreEnabledByTheirLists) {
  UiDriver ui;
  // Looks the button up again on each call, so the answer is that of the last frame drawn and not
  // of the moment the history changed.
  auto enabled = [&](const char* glyph) { return ui.find(glyph, kTop).enabled; };
  EXPECT_FALSE(enabled(kUndoGlyph));
  EXPECT_FALSE(enabled(kRedoGlyph));
  ui.click(kUndoGlyph, kTop);
  EXPECT_EQ(ui.app().history.revision, 0u) << "a disabled button ignores clicks";

  App& app = ui.app();
  app.history.push_edit(app.document,
                        AddStroke{app.document.layers[0].id, Stroke{.id = 1, .points = {{}}}});
  // Selects the stroke just added, so that undoing its creation must also take its id out of the
  // selection.
  app.selection.insert(1);
  ui.frame();
  EXPECT_TRUE(enabled(kUndoGlyph));
  EXPECT_FALSE(enabled(kRedoGlyph));
  ui.click(kUndoGlyph, kTop);
  EXPECT_TRUE(app.document.layers[0].strokes.empty());
  EXPECT_TRUE(app.selection.empty());
  // The buttons are read again only after a frame has drawn them from the changed lists.
  ui.frame();
  EXPECT_FALSE(enabled(kUndoGlyph));
  EXPECT_TRUE(enabled(kRedoGlyph));
  ui.click(kRedoGlyph, kTop);
  EXPECT_EQ(app.document.layers[0].strokes.size(), 1u);
}

TEST(QuickControls, ZoomButtonsStepAboutTheCentreAndReset) {
  UiDriver ui;
  App& app = ui.app();
  // From 100 %: the page starts fitted to the canvas.
  ui.frame();
  reset_view_zoom(app);
  ui.frame();
  ui.click(kMinusSign, kTop);
  // Zooming out divides by the same factor: 1 / 1.2 = 0.8333333, which the label rounds to 83 %.
  EXPECT_EQ(app.view.zoom, 0.8333333f);
  EXPECT_EQ(ui.find("83 %", kTop).label, "83 %") << "the percentage follows in the same frame";
  ui.click("83 %", kTop);
  EXPECT_EQ(app.view.zoom, 1.0f);
  // At zoom 1 the 1280 wide page is centred, so pan is half the space left over. It is negative
  // when the canvas is narrower: a width of 1000 would give -140.
  EXPECT_EQ(app.view.pan.x, (app.canvas_rect.width() - 1280.0f) * 0.5f);
  ui.click("+", kTop);
  EXPECT_EQ(app.view.zoom, 1.2f);
}

TEST(QuickControls, LanguageSwitchActsAtOnceAndOnlyOnChange) {
  UiDriver ui;
  ui.bodies = label_bodies();
  ui.app().histogram_open = true;
  const std::string settings = *ui.env().user_folder(Env::Folder::Config) + "/settings.json";
  ui.click("FR", kTop);
  EXPECT_EQ(current_language(), Language::Fr);
  // The file still holds exactly the text the driver started with; any save would have replaced
  // it.
  EXPECT_EQ(*read_whole_file(settings), "{}") << "no write for the current language";

  ui.click("EN", kTop);
  EXPECT_EQ(current_language(), Language::En);
  EXPECT_EQ(testing::written_settings(ui.app()).lang, "en");
  // In the frame of the click, the window drawn after the bar is in English.
  EXPECT_TRUE(ui.shown("📊 Histogram"));
  EXPECT_FALSE(ui.shown("📊 Histogramme"));
  // English is already current, so this click changes nothing; the next one does and must be
  // stored.
  ui.click("EN", kTop);
  ui.click("FR", kTop);
  EXPECT_EQ(testing::written_settings(ui.app()).lang, "fr");
}

TEST(WindowHost, OpenWindowsInTableOrderCentredMovableAndSized) {
  UiDriver ui;
  ui.bodies = label_bodies();
  open_all(ui.app());
  ui.frame();
  // Toolkit windows that size themselves use the content measured in the frame before, so
  // positions and sizes are read after a second frame.
  ui.frame();
  std::vector<std::string> want;
  for (size_t i = 0; i < kFloatingWindowCount; ++i) {
    // The enum's values double as the table order, so casting the index walks the windows in the
    // order they should be drawn.
    want.push_back(floating_window_title(static_cast<FloatingWindow>(i), RefineKind::Dilate).fr);
  }
  EXPECT_EQ(window_labels(ui), want);
  // The refine window's title depends on its kind; open_all chose Dilate, which gives this text at
  // index 5.
  EXPECT_EQ(want[5], "Dilater la sélection");
  for (const std::string& title : want) {
    SCOPED_TRACE(title);
    // The toolkit knows the window by its title after icon_text, so the plain title has to go
    // through the same conversion to be found.
    const ImGuiWindow* window = ImGui::FindWindowByName(icon_text(title).c_str());
    ASSERT_NE(window, nullptr);
    // 550 is half of the 1100 wide window. The centre is compared, not the corner, because the
    // windows differ in size.
    EXPECT_NEAR(window->Pos.x + window->Size.x * 0.5f, 550.0f, 1.0f);
    EXPECT_NEAR(window->Pos.y + window->Size.y * 0.5f, 380.0f, 1.0f);
    EXPECT_TRUE(window->Flags & ImGuiWindowFlags_NoCollapse);
    EXPECT_FALSE(window->Flags & ImGuiWindowFlags_NoMove) << "a window in the way is moved";
    const bool documentation = title == want.back();
    // Documentation, last in the table, is the one window with a fixed size; the others must
    // follow their content.
    EXPECT_EQ((window->Flags & ImGuiWindowFlags_AlwaysAutoResize) != 0, !documentation);
    if (documentation) {
      // The body's size; the frame adds the title bar and the padding.
      EXPECT_EQ(window->Size.x - 2.0f * window->WindowPadding.x, kDocumentationWidth);
      EXPECT_EQ(window->Size.y - window->TitleBarHeight() - 2.0f * window->WindowPadding.y,
                kDocumentationHeight);
    }
  }
}

TEST(WindowHost, WindowWithoutBodyDrawsNothing) {
  UiDriver ui(std::nullopt);  // first run: New from template opens
  EXPECT_TRUE(ui.app().new_from_template_open);
  EXPECT_TRUE(ui.shown("Avec contenu de départ", "Nouveau depuis un modèle"));
  ui.bodies = WindowBodies{};
  open_all(ui.app());
  ui.frame();
  for (const RecordedWidget& w : ui.widgets().widgets()) {
    EXPECT_TRUE(w.window.starts_with("##")) << w.window << " " << w.label;
  }
  // Without a body the window is skipped, not closed: its flag stays set.
  EXPECT_TRUE(ui.app().new_from_template_open);
}

TEST(WindowHost, NewFromTemplatePickedTemplateWinsOverSize) {
  struct Case {
    const char* name;
    bool pick_template, pick_size, close;
    bool loaded;
    Size2u size;
  };
  const Case cases[] = {
      {"both", true, true, false, true, {1280, 800}},
      {"size", false, true, false, false, {640, 480}},
      {"close button", false, false, true, false, {1280, 800}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UiDriver ui;
    std::optional<PickedTemplate> loaded;
    WindowBodies b;
    b.new_from_template = [&](App&, NewFromTemplateResults& r) {
      ImGui::TextUnformatted("body");
      if (c.pick_template)
        r.picked_template = PickedTemplate{StarterTemplate::FacebookBanner, 1200, 630};
      // In the "both" row this size is filled in next to a template. The template wins, so the
      // document keeps 1280 x 800; the loading callback here only records its argument and changes
      // no document.
      if (c.pick_size) r.picked_size = PickedSize{640, 480};
    };
    b.load_starter_template = [&](App&, const PickedTemplate& t) { loaded = t; };
    ui.bodies = b;
    ui.app().new_from_template_open = true;
    ui.frame();
    // The row for the close button picks nothing, so the first frame leaves the window open and
    // there is still a button to click.
    if (c.close) ui.click_close("Nouveau depuis un modèle");
    EXPECT_FALSE(ui.app().new_from_template_open);
    EXPECT_EQ(loaded.has_value(), c.loaded);
    if (loaded) {
      EXPECT_EQ(loaded->kind, StarterTemplate::FacebookBanner);
    }
    EXPECT_EQ(ui.app().document.size, c.size);
  }
}

TEST(WindowHost, ClosingShortcutsEndsEitherKeyCapture) {
  struct Case {
    const char* name;
    std::optional<BindableTool> tool;
    std::optional<ShortcutCommand> command;
  };
  const Case cases[] = {{"tool", BindableTool::Pen, std::nullopt},
                        {"command", std::nullopt, ShortcutCommand::Export}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UiDriver ui;
    WindowBodies b;
    b.shortcuts = [](App&) { ImGui::TextUnformatted("body"); };
    ui.bodies = b;
    App& app = ui.app();
    app.shortcuts_open = true;
    app.rebinding_tool = c.tool;
    app.rebinding_command = c.command;
    ui.frame();
    // Both captures are compared with the case's values, so the one that starts empty must stay
    // empty too.
    EXPECT_EQ(app.rebinding_tool, c.tool) << "open windows keep the capture";
    EXPECT_EQ(app.rebinding_command, c.command);
    ui.click_close("Raccourcis clavier");
    EXPECT_FALSE(app.shortcuts_open);
    EXPECT_FALSE(app.rebinding_tool);
    EXPECT_FALSE(app.rebinding_command);
  }
}

TEST(WindowHost, RefineClosesOnCloseCancelAndApplyAndKeepsTheRadiusOtherwise) {
  struct Case {
    const char* name;
    bool apply, cancel, close;
  };
  const Case cases[] = {{"stays", false, false, false},
                        {"apply", true, false, false},
                        {"cancel", false, true, false},
                        {"close button", false, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UiDriver ui;
    std::optional<std::pair<RefineKind, float>> refined;
    WindowBodies b;
    b.refine_selection = [&](App&, RefineResults& r) {
      ImGui::TextUnformatted("body");
      // Adds to the radius on each draw, which shows it travelling both ways: 4 is handed in, 5
      // comes back, and App keeps it while the window stays open.
      r.radius += 1.0f;
      r.apply_clicked = c.apply;
      r.cancel_clicked = c.cancel;
    };
    b.refine_selection_mask = [&](App&, RefineKind kind, float radius) {
      refined = std::pair{kind, radius};
    };
    ui.bodies = b;
    App& app = ui.app();
    app.refine_kind = RefineKind::Contract;
    app.refine_radius = 4.0f;
    ui.frame();
    if (c.close) ui.click_close("Contracter la sélection");
    const bool stays = !c.apply && !c.cancel && !c.close;
    EXPECT_EQ(app.refine_kind.has_value(), stays);
    if (stays) {
      EXPECT_EQ(app.refine_radius, 5.0f);
    } else {
      // However the window closes, the radius goes back to 0, so the next opening does not start
      // from the last value.
      EXPECT_EQ(app.refine_radius, 0.0f);
    }
    EXPECT_EQ(refined.has_value(), c.apply);
    if (refined) {
      // The callback must receive the edited radius, 5, and not the 4 from before the body ran or
      // the 0 left after closing.
      EXPECT_EQ(*refined, (std::pair{RefineKind::Contract, 5.0f}));
    }
  }
}

TEST(WindowHost, ElementLibraryClosesOnPickCloseRequestAndCloseButton) {
  struct Case {
    const char* name;
    bool pick, request, close;
  };
  const Case cases[] = {{"stays", false, false, false},
                        {"pick", true, false, false},
                        {"close request", false, true, false},
                        {"close button", false, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UiDriver ui;
    int added = 0;
    WindowBodies b;
    b.element_library = [&](App&, ElementLibraryResults& r) {
      ImGui::TextUnformatted("body");
      if (c.pick) r.picked_shape = StampShape{5};
      r.close_requested = c.request;
    };
    b.add_library_element = [&](App&, StampShape shape) {
      EXPECT_EQ(shape, StampShape{5});
      ++added;
    };
    ui.bodies = b;
    ui.app().element_library_open = true;
    ui.frame();
    if (c.close) ui.click_close("✨ Bibliothèque d'éléments");
    // Any one of the three ways closes the window, and only the pick also adds an element, exactly
    // once.
    EXPECT_EQ(ui.app().element_library_open, !c.pick && !c.request && !c.close);
    EXPECT_EQ(added, c.pick ? 1 : 0);
  }
}

TEST(WindowHost, ExportRowsHandTheirResultsOn) {
  UiDriver ui;
  App& app = ui.app();
  int exports = 0;
  std::optional<std::pair<ExportPreviewResults, bool>> after_preview;
  bool cancel = false;
  WindowBodies b;
  b.multi_size_export = [&](App&, MultiSizeExportResults& r) {
    // The host fills in the document's width before it calls the body.
    EXPECT_EQ(r.document_width, 1280u);
    // cancel is captured by reference, so the same body exports in the first frame and cancels in
    // the second.
    r.export_clicked = !cancel;
    r.cancel_clicked = cancel;
  };
  b.export_multiple_sizes = [&](App&) { ++exports; };
  // Changes the format from Jpg to Webp, so the callback's copy shows whether it got the body's
  // edits or the state from before.
  b.export_preview = [&](App&, ExportPreviewResults& r) { r.format = ExportFormat::Webp; };
  b.save_export_preview = [&](App&, const ExportPreviewResults& r, bool open) {
    after_preview = std::pair{r, open};
  };
  ui.bodies = b;
  app.multi_size_export_open = true;
  app.export_preview = ExportPreview{.format = ExportFormat::Jpg, .selection_only = true};
  // The test adds no stroke with this id; has_selection is expected from the set not being empty.
  app.selection.insert(3);
  ui.frame();
  EXPECT_EQ(exports, 1);
  EXPECT_TRUE(app.multi_size_export_open) << "the export closes the window itself";
  ASSERT_TRUE(after_preview);
  EXPECT_EQ(after_preview->first.format, ExportFormat::Webp);
  EXPECT_TRUE(after_preview->first.selection_only);
  EXPECT_TRUE(after_preview->first.has_selection);
  EXPECT_TRUE(after_preview->second);
  cancel = true;
  ui.frame();
  EXPECT_FALSE(app.multi_size_export_open);
}

// The recovery offer comes first: a first run's template chooser, and any
// window opened meanwhile, wait until the offer is answered.
TEST(WindowHost, NoWindowOpensOverTheRecoveryOffer) {
  UiDriver ui(std::nullopt);
  App& app = ui.app();
  ASSERT_TRUE(app.new_from_template_open);
  app.recovery.left.push_back({.name = "recovery-4242.json", .kept_at_close = true});
  app.documentation_open = true;
  // Several frames are run so that a window opening late over the offer would be seen as well.
  for (int i = 0; i < 3; ++i) ui.frame();
  EXPECT_TRUE(ui.shown("Récupération de session"));
  EXPECT_FALSE(ui.shown("Nouveau depuis un modèle"));
  EXPECT_FALSE(ui.shown("📖 Documentation de Morvantine"));

  // Emptying the list stands for answering the offer. Both open flags were kept meanwhile, so the
  // windows appear without being asked for again.
  app.recovery.left.clear();
  for (int i = 0; i < 3; ++i) ui.frame();
  EXPECT_FALSE(ui.shown("Récupération de session"));
  EXPECT_TRUE(ui.shown("Nouveau depuis un modèle"));
  EXPECT_TRUE(ui.shown("📖 Documentation de Morvantine"));
}

}  // namespace
}  // namespace morv
