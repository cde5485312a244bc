// The element library, selection refine and documentation windows driven
// through the whole per-frame step on a headless toolkit context.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "imgui_internal.h"
#include "model/raster.hpp"
#include "platform/gui/repaint.hpp"
#include "support/ui_driver.hpp"
#include "editing/shapes.hpp"
#include "ui/fonts.hpp"
#include "ui/icon_text.hpp"
#include "ui/toolbar/tool_table.hpp"
#include "ui/windows/documentation_window.hpp"
#include "ui/windows/element_library_window.hpp"

namespace morv {
namespace {

using testing::UiDriver;

// A free function taking the driver, because the tests below build a fresh one for each case
// instead of sharing a fixture.
void settle(UiDriver& ui) {
  for (int i = 0; i < 3; ++i) ui.frame();
}

// Matches part of the name because Dear ImGui puts the parent's name before a child window's and
// an id after it, so "##documentation_scroll" is not the full name. Returns the first match, or
// null when the window has not been created; callers here use the result unchecked, so the window
// must have been drawn first.
const ImGuiWindow* window_named(std::string_view part) {
  for (const ImGuiWindow* w : GImGui->Windows) {
    if (std::string_view(w->Name).find(part) != std::string_view::npos) return w;
  }
  return nullptr;
}

// The labels recorded in windows whose name holds `part`, in drawing order.
std::vector<RecordedWidget> widgets_in(const UiDriver& ui, std::string_view part) {
  std::vector<RecordedWidget> out;
  for (const RecordedWidget& w : ui.widgets().widgets()) {
    if (w.window.find(part) != std::string::npos) out.push_back(w);
  }
  return out;
}

// The bounding box of the vertices of this colour inside the rectangle;
// empty (min > max) when there is none.
ImRect vertices_of(const ImDrawList* list, ImU32 colour, ImRect within) {
  // Starting inside out lets the first vertex set both corners, and leaves Min above Max when
  // nothing matched, which callers test for.
  ImRect box(ImVec2(FLT_MAX, FLT_MAX), ImVec2(-FLT_MAX, -FLT_MAX));
  for (const ImDrawVert& v : list->VtxBuffer) {
    // The colour must match exactly, alpha included, so faded edge vertices are not counted.
    // Contains leaves out points lying on the right and bottom edges.
    if (v.col == colour && within.Contains(v.pos)) box.Add(v.pos);
  }
  return box;
}

ImRect rect_of(const RecordedWidget& w) { return ImRect(w.min_x, w.min_y, w.max_x, w.max_y); }

TEST(ElementLibraryWindow, FourteenTilesInTheShapeOrderInBothLanguages) {
  struct Case {
    Language language;
    std::string_view window, close;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {Language::Fr,
       "Bibliothèque d'éléments",
       "Fermer",
       {"Cœur", "Bulle", "Badge", "Croix", "Coche", "Bannière", "Flèche →", "Flèche ↑", "Éclair",
        "Repère", "Maison", "Engrenage", "Soleil", "Nuage"}},
      {Language::En,
       "Element library",
       "Close",
       {"Heart", "Speech bubble", "Badge", "Cross", "Checkmark", "Banner", "Arrow →", "Arrow ↑",
        "Bolt", "Pin", "Home", "Gear", "Sun", "Cloud"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.close);
    UiDriver ui;
    set_current_language(c.language);
    ui.app().element_library_open = true;
    settle(ui);
    std::vector<std::string> tiles;
    for (const RecordedWidget& w : widgets_in(ui, c.window)) {
      // Everything but the title and the close button is taken as a tile, so an extra or missing
      // widget also breaks the comparison with the expected names.
      if (w.label == c.close || w.label.find(c.window) != std::string::npos) continue;
      tiles.push_back(w.label);
      EXPECT_EQ(w.max_x - w.min_x, kElementTileSide) << w.label;
      EXPECT_EQ(w.max_y - w.min_y, kElementTileSide) << w.label;
    }
    // Compares order as well as content: the tiles must follow the table, row after row.
    EXPECT_EQ(tiles, c.names);
    EXPECT_TRUE(ui.shown(c.close, icon_text(std::string("✨ ") + std::string(c.window))));
    EXPECT_GE(window_named(c.window)->ContentSize.x, 320.0f);
  }
}

TEST(ElementLibraryWindow, TilesTakeTheButtonColourOfTheirStateAndDrawTheOutline) {
  UiDriver ui;
  ui.app().element_library_open = true;
  settle(ui);
  // The pointer is left on one tile so that a single frame holds both states: this one hovered,
  // the heart idle.
  ui.hover("Bulle");
  const ImDrawList* list = window_named("Bibliothèque d'éléments")->DrawList;
  const ImRect idle = rect_of(ui.find("Cœur"));
  const ImRect hovered = rect_of(ui.find("Bulle"));
  // True when at least one vertex of that style colour lies in the rectangle; an empty box has Min
  // beyond Max.
  auto has = [&](ImGuiCol col, ImRect r) {
    const ImRect box = vertices_of(list, ImGui::GetColorU32(col), r);
    return box.Min.x <= box.Max.x;
  };
  EXPECT_TRUE(has(ImGuiCol_Button, idle));
  EXPECT_FALSE(has(ImGuiCol_ButtonHovered, idle));
  EXPECT_TRUE(has(ImGuiCol_ButtonHovered, hovered));

  // The heart's outline in the text colour, at centre + 24 p, within the
  // anti-aliasing fringe and the mitred tip of its 1.6-point line.
  const TileOutline heart = element_tile_outline(StampShape::Heart, {idle.Min.x, idle.Min.y});
  ImRect want(ImVec2(FLT_MAX, FLT_MAX), ImVec2(-FLT_MAX, -FLT_MAX));
  for (const Vec2 p : heart.points) want.Add(ImVec2(p.x, p.y));
  const ImRect drawn = vertices_of(list, ImGui::GetColorU32(ImGuiCol_Text), idle);
  EXPECT_NEAR(drawn.Min.x, want.Min.x, 1.5f);
  EXPECT_NEAR(drawn.Max.x, want.Max.x, 1.5f);
  EXPECT_NEAR(drawn.Min.y, want.Min.y, 1.5f);
  // y grows downwards, so this is the heart's pointed lower end, where the mitre reaches further
  // than the edges do; hence the wider margin.
  EXPECT_NEAR(drawn.Max.y, want.Max.y, 3.0f);
}

TEST(ElementLibraryWindow, OutlineMapsTheUnitShapeIntoTheInnerSquare) {
  for (size_t i = 0; i < kStampShapeCount; ++i) {
    const auto shape = static_cast<StampShape>(i);
    SCOPED_TRACE(stamp_shape_name(shape));
    const TileOutline out = element_tile_outline(shape, {100, 50});
    const std::vector<Vec2> unit = stamp_shape_outline(shape);
    // The check mark is the one open line; the other shapes are closed.
    EXPECT_EQ(out.closed, shape != StampShape::Checkmark);
    // Without this an empty outline would pass, since the loop below would compare nothing.
    ASSERT_FALSE(out.points.empty());
    for (size_t k = 0; k < out.points.size(); ++k) {
      // The centre lies 36 points in from the corner, at (136, 86) for a tile at (100, 50), and
      // one unit is 24 points. A unit point (0.5, -1) therefore lands at (148, 62).
      EXPECT_EQ(out.points[k].x, 136.0f + unit[k].x * 24.0f);
      EXPECT_EQ(out.points[k].y, 86.0f + unit[k].y * 24.0f);
    }
  }
}

TEST(ElementLibraryWindow, APickAddsOneShapeAndEveryWayOutCloses) {
  struct Case {
    const char* name;
    const char* click;  // a tile or "Fermer"; none: the close button
    size_t strokes;
  };
  // Three ways out of the window: picking a tile adds exactly one stroke, while the close button
  // at the bottom and the one in the title bar add none.
  const Case cases[] = {{"heart", "Cœur", 1}, {"close", "Fermer", 0}, {"title bar", nullptr, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UiDriver ui;
    ui.app().element_library_open = true;
    settle(ui);
    if (c.click) {
      ui.click(c.click);
    } else {
      ui.click_close("✨ Bibliothèque d'éléments");
    }
    ui.frame();
    EXPECT_FALSE(ui.app().element_library_open);
    EXPECT_EQ(ui.app().document.layers[0].strokes.size(), c.strokes);
  }
}

TEST(ElementLibraryWindow, AsksForFramesUntilItsWrappedGridSettles) {
  // The event loop sleeps without input: a window still finding its size
  // must ask for the next frame itself.
  UiDriver ui;
  ui.bodies = editor_window_bodies();
  // Lets the rest of the editor come to rest before the library opens, so that the request checked
  // below comes from the new window and not from the first frames.
  settle(ui);
  ui.app().element_library_open = true;
  clear_due_repaints();
  ui.frame();
  // Zero or less means a frame is due at once. Requests were cleared just before drawing, so this
  // one was made during that frame.
  EXPECT_LE(seconds_until_repaint(), 0.0);
  // The window gets six more frames to find its size. Clearing before each one, and again before
  // the last, keeps an old request from being taken for a new one.
  for (int i = 0; i < 6; ++i) {
    clear_due_repaints();
    ui.frame();
  }
  clear_due_repaints();
  ui.frame();
  EXPECT_GT(seconds_until_repaint(), 0.0) << "settled: no more frames asked for";
}

// A 1280 × 800 page with a 200 × 100 rectangle selected at (100, 100).
void select_rectangle(App& app) {
  std::vector<uint8_t> bytes(size_t{1280} * 800, 0);
  // Rows are stored one after another, 1280 bytes each, so the first selected pixel is byte 100 ×
  // 1280 + 100 = 128100. A hundred rows of 200 give 20000 selected pixels.
  for (size_t y = 100; y < 200; ++y) std::fill_n(bytes.begin() + y * 1280 + 100, 200, 255);
  app.pixel_selection_mask = mask_from_bytes(bytes, 1280, 800);
}

// Needs a mask to be present, as it is dereferenced without a check; the test calls it only for
// the cases that set one.
size_t selected_count(const App& app) {
  const std::vector<uint8_t> bytes = mask_to_bytes(*app.pixel_selection_mask, 1280, 800);
  return static_cast<size_t>(
      std::count_if(bytes.begin(), bytes.end(), [](uint8_t v) { return v; }));
}

TEST(RefineWindow, SliderSeparatorAndButtonsThenApplyOrCancel) {
  struct Case {
    const char* name;
    bool mask;
    const char* click;  // none: the close button
    size_t selected;    // with a mask
    std::string status;
  };
  // Growing by 4 adds a band of 4 along each side, 2 × 4 × 300 = 2400 pixels. The corners are
  // round: each gains the 8 pixels with dx² + dy² ≤ 16, not the full 16 of a square, so 32 in all.
  // The total is 20000 + 2400 + 32 = 22432.
  const Case cases[] = {
      {"apply", true, "Appliquer", 200 * 100 + 2 * 4 * (200 + 100) + 4 * 8, "Sélection dilatée."},
      {"no mask", false, "Appliquer", 0,
       "Aucune sélection par région (rectangle/ellipse/lasso) à dilater."},
      {"cancel", true, "Annuler", 200 * 100, ""},
      {"title bar", true, nullptr, 200 * 100, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UiDriver ui;
    App& app = ui.app();
    if (c.mask) select_rectangle(app);
    // This optional is also the window's open state: giving it a kind opens the window, and each
    // way out empties it.
    app.refine_kind = RefineKind::Dilate;
    app.refine_radius = 4.0f;
    // Sets an empty text rather than no message, so the cases that must leave the status alone can
    // compare with "" like the others.
    app.set_status("");
    settle(ui);
    const RecordedWidget label = ui.find("Rayon (px) :");
    const RecordedWidget slider = ui.find("refine_radius");
    const RecordedWidget apply = ui.find("Appliquer");
    EXPECT_NEAR(label.centre_y(), slider.centre_y(), 1.0f);
    // A gap larger than one item spacing shows that something, the separator, stands between the
    // slider and the buttons.
    EXPECT_GT(apply.min_y, slider.max_y + ImGui::GetStyle().ItemSpacing.y);
    EXPECT_NEAR(ui.find("Annuler").centre_y(), apply.centre_y(), 1.0f);
    EXPECT_GE(window_named("Dilater la sélection")->ContentSize.x, 260.0f);
    // Drawing the window must not put the radius back to a starting value.
    EXPECT_EQ(app.refine_radius, 4.0f) << "kept while open";
    if (c.click) {
      ui.click(c.click);
    } else {
      ui.click_close("Dilater la sélection");
    }
    EXPECT_FALSE(app.refine_kind.has_value());
    EXPECT_EQ(app.status.message, c.status);
    // Having no region to grow is reported as a plain message, not as an error, and the window
    // still closes.
    EXPECT_FALSE(app.status.error);
    if (c.mask) {
      EXPECT_EQ(selected_count(app), c.selected);
    }
  }
}

const std::string kDocWindow = icon_text("📖 Documentation de Morvantine");

// Clicks each header of the documentation in turn.
void toggle_sections(UiDriver& ui, const std::vector<std::string_view>& titles) {
  for (std::string_view title : titles) {
    // Opening or closing a section moves the headers below it, so each one is looked up only after
    // the layout has come to rest. Clicking the same title a second time closes the section again.
    settle(ui);
    ui.click(title, kDocWindow);
  }
  settle(ui);
}

// Names in table order, group by group, which is the order the guide is expected to draw them in.
std::vector<std::string> tool_names() {
  std::vector<std::string> names;
  for (const ToolGroup& g : tool_descriptions()) {
    for (const ToolEntry& e : g.entries) names.emplace_back(e.name);
  }
  return names;
}

// The order matters: sections are opened in this sequence and the names collected are compared
// with the table's, so a group out of place fails the test.
const std::vector<std::string_view> kGroups{
    "Navigation",       "Dessin de base", "Retouche photo (pixel)", "Formes", "Plume et texte",
    "Retouche avancée", "Utilitaires"};

TEST(DocumentationWindow, SectionsStartClosedAndTheGuideShowsEveryToolOnce) {
  for (Language language : {Language::Fr, Language::En}) {
    SCOPED_TRACE(language == Language::Fr ? "fr" : "en");
    UiDriver ui;
    set_current_language(language);
    ui.app().documentation_open = true;
    settle(ui);
    // Only the close button follows the language here; the other texts expected of the page are
    // the same in both runs.
    const std::string_view close = language == Language::Fr ? "Fermer" : "Close";
    for (std::string_view text : std::initializer_list<std::string_view>{
             "Morvantine",
             "Éditeur de dessin et de retouche en local, pensé pour le doigt et le stylet autant "
             "que "
             "pour la souris.",
             "Pourquoi Morvantine ?", "Pourquoi « tactile » ?", "Pourquoi C++ ?",
             "Guide des outils", "Gomme : modes objet et pixel", close}) {
      EXPECT_TRUE(ui.shown(text, icon_text("📖"))) << text;
    }
    for (std::string_view title : kGroups) EXPECT_TRUE(ui.shown(title)) << title;
    // A closed section records none of its contents, so the absence of a text from inside it shows
    // that it starts closed.
    EXPECT_FALSE(ui.shown("Mode objet (par défaut)"));
    EXPECT_FALSE(ui.shown(tool_names()[0], kDocWindow));
    EXPECT_GE(window_named("##documentation_scroll")->ContentSize.x, 460.0f);

    // One section at a time, so that its header stays in view.
    std::vector<std::string> shown;
    const std::vector<std::string> names = tool_names();
    for (std::string_view group : kGroups) {
      SCOPED_TRACE(group);
      toggle_sections(ui, {group});
      for (const RecordedWidget& w : widgets_in(ui, kDocWindow)) {
        // Headers, descriptions and the close button are passed over; only labels equal to a
        // tool's name are kept, repeats included.
        if (std::find(names.begin(), names.end(), w.label) != names.end()) shown.push_back(w.label);
      }
      toggle_sections(ui, {group});
    }
    // Equal lists mean that no tool is missing, repeated or out of order across the groups.
    EXPECT_EQ(shown, names);
    EXPECT_EQ(shown.size(), kToolCount);
  }
}

TEST(DocumentationWindow, EraserSectionAndCloseButton) {
  UiDriver ui;
  ui.app().documentation_open = true;
  toggle_sections(ui, {"Gomme : modes objet et pixel"});
  for (std::string_view text :
       {"La Gomme (E) a deux comportements distincts selon le mode choisi dans sa barre "
        "d'options :",
        "Mode objet (par défaut)", "Mode partiel", "Gomme pixel"}) {
    EXPECT_TRUE(ui.shown(text, kDocWindow)) << text;
  }
  // Close sits at the end of the scrolled page.
  ImGui::SetScrollY(const_cast<ImGuiWindow*>(window_named("##documentation_scroll")), 1e6f);
  // SetScrollY only stores a target. The next frames apply it and limit it to the end of the page,
  // so the huge value above simply means the bottom.
  settle(ui);
  ui.click("Fermer", kDocWindow);
  EXPECT_FALSE(ui.app().documentation_open);
}

TEST(DocumentationWindow, ToolRowTintIsTheStraightFormOfTheToolColour) {
  for (const ToolGroup& g : tool_descriptions()) {
    for (const ToolEntry& e : g.entries) {
      SCOPED_TRACE(e.name);
      const Rgba tool = tool_colour(e.tool);
      const Rgba tint = documentation_tool_tint(tool);
      // 56 is 0.22 × 255 = 56.1, rounded.
      EXPECT_EQ(tint[3], 56);
      for (int k = 0; k < 3; ++k) {
        // Blending the straight tint at 56/255 gives the premultiplied value.
        EXPECT_NEAR(tint[k] * 56.0 / 255.0, std::round(tool[k] * 0.22), 0.5);
      }
    }
  }
}

TEST(DocumentationWindow, ToolRowSquareHoldsTheCentredGlyphInTheToolColour) {
  UiDriver ui;
  // The filled icon face, as the editor installs it.
  ASSERT_TRUE(install_ui_fonts("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
  ui.app().documentation_open = true;
  toggle_sections(ui, {"Navigation"});
  // The first tool of the first group, which is the section just opened.
  const ToolEntry select = tool_descriptions()[0].entries[0];
  const RecordedWidget name = ui.find(select.name, kDocWindow);
  EXPECT_TRUE(ui.shown(select.description, kDocWindow));
  // The square has no label of its own to look up, so its place is worked out from the name beside
  // it: 26 wide, 24 high, ending one item spacing before the text. With a spacing of 8 and a name
  // at x = 100, it spans 66 to 92.
  const ImRect square(name.min_x - ImGui::GetStyle().ItemSpacing.x - 26.0f, name.min_y,
                      name.min_x - ImGui::GetStyle().ItemSpacing.x, name.min_y + 24.0f);
  // The rows are drawn into the scrolling child's own list, not into that of the outer window.
  const ImDrawList* list = window_named("##documentation_scroll")->DrawList;
  const Rgba tool = tool_colour(select.tool);
  const Rgba tint = documentation_tool_tint(tool);
  const ImRect fill = vertices_of(list, IM_COL32(tint[0], tint[1], tint[2], tint[3]), square);
  // Within the anti-aliased fringe, half a point on every side.
  EXPECT_NEAR(fill.GetWidth(), 26.0f, 1.1f);
  EXPECT_NEAR(fill.GetHeight(), 24.0f, 1.1f);
  const ImRect glyph = vertices_of(list, IM_COL32(tool[0], tool[1], tool[2], 255), square);
  // Checked before the centre is used: the middle of an empty inside-out box is a meaningless
  // point, and the message would then blame the position.
  ASSERT_LE(glyph.Min.x, glyph.Max.x) << "no glyph";
  EXPECT_NEAR(glyph.GetCenter().x, square.GetCenter().x, 2.0f);
  EXPECT_NEAR(glyph.GetCenter().y, square.GetCenter().y, 2.0f);
  EXPECT_LE(glyph.GetHeight(), 17.0f) << "drawn at 15, not at the face's 18";
}

}  // namespace
}  // namespace morv
