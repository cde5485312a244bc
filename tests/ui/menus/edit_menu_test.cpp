// The Edit menu's body and its submenus inside an open popup on a headless
// toolkit context: the entries in order, when each is enabled, the hover
// texts, and what each entry and submenu item reaches.
#include "ui/menus/edit_menu.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/commands/elements/edit_commands.hpp"
#include "app/jobs/long_job.hpp"
#include "platform/os/system_clipboard.hpp"
#include "support/ui_driver.hpp"
#include "ui/menus/menu_bar.hpp"

namespace morv {
namespace {

using testing::UiDriver;

// Menus opened from the popup: the toolkit names them by depth.
constexpr const char* kSubmenu = "##Menu_00";
// Used when a path has two entries, as in Aligner > Calques: the items of Calques are looked up in
// this window, while Calques itself is looked up in the one above.
constexpr const char* kNestedSubmenu = "##Menu_01";

// The Edit menu's body in a popup standing in for the menu bar's menu, with
// every window it can open present (or, with `windows` false, none of the
// two that come later).
class EditMenu {
 public:
  // Installs the window bodies, prepares a two-layer document, then hands the driver a drawing
  // function that it runs on each frame. Tests change the app directly and need another frame
  // before the menu shows the change, since entries and their enabled state are worked out while
  // drawing.
  explicit EditMenu(bool windows = true) {
    // The bodies draw nothing: here only their presence matters, because the menu leaves out the
    // entry of a window that has no body.
    bodies.style_presets = [](App&) {};
    bodies.brush_library = [](App&) {};
    if (windows) {
      bodies.refine_selection = [](App&, RefineResults&) {};
      bodies.element_library = [](App&, ElementLibraryResults&) {};
    }
    App& a = ui.app();
    // Layer ids are 1 and 2 while indexes start at 0. Layer A, with index 0 and id 1, is the
    // active one, so edits pushed with layer id 1 land on what layer() returns by default.
    a.document.layers = {Layer("A", 1), Layer("B", 2)};
    a.document.active_layer = 0;
    a.document.size = {1000, 600};
    a.next_element_id = 100;  // above every id the tests give
    // The app and the test share the same fake, so a test can read from `clipboard` the calls the
    // app made on it.
    a.system_clipboard = clipboard;
    // The function captures `this` and stays with the driver, so an EditMenu must keep its
    // address: copying or moving one would leave the function drawing from the old object.
    ui.alone = [this] {
      // The popup is opened in one frame only. Asking again in each frame would bring it back
      // right after an entry closed it, and open() could no longer report the closing.
      if (first_) ImGui::OpenPopup("edit");
      first_ = false;
      // BeginPopup returns false once the popup is closed, and EndPopup may only follow a true
      // result. The value is kept for open().
      open_ = ImGui::BeginPopup("edit");
      if (open_) {
        edit_menu(ui.app(), bodies);
        ImGui::EndPopup();
      }
    };
    // Two frames: the first opens the popup and lets ImGui measure its content, the second draws
    // it at its settled size, so that positions read afterwards can be clicked.
    ui.frame();
    ui.frame();
  }
  // Arms the one-frame opening again and runs the same two frames as the constructor. Needed
  // before each further click, as an entry closes the menu, and also useful to redraw a menu that
  // is still open after the app's state was changed.
  void reopen() {
    first_ = true;
    ui.frame();
    ui.frame();
  }
  // Draws one more frame before answering, since a click's closing is seen at the next BeginPopup.
  // Calling it therefore advances the interface; it is not a plain getter.
  bool open() {
    ui.frame();
    return open_;
  }
  App& app() { return ui.app(); }
  Layer& layer(size_t i = 0) { return ui.app().document.layers[i]; }
  // Replaces the selection by writing the ids straight into the app, without passing through a
  // command, so it writes no status message and adds no history step.
  void select(std::initializer_list<uint64_t> ids) {
    app().selection.clear();
    for (uint64_t id : ids) app().selection.insert(id);
  }
  // A missing message and an empty one look the same here; a test that must tell them apart reads
  // app().status.message itself.
  std::string status() { return app().status.message.value_or(""); }
  // Clicks an item found by following the submenu entries in `path`.
  void click_through(const std::vector<const char*>& path, const char* item) {
    // Window names by depth: entry n of the path is hovered in windows[n] and the item is clicked
    // in the window one level deeper. For Aligner > Calques > Bords droits, Calques is hovered in
    // ##Menu_00 and Bords droits clicked in ##Menu_01. A path may hold two entries at most.
    const char* windows[] = {"", kSubmenu, kNestedSubmenu};
    size_t depth = 0;
    // Outer entries come first: hovering one opens the submenu in which the next is looked up.
    for (const char* entry : path) ui.hover(entry, windows[depth++]);
    ui.click(item, windows[depth]);
  }

