// The tool strip and the tool table, on a headless toolkit context.
#include "ui/toolbar/tool_strip.hpp"

#include <gtest/gtest.h>

#include <set>

#include "app/app_new.hpp"
#include "prefs/settings_store.hpp"
#include "support/ui_driver.hpp"
#include "support/written_settings.hpp"
#include "ui/fonts.hpp"
#include "ui/toolbar/tool_table.hpp"

namespace morv {
namespace {

using testing::UiDriver;

// Tests the tool table directly through tool_descriptions and its companions, and the strip by
// running frames on UiDriver, which finds recorded widgets by their visible label within the
// window named here. Strip tests click or hover, then read App state, hover text or stored
// settings. Labels are French until a test switches the language, so a lookup must use the
// language that was last drawn. Where a test writes App directly, a later frame has to draw the
// change before the widgets are read.
constexpr std::string_view kTop = "##morv_top";

TEST(ToolTable, GroupsEntriesAndTexts) {
  testing::UiDriver ui;  // resets the language afterwards
  const std::vector<std::pair<std::string_view, std::string_view>> want_groups = {
      {"navigation", "Navigation"},        {"drawing", "Dessin"},
      {"photo_retouch", "Retouche photo"}, {"shapes", "Formes"},
      {"pen_text", "Plume & Texte"},       {"local_effects", "Effets locaux"},
      {"composition", "Composition"}};
  const std::vector<ToolGroup> groups = tool_descriptions();
  ASSERT_EQ(groups.size(), want_groups.size());
  // The set and the counter catch different slips: one tool listed twice in place of another
  // leaves count equal to kToolCount but makes seen one smaller.
  std::set<Tool> seen;
  size_t count = 0;
  for (size_t i = 0; i < groups.size(); ++i) {
    EXPECT_EQ(groups[i].id, want_groups[i].first);
    EXPECT_EQ(groups[i].title, want_groups[i].second);
    for (const ToolEntry& e : groups[i].entries) {
      seen.insert(e.tool);
      ++count;
      EXPECT_FALSE(e.name.empty());
      EXPECT_FALSE(e.description.empty());
      // Index 3 is alpha. The table holds opaque colours; the button look further down puts its
      // own alpha, 115 or 41, on the first three channels.
      EXPECT_EQ(tool_colour(e.tool)[3], 255);
    }
  }
  EXPECT_EQ(count, kToolCount);
  EXPECT_EQ(seen.size(), kToolCount) << "every tool once";
  EXPECT_EQ(groups[3].entries.size(), 6u);
  EXPECT_EQ(groups[0].entries[1].tool, Tool::Hand);

  struct Case {
    Language language;
    // Both indexes count from zero in table order, so {5, 6} is the seventh entry of
    // local_effects.
    size_t group, entry;
    Tool tool;
    std::string_view name, description;
  };
  const Case cases[] = {
      {Language::Fr, 0, 0, Tool::Select, "Sélection (V)",
       "Sélectionner, déplacer, redimensionner et tourner des éléments"},
      {Language::En, 1, 1, Tool::Pencil, "Pencil",
       "Same as the brush, with the “Fine pencil” preset (thin, hard edge) already applied"},
      {Language::Fr, 1, 1, Tool::Pencil, "Crayon",
       "Comme le pinceau, avec le préréglage « Crayon fin » (trait fin, bord net) déjà appliqué"},
      {Language::Fr, 2, 4, Tool::HealingBrush, "Correcteur",
       "⌥+clic = définir la source ; glisser = recopie la texture en s'adaptant à la couleur "
       "environnante"},
      {Language::En, 5, 6, Tool::Smudge, "Smudge",
       "Pushes color along the drag, like a finger in wet paint"},
      {Language::En, 6, 2, Tool::Gradient, "Gradient",
       "Drag over a selected filled shape to place the gradient points"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set_current_language(c.language);
    // Looked up again for each case because the texts follow the language set just before. The
    // entry is copied, so it does not depend on how long the returned table lives.
    const ToolEntry e = tool_descriptions()[c.group].entries[c.entry];
    EXPECT_EQ(e.tool, c.tool);
    EXPECT_EQ(e.name, c.name);
    EXPECT_EQ(e.description, c.description);
  }
  EXPECT_EQ(tool_colour(Tool::Select), (Rgba{0x2F, 0x6F, 0xED, 255}));
  EXPECT_EQ(tool_colour(Tool::Gradient), (Rgba{0xE0, 0x5A, 0x8E, 255}));
  EXPECT_EQ(tool_glyph(Tool::PixelBrush), tool_glyph(Tool::Brush));
  EXPECT_EQ(tool_binding(Tool::Hand), BindableTool::Pan);
  // Having no binding goes with the Pencil hover text checked below, which has no shortcut line.
  EXPECT_EQ(tool_binding(Tool::Pencil), std::nullopt);
}

TEST(ToolStrip, CollapsedGroupsShowOnlyTheCurrentTool) {
  UiDriver ui;
  // Photo retouch, local effects and composition start collapsed.
  for (const char* shown : {"Sélection (V)", "Crayon", "Plume (P)", "Formes", "Retouche photo"}) {
    EXPECT_TRUE(ui.shown(shown, kTop)) << shown;
  }
  for (const char* hidden : {"Pinceau pixel", "Densité -", "Règle", "Ligne (L)"}) {
    EXPECT_FALSE(ui.shown(hidden, kTop)) << hidden;
  }
  // Set on App without a click: a collapsed group has to follow the current tool however it was
  // changed. Burn is the button "Densité +", while its neighbour "Densité -" stays hidden.
  ui.app().tool = Tool::Burn;
  ui.frame();
  EXPECT_TRUE(ui.shown("Densité +", kTop));
  EXPECT_FALSE(ui.shown("Densité -", kTop));
  ui.hover("Effets locaux", kTop);
  EXPECT_EQ(ui.widgets().hover_text(), "Effets locaux (replié)");
  ui.hover("Dessin", kTop);
  // The trailing space belongs to the expected text of an open group; the comparison is exact, so
  // trimming it fails here.
  EXPECT_EQ(ui.widgets().hover_text(), "Dessin ");
}

TEST(ToolStrip, ToggleIsWrittenAtOnceAndReadAtTheNextStart) {
  UiDriver ui;
  ui.click("Retouche photo", kTop);
  ui.click("Dessin", kTop);
  ui.frame();
  EXPECT_TRUE(ui.shown("Pinceau pixel", kTop));
  EXPECT_FALSE(ui.shown("Crayon", kTop));
  // The start set is photo_retouch, local_effects and composition. The first click takes
  // photo_retouch out and the second puts drawing in, which leaves these three.
  const std::set<std::string> want{"composition", "drawing", "local_effects"};
  const auto stored = testing::written_settings(ui.app()).collapsed_toolbar_groups;
  // Compared as a set, so the order of the stored list is free.
  EXPECT_EQ(std::set<std::string>(stored.begin(), stored.end()), want);
  // A second App built on the same environment must get the set back from what the first one
  // wrote.
  EXPECT_EQ(app_new(ui.env(), install_interface_fonts)->collapsed_toolbar_groups, want);
}

TEST(ToolStrip, ShapesNeverCollapse) {
  // Both groups are stored as collapsed. Drawing does fold, which shows that the list was read and
  // that shapes is exempt from it.
  UiDriver ui(R"({"collapsed_toolbar_groups":["shapes","drawing"]})");
  EXPECT_TRUE(ui.shown("Formes", kTop));
  EXPECT_FALSE(ui.shown("Crayon", kTop));
  ui.hover("Formes", kTop);
  EXPECT_TRUE(ui.widgets().hover_text().starts_with("Rectangle (R) — "))
      << "a non-shape tool shows Rectangle";
}

TEST(ShapesPopup, PickEscapeAndClicksOutsideClose) {
  UiDriver ui;
  // One entry of the popup stands for the whole popup; the window name keeps the lookup away from
  // the strip.
  auto popup_open = [&] { return ui.shown("Ellipse (O)", "##Popup"); };
  ui.click("Formes", kTop);
  ASSERT_TRUE(popup_open());
  const RecordedWidget ellipse = ui.find("Ellipse (O)", "##Popup");
  EXPECT_GE(ellipse.min_y, ui.find("Formes", kTop).max_y) << "below the button";
  ui.click("Ellipse (O)", "##Popup");
  ui.frame();
  EXPECT_EQ(ui.app().tool, Tool::Ellipse);
  EXPECT_FALSE(popup_open()) << "a pick closes it";
  ui.hover("Formes", kTop);
  EXPECT_TRUE(ui.widgets().hover_text().starts_with("Ellipse (O) — "));

  ui.click("Formes", kTop);
  ASSERT_TRUE(popup_open());
  ui.press_escape();
  EXPECT_FALSE(popup_open());

  ui.click("Formes", kTop);
  ASSERT_TRUE(popup_open());
  ui.click_at(500, 400);  // on the canvas
  ui.frame();
  EXPECT_FALSE(popup_open());

  ui.click("Formes", kTop);
  ASSERT_TRUE(popup_open());
  // The button lies outside the popup, so this click could both dismiss it and open it again. The
  // check after one more frame catches a popup that came back.
  ui.click("Formes", kTop);
  ui.frame();
  EXPECT_FALSE(popup_open()) << "the button toggles it";
  // Escape, the canvas click and the second button click must all leave the earlier pick in place.
  EXPECT_EQ(ui.app().tool, Tool::Ellipse);
}

TEST(ToolButton, SizeLooksAndHoverText) {
  UiDriver ui;
  const RecordedWidget select = ui.find("Sélection (V)", kTop);
  EXPECT_EQ(select.max_x - select.min_x, kToolButtonWidth);
  EXPECT_EQ(select.max_y - select.min_y, kToolButtonHeight);

  struct Look {
    bool current, hovered;
    Rgba fill, glyph;
  };
  const Rgba c = tool_colour(Tool::Eraser);
  const Rgba white{255, 255, 255, 255};
  // Being current wins over being hovered, hence two equal rows. Otherwise the fill is the tool's
  // colour at alpha 115 when hovered and 41 when idle, and only the idle glyph takes the tool's
  // colour.
  for (const Look& l : {Look{true, false, c, white}, Look{true, true, c, white},
                        Look{false, true, {c[0], c[1], c[2], 115}, white},
                        Look{false, false, {c[0], c[1], c[2], 41}, c}}) {
    const ToolButtonLook look = tool_button_look(Tool::Eraser, l.current, l.hovered);
    EXPECT_EQ(look.fill, l.fill);
    EXPECT_EQ(look.glyph, l.glyph);
  }

  // Rebinding changes the shortcut line only: the "(V)" is part of the tool's name and stays, even
  // with K bound.
  ui.app().keybindings.tool_key(BindableTool::Select) = Key::K;
  ui.hover("Sélection (V)", kTop);
  EXPECT_EQ(ui.widgets().hover_text(),
            "Sélection (V) — Sélectionner, déplacer, redimensionner et tourner des éléments\n"
            "Raccourci : K");
  set_current_language(Language::En);
  ui.frame();
  ui.hover("Select (V)", kTop);
  EXPECT_EQ(ui.widgets().hover_text(),
            "Select (V) — Select, move, resize and rotate elements\nShortcut : K");
  ui.hover("Pencil", kTop);
  EXPECT_EQ(ui.widgets().hover_text(),
            "Pencil — Same as the brush, with the “Fine pencil” preset (thin, hard edge) already "
            "applied");
}

TEST(ToolButton, ClickMakesTheToolCurrentAndPencilAppliesItsBrush) {
  UiDriver ui;
  App& app = ui.app();
  ui.click("Main (H)", kTop);
  EXPECT_EQ(app.tool, Tool::Hand);
  app.tool = Tool::Pencil;
  // Pencil is already current here, so the drop from 25 to 2 shows that a click applies the preset
  // even when the tool does not change.
  app.brush_width = 25.0f;
  ui.click("Crayon", kTop);
  EXPECT_EQ(app.tool, Tool::Pencil);
  EXPECT_EQ(app.brush_width, 2.0f);
  EXPECT_EQ(app.status.message, "Pinceau appliqué « Crayon fin ».");
}

TEST(ToolStrip, NarrowWindowWrapsTheStrip) {
  UiDriver ui("{}", 400.0f, 600.0f);
  const RecordedWidget first = ui.find("Sélection (V)", kTop);
  const RecordedWidget last = ui.find("Texte (T)", kTop);
  EXPECT_GT(last.min_y, first.max_y);
  for (const RecordedWidget& w : ui.widgets().widgets()) {
    // The menu bar's widgets are recorded under the same window name; the height test leaves them
    // out, so the limit of 390 applies to the rows below the bar.
    if (w.window == kTop && w.min_y > ImGui::GetFrameHeight()) {
      EXPECT_LE(w.max_x, 400.0f - 10.0f) << w.label;
    }
  }
}

}  // namespace
}  // namespace morv
