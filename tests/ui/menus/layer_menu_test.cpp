// The Layer menu and its two submenus on the headless UI driver.
#include "ui/menus/layer_menu.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/commands/document/document_actions.hpp"
#include "menu_host.hpp"
#include "ui/menus/menu_bar.hpp"

namespace morv {
namespace {

using testing::MenuHost;

// Exercises the Layer menu and its two submenus in a MenuHost, from the layout of the entries to
// the layers they create. items() gives the top-level labels in drawing order for one language,
// and the layout test uses their positions to locate the separator and the one entry with a hover
// text. The other tests click the French labels, then read the result from the App, mostly through
// document.active_layer, since a newly added layer becomes the active one. Enabling is worked out
// on each frame, so a frame must run after the document changes and before an entry's state is
// read.
const std::vector<std::string>& items(Language lang) {
  static const std::vector<std::string> fr = {
      "Ajouter", "Ajouter un calque d'ajustement", "Nouveau calque de remplissage", "Dupliquer",
      "Fusionner vers le bas", "Aplatir", "Grouper avec le dessous", "Dégrouper ce calque"};
  static const std::vector<std::string> en = {
      "Add", "Add adjustment layer", "New fill layer", "Duplicate",
      "Merge down", "Flatten", "Group with below", "Ungroup this layer"};
  return lang == Language::Fr ? fr : en;
}

TEST(LayerMenu, EightItemsInOrderWithOneSeparatorAndOneHoverText) {
  for (Language lang : {Language::Fr, Language::En}) {
    SCOPED_TRACE(language_debug_name(lang));
    MenuHost menu(layer_menu);
    set_current_language(lang);
    menu.ui.frame();
    std::vector<float> tops;
    // Centres: a submenu entry records its text line, a command entry its row.
    for (const std::string& item : items(lang)) tops.push_back(menu.ui.find(item).centre_y());
    // Eight items give seven gaps, gaps[i] being the step from item i to item i + 1; gaps[5] is
    // therefore the one between Flatten and Group with below, and gaps[0] serves as the plain
    // spacing.
    std::vector<float> gaps;
    for (size_t i = 1; i < tops.size(); ++i) gaps.push_back(tops[i] - tops[i - 1]);
    for (size_t i = 0; i < gaps.size(); ++i) {
      SCOPED_TRACE(items(lang)[i + 1]);
      EXPECT_GT(gaps[i], 0.0f);
      // The separator stands between Flatten and Group with below only.
      if (i == 5) {
        EXPECT_GT(gaps[i], gaps[0] + 2.0f);
      } else {
        EXPECT_NEAR(gaps[i], gaps[0], 0.5f);
      }
    }
    const bool fr = lang == Language::Fr;
    for (const std::string& item : items(lang)) {
      SCOPED_TRACE(item);
      menu.ui.hover(item);
      const std::string want =
          item == items(lang)[1]
              ? (fr ? "Non destructif : réversible, re-réglable (change le filtre à tout moment)"
                    : "Non-destructive: reversible, re-adjustable (change the filter anytime)")
              : "";
      EXPECT_EQ(menu.ui.widgets().hover_text(), want);
      // The menu may no longer be open after a hover, and the next item can only be hovered in an
      // open one.
      if (!menu.open()) menu.reopen();
    }
  }
}

TEST(LayerMenu, EnablingFollowsTheLayersOfEachFrame) {
  struct Case {
    const char* name;
    size_t layers;
    uint64_t active;
    bool merge, flatten, group;
  };
  // Merging and grouping need a layer under the active one, so they are refused at index 0
  // whatever the count. Flattening only needs more than one layer, which is why it is allowed for
  // the lowest of three.
  const Case cases[] = {
      {"one layer", 1, 0, false, false, false},
      {"the lowest of three", 3, 0, false, true, false},
      {"the middle of three", 3, 1, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MenuHost menu(layer_menu);
    App& app = menu.ui.app();
    // Counts from 1 because a new document already holds one layer.
    for (size_t i = 1; i < c.layers; ++i) add_layer(app);
    // Set after the layers are added, because adding one moves the active index.
    app.document.active_layer = c.active;
    menu.ui.frame();
    EXPECT_EQ(menu.ui.find("Fusionner vers le bas").enabled, c.merge);
    EXPECT_EQ(menu.ui.find("Aplatir").enabled, c.flatten);
    EXPECT_EQ(menu.ui.find("Grouper avec le dessous").enabled, c.group);
    for (const char* always : {"Ajouter", "Dupliquer", "Dégrouper ce calque"}) {
      EXPECT_TRUE(menu.ui.find(always).enabled) << always;
    }
  }

  MenuHost menu(layer_menu);
  menu.ui.click("Ajouter");
  EXPECT_EQ(menu.ui.app().document.layers.size(), 2u);
  EXPECT_EQ(menu.ui.app().document.layers[1].name, "Calque 2");
  menu.ui.frame();
  EXPECT_FALSE(menu.open()) << "an item closes the menu";
  menu.reopen();
  EXPECT_TRUE(menu.ui.find("Aplatir").enabled);
  // The undo is called on the App while the menu stays open, so the entries must pick up the
  // single remaining layer without being reopened.
  menu.ui.app().undo();
  menu.ui.frame();
  EXPECT_FALSE(menu.ui.find("Aplatir").enabled) << "the next frame follows the undo";
  EXPECT_FALSE(menu.ui.find("Fusionner vers le bas").enabled);
}

TEST(LayerMenu, AdjustmentEntriesAddTheirStartingAdjustment) {
  struct Case {
    std::string label;
    Adjustment want;
  };
  std::vector<Case> cases;
  // The presets come from the enum and its count, with labels from the same display-name function,
  // so their order here is the declaration order.
  for (size_t i = 0; i < kAdjustmentPresetCount; ++i) {
    const auto preset = static_cast<AdjustmentPreset>(i);
    cases.push_back({std::string(adjustment_preset_display_name(preset)), Adjustment::Preset{preset}});
  }
  const std::vector<Case> parametric = {
      {"Niveaux…", Adjustment::default_levels()},
      {"Teinte/Saturation…", Adjustment::default_hue_saturation()},
      {"Courbes…", Adjustment::default_curves_free()},
      {"Distorsion…", Adjustment::default_distortion()},
      {"Aberration chromatique…", Adjustment::default_chromatic_aberration()},
      {"Flou de mouvement…", Adjustment::default_motion_blur()},
      {"Bokeh…", Adjustment::default_bokeh()},
      {"Duotone…", Adjustment::default_duotone()},
      {"Warp Arc…", Adjustment::default_arc_warp()},
  };
  cases.insert(cases.end(), parametric.begin(), parametric.end());
  // 17 presets and 9 parametric entries; a new preset changes this total and the layer count at
  // the end of the test.
  ASSERT_EQ(cases.size(), 26u);

  MenuHost menu(layer_menu);
  App& app = menu.ui.app();
  menu.ui.hover("Ajouter un calque d'ajustement");
  // Declaration order, the presets above the separator and the rest below.
  float previous = -1.0f, gap = 0.0f;
  for (size_t i = 0; i < cases.size(); ++i) {
    const RecordedWidget w = menu.ui.find(cases[i].label, "##Menu_");
    // The step between the first two presets is the reference spacing. The separator is looked for
    // at index 17, the first parametric entry, by which time gap has been set.
    if (i == 1) gap = w.min_y - previous;
    if (i == kAdjustmentPresetCount) {
      EXPECT_GT(w.min_y - previous, gap + 2.0f) << "separator";
    }
    EXPECT_GT(w.min_y, previous) << cases[i].label;
    previous = w.min_y;
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    menu.click_in_submenu("Ajouter un calque d'ajustement", c.label);
    // Looked up again in each round through the active index, so the check also relies on the new
    // layer having become active.
    const Layer& added = app.document.layers[app.document.active_layer];
    EXPECT_EQ(added.adjustment, c.want);
    menu.ui.frame();
    EXPECT_FALSE(menu.open()) << "the whole menu closes";
  }
  // The layer the document started with plus one for each of the 26 entries: the layers pile up,
  // as nothing is undone between rounds.
  EXPECT_EQ(app.document.layers.size(), 27u);
}

TEST(LayerMenu, CurvesStartAsFourIdentityCurves) {
  const Adjustment adjustment = Adjustment::default_curves_free();
  const auto* curves = adjustment.as<Adjustment::CurvesFree>();
  ASSERT_NE(curves, nullptr);
  // Two points on the diagonal, from (0, 0) to (255, 255), map each value to itself, so a new
  // curves layer leaves the picture as it was until a point is moved.
  const std::vector<CurvePoint> identity = {{0, 0}, {255, 255}};
  for (const auto* curve : {&curves->master, &curves->r, &curves->g, &curves->b}) {
    EXPECT_EQ(*curve, identity);
  }
}

TEST(LayerMenu, FillEntriesCoverThePage) {
  constexpr Rgba kBlack{0, 0, 0, 255}, kWhite{255, 255, 255, 255};
  struct Case {
    const char* label;
    LayerFill want;
  };
  // The gradients are worked out from the page: 800 / 2 = 400 gives the middle height. The linear
  // one runs from the left edge to the right edge at that height, black to white; the radial one
  // starts at the centre, (1280 / 2, 400) = (640, 400), and reaches the right edge, white to
  // black.
  const Case cases[] = {
      {"Uni", LayerFill::Solid{Rgba{128, 128, 128, 255}}},
      {"Dégradé linéaire",
       LayerFill::Linear{Gradient{GradientKind::Linear, {0, 400}, {1280, 400},
                                  {{0.0f, kBlack}, {1.0f, kWhite}}}}},
      {"Dégradé radial",
       LayerFill::Radial{Gradient{GradientKind::Radial, {640, 400}, {1280, 400},
                                  {{0.0f, kWhite}, {1.0f, kBlack}}}}},
  };
  MenuHost menu(layer_menu);
  App& app = menu.ui.app();
  // The coordinates expected above hold for this page size only, so the test stops here if the
  // default document changes.
  ASSERT_EQ(app.document.size, (Size2u{1280, 800}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    menu.click_in_submenu("Nouveau calque de remplissage", c.label);
    EXPECT_EQ(app.document.layers[app.document.active_layer].fill, c.want);
    menu.ui.frame();
    EXPECT_FALSE(menu.open());
  }
}

TEST(LayerMenu, GroupAndUngroupFromTheMenu) {
  MenuHost menu(layer_menu);
  App& app = menu.ui.app();
  // Grouping needs a layer below the active one; the frame that follows redraws the entry as
  // enabled before it is clicked.
  add_layer(app);
  menu.ui.frame();
  menu.ui.click("Grouper avec le dessous");
  EXPECT_EQ(app.document.layers[0].group, "Groupe 3");
  EXPECT_EQ(app.document.layers[1].group, "Groupe 3");
  EXPECT_EQ(app.status.message, "Calques groupés.");
  menu.reopen();
  menu.ui.click("Dégrouper ce calque");
  // Ungrouping takes only the active layer out. The lower one keeps its group name, so a group may
  // be left with a single member.
  EXPECT_EQ(app.document.layers[1].group, std::nullopt);
  EXPECT_EQ(app.document.layers[0].group, "Groupe 3");
}

}  // namespace
}  // namespace morv