  UiDriver ui;
  WindowBodies bodies;
  std::shared_ptr<FakeSystemClipboard> clipboard = std::make_shared<FakeSystemClipboard>();

 private:
  bool first_ = true;
  bool open_ = false;
};

// A rectangle outline with zero-width points: its box is the rectangle.
Stroke box(uint64_t id, float x0, float y0, float x1, float y1, bool fill = true, double z = 0) {
  // Strokes made here go straight into a layer in these tests, so they leave the history empty.
  // The id must stay below 100, where the app's own ids start.
  Stroke s{.id = id, .color = {200, 0, 0, 255}, .base_width = 3, .fill = fill, .z = z};
  // Five points for four corners: the first is repeated to close the outline. points[0] is the
  // (x0, y0) corner, which the alignment checks read as the left and top edges.
  for (Vec2 p : {Vec2{x0, y0}, Vec2{x1, y0}, Vec2{x1, y1}, Vec2{x0, y1}, Vec2{x0, y0}}) {
    s.points.push_back({p, 0});
  }
  return s;
}

// The 1-based positions of the rows that a separator follows, from the
// rows' centres: a separator adds its own height and one more item spacing
// to the usual step, which the step from row `usual` to the next shows.
std::vector<size_t> separators_after(const std::vector<float>& centres, size_t usual = 0) {
  // Row `usual` must exist, have a row after it and have no separator between the two; otherwise
  // the reference step is too large and the separators are missed. With centres 10, 30, 55, 75 the
  // step is 20, only the gap of 25 exceeds 22.5, and the result is {2}.
  const float step = centres[usual + 1] - centres[usual];
  std::vector<size_t> after;
  for (size_t i = 0; i + 1 < centres.size(); ++i) {
    const float gap = centres[i + 1] - centres[i];
    // Also the check on order: callers may pass centres in the order they expect, and a row drawn
    // above its predecessor then gives a negative gap. The half pixel allows for rounding.
    EXPECT_GE(gap, step - 0.5f) << "row " << i + 1;
    // `i` counts from 0 and the result from 1, so the row above the gap is reported as i + 1.
    if (gap > step + 2.5f) after.push_back(i + 1);
  }
  return after;
}

// Looks each label up by its text and collects the vertical centres in the expected order; the
// order and the separators are then both judged from those positions.
TEST(EditMenu, TwentyEntriesAndFiveSeparatorsInOrder) {
  for (Language lang : {Language::Fr, Language::En}) {
    const bool fr = lang == Language::Fr;
    SCOPED_TRACE(fr ? "fr" : "en");
    EditMenu menu;
    // The constructor has already drawn the menu, so the language takes effect in the frame that
    // follows.
    set_current_language(lang);
    menu.ui.frame();
    const std::vector<std::string> entries = {
        fr ? "↶ Annuler (Ctrl+Z)" : "↶ Undo (Ctrl+Z)",
        fr ? "↷ Rétablir (Ctrl+Shift+Z)" : "↷ Redo (Ctrl+Shift+Z)",
        fr ? "Copier (Ctrl+C)" : "Copy (Ctrl+C)",
        fr ? "Couper (Ctrl+X)" : "Cut (Ctrl+X)",
        fr ? "Coller (Ctrl+V)" : "Paste (Ctrl+V)",
        fr ? "Dupliquer (Ctrl+D)" : "Duplicate (Ctrl+D)",
        fr ? "Supprimer (Suppr)" : "Delete (Del)",
        fr ? "Inverser la sélection (Ctrl+Shift+I)" : "Invert selection (Ctrl+Shift+I)",
        fr ? "Désélectionner (Ctrl+Shift+A)" : "Deselect (Ctrl+Shift+A)",
        fr ? "Masque de sélection" : "Selection mask",
        fr ? "Copier le style (Ctrl+Alt+C)" : "Copy style (Ctrl+Alt+C)",
        fr ? "Coller le style (Ctrl+Alt+V)" : "Paste style (Ctrl+Alt+V)",
        fr ? "Dégradé" : "Gradient",
        fr ? "🎨 Presets de style…" : "🎨 Style presets…",
        fr ? "✨ Bibliothèque d'éléments…" : "✨ Element library…",
        fr ? "🖌 Bibliothèque de brosses…" : "🖌 Brush library…",
        fr ? "Booléens" : "Booleans",
        fr ? "Disposition" : "Order",
        fr ? "Aligner" : "Align",
        fr ? "Effacer le calque" : "Clear layer",
    };
    std::vector<float> centres;
    for (const std::string& e : entries) {
      SCOPED_TRACE(e);
      centres.push_back(menu.ui.find(e).centre_y());
    }
    // The reference step is taken at index 2, from Copy to Cut, because a separator follows the
    // second row. The five expected separators come after Redo, Selection mask, Paste style, Brush
    // library and Booleans.
    EXPECT_EQ(separators_after(centres, 2), (std::vector<size_t>{2, 10, 12, 16, 17}));
    // Separators are not among the recorded widgets, so the count must equal the number of
    // entries; an extra entry missing from the list above would show up here.
    EXPECT_EQ(menu.ui.widgets().widgets().size(), entries.size()) << "nothing else is drawn";
  }
  // The language is not part of the EditMenu object and outlives it. Other tests look entries up
  // by their French labels, so it has to be put back.
  set_current_language(Language::Fr);
}

// Without a refine or element library body the two entries are absent, not merely disabled, while
// the entries around them stay.
TEST(EditMenu, WindowEntriesShowOnlyWithTheirWindows) {
  EditMenu menu(false);
  EXPECT_FALSE(menu.ui.shown("Masque de sélection"));
  EXPECT_FALSE(menu.ui.shown("✨ Bibliothèque d'éléments…"));
  EXPECT_TRUE(menu.ui.shown("🎨 Presets de style…"));
  EXPECT_TRUE(menu.ui.shown("🖌 Bibliothèque de brosses…"));
  EXPECT_TRUE(menu.ui.shown("Effacer le calque"));
}

// Draws the menu in three states and compares each entry's enabled flag. Undo is off in all three,
// as the only edit pushed there is undone at once; the last lines cover the state in which it is
// on.
TEST(EditMenu, EnablingFollowsHistoryAndSelection) {
  const char* undo = "↶ Annuler (Ctrl+Z)";
  const char* redo = "↷ Rétablir (Ctrl+Shift+Z)";
  const std::vector<const char*> need_selection = {"Copier (Ctrl+C)",
                                                   "Couper (Ctrl+X)",
                                                   "Dupliquer (Ctrl+D)",
                                                   "Supprimer (Suppr)",
                                                   "Désélectionner (Ctrl+Shift+A)",
                                                   "Copier le style (Ctrl+Alt+C)",
                                                   "Coller le style (Ctrl+Alt+V)",
                                                   "Dégradé"};
  const std::vector<const char*> always = {"Coller (Ctrl+V)",
                                           "Inverser la sélection (Ctrl+Shift+I)",
                                           "Masque de sélection",
                                           "🎨 Presets de style…",
                                           "✨ Bibliothèque d'éléments…",
                                           "🖌 Bibliothèque de brosses…",
                                           "Disposition",
                                           "Aligner",
                                           "Effacer le calque"};
  // `selected` and `two_filled` each pick two strokes and differ only in how many of them are
  // filled, which is what separates the Booleans entry from those that need just a selection.
  struct Case {
    const char* name;
    bool selected;    // a filled and an unfilled stroke
    bool two_filled;  // two filled strokes instead
    bool one_undone;
  };
  for (const Case& c : {Case{"nothing selected, empty history", false, false, false},
                        Case{"one element selected", true, false, false},
                        Case{"two filled shapes, one step undone", false, true, true}}) {
    SCOPED_TRACE(c.name);
    EditMenu menu;
    // Strokes 1 and 3 are filled, stroke 2 is not.
    menu.layer().strokes = {box(1, 0, 0, 10, 10), box(2, 5, 5, 15, 15, false), box(3, 2, 2, 8, 8)};
    if (c.one_undone) {
      // Pushing one edit and undoing it leaves nothing to undo and one step to redo.
      menu.app().history.push_edit(menu.app().document, AddStroke{1, box(9, 0, 0, 1, 1)});
      menu.app().undo();
    }
    // Strokes 1 and 2 make a selection with a single filled shape, so Booléens stays disabled
    // although two elements are selected; 1 and 3 meet its rule of exactly two filled shapes.
    if (c.selected) menu.select({1, 2});
    if (c.two_filled) menu.select({1, 3});
    menu.ui.frame();
    EXPECT_FALSE(menu.ui.find(undo).enabled);
    EXPECT_EQ(menu.ui.find(redo).enabled, c.one_undone);
    const bool any = c.selected || c.two_filled;
    for (const char* label : need_selection) EXPECT_EQ(menu.ui.find(label).enabled, any) << label;
    for (const char* label : always) EXPECT_TRUE(menu.ui.find(label).enabled) << label;
    EXPECT_EQ(menu.ui.find("Booléens").enabled, c.two_filled);
  }
  // A fresh menu whose one edit is not undone: the case where Undo is enabled.
  EditMenu menu;
  menu.app().history.push_edit(menu.app().document, AddStroke{1, box(9, 0, 0, 1, 1)});
  menu.ui.frame();
  EXPECT_TRUE(menu.ui.find(undo).enabled);
}

TEST(EditMenu, HoverTextsOfTheSubmenuEntries) {
  for (Language lang : {Language::Fr, Language::En}) {
    const bool fr = lang == Language::Fr;
    SCOPED_TRACE(fr ? "fr" : "en");
    struct Case {
      const char* entry;
      bool selected;
      const char* hover;
    };
    // The last two rows expect no text: with nothing selected, Gradient and Booleans are disabled
    // and hovering them says nothing. The mask entry is always enabled and gives its text without
    // a selection.
    const Case cases[] = {
        {fr ? "Masque de sélection" : "Selection mask", false,
         fr ? "Nécessite une sélection par rectangle/ellipse/lasso/baguette"
            : "Requires a rectangle/ellipse/lasso/wand selection"},
        {fr ? "Dégradé" : "Gradient", true,
         fr ? "S'applique aux formes pleines (option « Rempli ») sélectionnées"
            : "Applies to selected filled shapes (\"Filled\" option)"},
        {fr ? "Booléens" : "Booleans", true,
         fr ? "Sélectionne exactement 2 formes pleines (option « Rempli »)"
            : "Select exactly 2 filled shapes (\"Filled\" option)"},
        {fr ? "Dégradé" : "Gradient", false, ""},
        {fr ? "Booléens" : "Booleans", false, ""},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.entry);
      // A new menu for each case, so that a submenu opened by one hover is not still there for the
      // next.
      EditMenu menu;
      set_current_language(lang);
      menu.layer().strokes = {box(1, 0, 0, 10, 10), box(2, 5, 5, 15, 15)};
      if (c.selected) menu.select({1, 2});
      menu.ui.frame();
      menu.ui.hover(c.entry);
      EXPECT_EQ(menu.ui.widgets().hover_text(), c.hover);
    }
  }
  set_current_language(Language::Fr);
}

// Undoing an edit that touched only pixels must still drop the selection and the path being
// edited, both of which refer to strokes. Redo then brings the pixels back.
TEST(EditMenu, UndoOfARasterEditRefreshesTheElementState) {
  EditMenu menu;
  App& app = menu.app();
  // A scratch raster, used only to obtain a tile and its key. One pixel is set, so it holds one
  // tile and begin() is that tile.
  Raster painted;
  painted.set_pixel(3, 4, 0xff0000ffu);
  const TileKey key = painted.tiles().begin()->first;
  // The tile entry holds the key, the state before and the state after. The null before-state
  // means there was no tile, which is why undo must leave the raster empty and redo must restore
  // the pixel.
  app.history.push_edit(app.document, PaintTiles{PaintKind::PixelBrush,
                                                 PaintTarget::Raster,
                                                 1,
                                                 {{key, nullptr, painted.shared_tile(key)}}});
  // Placed directly in the layer, so the paint edit remains the latest history step and is the one
  // the click undoes.
  menu.layer().strokes = {box(1, 0, 0, 10, 10)};
  menu.select({1});
  app.gesture.path_edit = PathEdit{.stroke_id = 1};
  // The menu was last drawn with an empty history; it has to be drawn again for Undo to be
  // enabled.
  menu.reopen();
  menu.ui.click("↶ Annuler (Ctrl+Z)");
  EXPECT_TRUE(menu.layer().raster.empty());
  EXPECT_TRUE(app.selection.empty());
  EXPECT_FALSE(app.gesture.path_edit);
  EXPECT_FALSE(menu.open()) << "the entry closes the menu";
  menu.reopen();
  menu.ui.click("↷ Rétablir (Ctrl+Shift+Z)");
  EXPECT_EQ(menu.layer().raster.get_pixel(3, 4), 0xff0000ffu);
}

// One long sequence in which each step starts from what the previous one left: the layer goes from
// two strokes to 1 after the cut, 2 after the paste, 3 after the duplicate and 2 after the delete.
// Moving or removing a step changes the counts that follow.
TEST(EditMenu, ClipboardAndSelectionEntriesReachTheirCommands) {
  EditMenu menu;
  App& app = menu.app();
  // One filled and one unfilled stroke, so that the style copied near the end differs from that of
  // the stroke it is pasted on.
  menu.layer().strokes = {box(1, 0, 0, 10, 10, true, 1), box(2, 20, 20, 30, 30, false, 2)};
  menu.select({1});

  menu.reopen();
  menu.ui.click("Couper (Ctrl+X)");
  EXPECT_EQ(menu.layer().strokes.size(), 1u);
  EXPECT_EQ(app.clipboard.strokes.size(), 1u);
  EXPECT_TRUE(app.selection.empty());
  EXPECT_EQ(menu.status(), "Copié.") << "the deletion writes nothing after the copy";
  EXPECT_FALSE(menu.open());

  menu.reopen();
  menu.ui.click("Coller (Ctrl+V)");
  EXPECT_EQ(menu.layer().strokes.size(), 2u);
  EXPECT_EQ(menu.status(), "Collé ; outil Sélection choisi pour le placer.")
      << "the paste chose the Select tool and says so";
  EXPECT_TRUE(menu.clipboard->calls.empty()) << "the element clipboard answered";

  // Paste leaves its copy selected, so the id found here is the pasted stroke's. It is kept to
  // show that duplicating moves the selection on to the new copy.
  const uint64_t pasted = *app.selection.begin();
  menu.reopen();
  menu.ui.click("Dupliquer (Ctrl+D)");
  EXPECT_EQ(menu.layer().strokes.size(), 3u);
  EXPECT_FALSE(app.selection.contains(pasted)) << "the copy is selected alone";

  menu.reopen();
  menu.ui.click("Supprimer (Suppr)");
  EXPECT_EQ(menu.layer().strokes.size(), 2u);
  EXPECT_TRUE(app.selection.empty());

  menu.reopen();
  menu.ui.click("Inverser la sélection (Ctrl+Shift+I)");
  EXPECT_EQ(app.selection.size(), 2u);

  // The mask holds no pixels: its presence alone is what the Deselect entry looks at and clears.
  app.pixel_selection_mask.emplace();
  menu.reopen();
  menu.ui.click("Désélectionner (Ctrl+Shift+A)");
  EXPECT_TRUE(app.selection.empty());
  EXPECT_FALSE(app.pixel_selection_mask) << "the area's mask goes with the elements";
  EXPECT_EQ(menu.status(), "Aucun élément sélectionné.");
  app.pixel_selection_mask.emplace();
  menu.reopen();
  EXPECT_TRUE(menu.ui.find("Désélectionner (Ctrl+Shift+A)").enabled) << "a mask alone counts";
  menu.ui.click("Désélectionner (Ctrl+Shift+A)");
  EXPECT_FALSE(app.pixel_selection_mask);

  menu.select({2});
  menu.reopen();
  menu.ui.click("Copier le style (Ctrl+Alt+C)");
  // An assertion that stops the test, because the next line reads through the optional.
  ASSERT_TRUE(app.copied_style);
  EXPECT_FALSE(app.copied_style->fill);
  // The layer now holds stroke 2 and the pasted copy of the filled stroke 1; pasting the style
  // taken from stroke 2 must turn the fill off.
  menu.select({menu.layer().strokes[1].id});
  menu.reopen();
  menu.ui.click("Coller le style (Ctrl+Alt+V)");
  EXPECT_FALSE(menu.layer().strokes[1].fill);

  app.clipboard = {};
  menu.reopen();
  menu.ui.click("Coller (Ctrl+V)");
  // The picture paste ends in a job, so its status message can be read only once the job has
  // finished. The single "types" call shows that it asked what the clipboard offers and, with no
  // picture there, read nothing.
  finish_long_job(app);
  EXPECT_EQ(menu.clipboard->calls, (std::vector<std::string>{"types"}))
      << "an empty element clipboard falls through to the picture paste";
  EXPECT_EQ(menu.status(), "Aucune image dans le presse-papiers.");
}

TEST(EditMenu, WindowEntriesOpenTheirWindowsAndKeepThemOpen) {
  struct Case {
    const char* entry;
    // A pointer to the App flag that the entry must set, which lets one loop body check three
    // different fields.
    bool App::*open;
  };
  for (const Case& c : {Case{"🎨 Presets de style…", &App::style_presets_open},
                        Case{"✨ Bibliothèque d'éléments…", &App::element_library_open},
                        Case{"🖌 Bibliothèque de brosses…", &App::brush_library_open}}) {
    SCOPED_TRACE(c.entry);
    EditMenu menu;
    menu.ui.click(c.entry);
    EXPECT_TRUE(menu.app().*c.open);
    EXPECT_FALSE(menu.open());
    // The second click comes while the flag is already true: an entry that toggled it would close
    // the window and fail here.
    menu.reopen();
    menu.ui.click(c.entry);
    EXPECT_TRUE(menu.app().*c.open) << "an open window stays open";
  }
}

TEST(EditMenu, SelectionMaskItemsWriteTheRefineRequest) {
  EditMenu menu;
  App& app = menu.app();
  // The submenu opens without a mask; it is its items that are disabled.
  menu.ui.hover("Masque de sélection");
  for (const char* item : {"Contour progressif…", "Dilater…", "Contracter…"}) {
    EXPECT_FALSE(menu.ui.find(item, kSubmenu).enabled) << item << " without a mask";
  }
  struct Case {
    const char* item;
    RefineKind kind;
  };
  for (const Case& c :
       {Case{"Contour progressif…", RefineKind::Feather}, Case{"Dilater…", RefineKind::Dilate},
        Case{"Contracter…", RefineKind::Contract}}) {
    SCOPED_TRACE(c.item);
    // An empty raster is enough to enable the items, since they depend on the mask being present.
    app.pixel_selection_mask = Raster();
    // Cleared before each item, so that the kind and the radius of 4 read afterwards can only come
    // from this click and not from the previous round.
    app.refine_kind.reset();
    app.refine_radius = 0.0f;
    menu.reopen();
    menu.click_through({"Masque de sélection"}, c.item);
    EXPECT_EQ(app.refine_kind, c.kind);
    EXPECT_EQ(app.refine_radius, 4.0f);
    EXPECT_FALSE(menu.open());
  }
}

TEST(EditMenu, ClearLayerEmptiesTheActiveLayer) {
  EditMenu menu;
  // Strokes and pixels are both written without history, so the single undo step counted below is
  // the clearing itself: both kinds of content go in one step.
  menu.layer().strokes = {box(1, 0, 0, 10, 10)};
  menu.layer().raster.set_pixel(1, 1, 0xffffffffu);
  menu.ui.click("Effacer le calque");
  EXPECT_TRUE(menu.layer().strokes.empty());
  EXPECT_TRUE(menu.layer().raster.empty());
  EXPECT_EQ(menu.app().history.undo_list.size(), 1u);
  EXPECT_FALSE(menu.open());
}

// --- The arrange submenus ---

TEST(ArrangeMenus, ItemsInTheirOrderInBothLanguages) {
  // Each case opens one submenu by hovering along its path, then compares the labels drawn in that
  // submenu's window and the places of its separators.
  for (Language lang : {Language::Fr, Language::En}) {
    const bool fr = lang == Language::Fr;
    SCOPED_TRACE(fr ? "fr" : "en");
    struct Case {
      std::vector<const char*> path;
      std::vector<std::string> items;
      std::vector<size_t> separators_after;
    };
    const std::vector<std::string> edges = {
        fr ? "Bords gauches" : "Left edges", fr ? "centres (H)" : "centers (H)",
        fr ? "Bords droits" : "Right edges", fr ? "Bords hauts" : "Top edges",
        fr ? "centres (V)" : "centers (V)",  fr ? "Bords bas" : "Bottom edges"};
    // Align starts with the same six edge entries as its Layers submenu, then adds two distribute
    // entries and Layers; hence separators after rows 6 and 8, against none in the nested one.
    std::vector<std::string> align = edges;
    align.insert(align.end(), {fr ? "Répartir horizontalement" : "Distribute horizontally",
                               fr ? "Répartir verticalement" : "Distribute vertically",
                               fr ? "Calques" : "Layers"});
    const Case cases[] = {
        {{fr ? "Booléens" : "Booleans"},
         {"Union", fr ? "Soustraction" : "Subtract", fr ? "Intersection" : "Intersect"},
         {}},
        {{fr ? "Dégradé" : "Gradient"},
         {fr ? "Linéaire" : "Linear", "Radial", fr ? "Retirer le dégradé" : "Remove gradient"},
         {2}},
        {{fr ? "Disposition" : "Order"},
         {fr ? "Premier plan (Ctrl+Shift+])" : "Bring to front (Ctrl+Shift+])",
          fr ? "Avancer (Ctrl+])" : "Bring forward (Ctrl+])",
          fr ? "Reculer (Ctrl+[)" : "Send backward (Ctrl+[)",
          fr ? "Arrière-plan (Ctrl+Shift+[)" : "Send to back (Ctrl+Shift+[)"},
         {}},
        {{fr ? "Aligner" : "Align"}, align, {6, 8}},
        {{fr ? "Aligner" : "Align", fr ? "Calques" : "Layers"}, edges, {}},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.path.back());
      EditMenu menu;
      set_current_language(lang);
      // Two filled, selected shapes satisfy the strictest entry, Booleans, so every submenu tried
      // here can open.
      menu.layer().strokes = {box(1, 0, 0, 10, 10), box(2, 5, 5, 15, 15)};
      menu.select({1, 2});
      menu.ui.frame();
      const char* windows[] = {"", kSubmenu, kNestedSubmenu};
      for (size_t i = 0; i < c.path.size(); ++i) menu.ui.hover(c.path[i], windows[i]);
      // The window opened by the last hover: ##Menu_00 for a path of one entry, ##Menu_01 for two.
      const char* inside = windows[c.path.size()];
      std::vector<std::string> shown;
      std::vector<float> centres;
      for (const RecordedWidget& w : menu.ui.widgets().widgets()) {
        // The popup and any outer submenu are drawn in the same frame, so their rows have to be
        // left out.
        if (!w.window.starts_with(inside)) continue;
        shown.push_back(w.label);
        centres.push_back(w.centre_y());
      }
      EXPECT_EQ(shown, c.items);
      // Positions are compared only when the labels match: separators_after reads the first two
      // centres without checking that they exist, and a submenu that failed to open would give
      // none.
      if (shown == c.items) {
        EXPECT_EQ(separators_after(centres), c.separators_after);
      }
    }
  }
  set_current_language(Language::Fr);
}

TEST(ArrangeMenus, TheLayersEntryExplainsItself) {
  EditMenu menu;
  set_current_language(Language::En);
  menu.ui.frame();
  menu.ui.hover("Align");
  menu.ui.hover("Layers", kSubmenu);
  EXPECT_EQ(menu.ui.widgets().hover_text(),
            "Aligns the active layer's whole content relative to the document");
  set_current_language(Language::Fr);
  // Redraws the menu in French and starts again from the closed submenus, so both hovers follow
  // the same path as in English.
  menu.reopen();
  menu.ui.hover("Aligner");
  menu.ui.hover("Calques", kSubmenu);
  EXPECT_EQ(menu.ui.widgets().hover_text(),
            "Aligne tout le contenu du calque actif par rapport au document");
}

// Each case gets its own menu with the same three squares, clicks one item and runs its check.
// Since the state is rebuilt each time, the expected numbers do not depend on the order of the
// cases.
TEST(ArrangeMenus, EachItemReachesItsCommandAndClosesTheMenu) {
  // Squares 1 (0…10, z 2), 2 (5…25, z 5) and 3 (50…60, z 9, not selected)
  // on a 1000 px wide document; 1 and 2 are selected; 1 and 3 have a
  // gradient.
  struct Case {
    std::vector<const char*> path;
    const char* item;
    std::function<void(EditMenu&)> check;
  };
  // These helpers take an index into the layer's strokes, not an id: index 0 is square 1. The
  // edges are read from the first point, the square's top left corner.
  auto left = [](EditMenu& m, size_t i) { return m.layer().strokes[i].points[0].pos.x; };
  auto top = [](EditMenu& m, size_t i) { return m.layer().strokes[i].points[0].pos.y; };
  auto z = [](EditMenu& m, size_t i) { return m.layer().strokes[i].z; };
  // Gives an empty optional for a stroke without a gradient, so it can be compared directly with a
  // kind without first checking that the gradient exists.
  auto kind = [](EditMenu& m, size_t i) {
    const std::optional<Gradient>& g = m.layer().strokes[i].gradient;
    return g ? std::optional(g->kind) : std::nullopt;
  };
  // The alignment cases work from the box around the selection, 0…25 on both axes. Square 1 is 10
  // wide, so centring puts its left edge at 12.5 - 5 = 7.5 and aligning right puts it at 25 - 10 =
  // 15; the vertical cases give the same numbers.
  const Case cases[] = {
      {{"Booléens"},
       "Union",
       [](EditMenu& m) {
         EXPECT_EQ(m.layer().strokes.size(), 2u) << "one shape in place of two";
         EXPECT_EQ(m.status(), "Union appliquée.");
       }},
      {{"Booléens"},
       "Soustraction",
       [](EditMenu& m) { EXPECT_EQ(m.status(), "Soustraction appliquée."); }},
      {{"Booléens"},
       "Intersection",
       [](EditMenu& m) { EXPECT_EQ(m.status(), "Intersection appliquée."); }},
      {{"Disposition"},
       "Premier plan (Ctrl+Shift+])",
       [&](EditMenu& m) {
         // The highest z in the layer is 9, so the selected squares get 10 and 11 and keep their
         // order relative to each other.
         EXPECT_EQ(z(m, 0), 10.0);
         EXPECT_EQ(z(m, 1), 11.0);
       }},
      {{"Disposition"},
       "Arrière-plan (Ctrl+Shift+[)",
       [&](EditMenu& m) {
         // Counted down from the lowest z, which is 2: square 2 gets 1 and square 1 gets 0, so
         // square 1 stays beneath square 2.
         EXPECT_EQ(z(m, 1), 1.0);
         EXPECT_EQ(z(m, 0), 0.0);
       }},
      {{"Disposition"},
       "Avancer (Ctrl+])",
       [](EditMenu& m) {
         // Moving by one step is defined for a single element; with two selected the command only
         // writes this message.
         EXPECT_EQ(m.status(), "Avancer/Reculer : sélectionne un seul élément.");
       }},
      {{"Disposition"},
       "Reculer (Ctrl+[)",
       [](EditMenu& m) {
         EXPECT_EQ(m.status(), "Avancer/Reculer : sélectionne un seul élément.");
       }},
      {{"Aligner"},
       "Bords gauches",
       [&](EditMenu& m) {
         EXPECT_EQ(left(m, 1), 0.0f);
         EXPECT_EQ(m.status(), "Éléments alignés.");
       }},
      {{"Aligner"}, "centres (H)", [&](EditMenu& m) { EXPECT_EQ(left(m, 0), 7.5f); }},
      {{"Aligner"}, "Bords droits", [&](EditMenu& m) { EXPECT_EQ(left(m, 0), 15.0f); }},
      {{"Aligner"}, "Bords hauts", [&](EditMenu& m) { EXPECT_EQ(top(m, 1), 0.0f); }},
      {{"Aligner"}, "centres (V)", [&](EditMenu& m) { EXPECT_EQ(top(m, 0), 7.5f); }},
      {{"Aligner"}, "Bords bas", [&](EditMenu& m) { EXPECT_EQ(top(m, 0), 15.0f); }},
      {{"Aligner"},
       "Répartir horizontalement",
       [](EditMenu& m) { EXPECT_EQ(m.status(), "Répartir : au moins 3 éléments."); }},
      {{"Aligner"},
       "Répartir verticalement",
       [](EditMenu& m) { EXPECT_EQ(m.status(), "Répartir : au moins 3 éléments."); }},
      // Gradients go on the selected filled shapes only; square 3 keeps its own.
      {{"Dégradé"},
       "Linéaire",
       [&](EditMenu& m) {
         EXPECT_EQ(kind(m, 0), GradientKind::Linear);
         EXPECT_EQ(kind(m, 1), GradientKind::Linear);
         EXPECT_EQ(kind(m, 2), GradientKind::Radial);
         EXPECT_EQ(m.status(), "Dégradé appliqué à 2 forme(s).");
       }},
      {{"Dégradé"},
       "Radial",
       [&](EditMenu& m) {
         EXPECT_EQ(kind(m, 1), GradientKind::Radial);
         // Square 1 already had a radial gradient ending at (9, 0), so its kind alone would not
         // show that anything happened; the changed end point does.
         EXPECT_NE(m.layer().strokes[0].gradient->to, (Vec2{9, 0})) << "laid over the shape anew";
         EXPECT_EQ(m.status(), "Dégradé appliqué à 2 forme(s).");
       }},
      {{"Dégradé"},
       "Retirer le dégradé",
       [&](EditMenu& m) {
         EXPECT_FALSE(m.layer().strokes[0].gradient);
         EXPECT_FALSE(m.layer().strokes[1].gradient);
         EXPECT_EQ(kind(m, 2), GradientKind::Radial);
         // Two shapes are selected but only square 1 had a gradient to remove, so the count is 1.
         EXPECT_EQ(m.status(), "Dégradé retiré de 1 forme(s).");
       }},
      {{"Aligner", "Calques"},
       "Bords gauches",
       [&](EditMenu& m) {
         // The layer's content spans 0…60 and already touches the left side, so nothing moves and
         // no message is written. The optional is read directly, as status() would hide the
         // difference from an empty text.
         EXPECT_EQ(left(m, 2), 50.0f) << "the whole layer moves, its left edge already at 0";
         EXPECT_FALSE(m.app().status.message);
       }},
      {{"Aligner", "Calques"},
       "Bords droits",
       [&](EditMenu& m) {
         // The content is 60 wide on a 1000 px document and so shifts by 940: square 3 goes from
         // 50 to 990 and square 1 from 0 to 940, keeping their distance.
         EXPECT_EQ(left(m, 2), 990.0f);
         EXPECT_EQ(left(m, 0), 940.0f);
         EXPECT_EQ(m.status(), "Calque aligné.");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path.back()) + " > " + c.item);
    EditMenu menu;
    menu.layer().strokes = {box(1, 0, 0, 10, 10, true, 2), box(2, 5, 5, 25, 25, true, 5),
                            box(3, 50, 50, 60, 60, true, 9)};
    // Indexes, not ids: squares 1 and 3 get the gradient, while the selected square 2 starts
    // without one.
    for (size_t i : {0, 2}) {
      menu.layer().strokes[i].gradient = Gradient{
          GradientKind::Radial, {0, 0}, {9, 0}, {{0, {1, 2, 3, 255}}, {1, {9, 9, 9, 255}}}};
    }
    menu.select({1, 2});
    // Cleared so that a message read by the check comes from the clicked item, and so that a
    // missing message can be checked too.
    menu.app().status = {};
    menu.ui.frame();
    menu.click_through(c.path, c.item);
    // The booleans run as a job.
    finish_long_job(menu.app());
    // Runs only after the job is finished, since the merged shape and its status message do not
    // exist before that.
    c.check(menu);
    EXPECT_FALSE(menu.open()) << "the item closes the whole menu";
  }
}

}  // namespace
}  // namespace morv
