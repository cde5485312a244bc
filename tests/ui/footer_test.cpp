// The status bar, on a headless toolkit context.
#include "ui/footer.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "app/view_actions.hpp"
#include "support/ui_driver.hpp"
#include "ui/menus/menu_bar.hpp"
#include "ui/widgets.hpp"

namespace morv {
namespace {

using testing::UiDriver;

constexpr std::string_view kBottom = "##morv_bottom";

TEST(StatusBar, ToolSizeStrokesAndLayerTexts) {
  UiDriver ui;
  App& app = ui.app();
  struct Case {
    Language language;
    Tool tool;
    std::string want;
  };
  app.text_size = 28.0f;
  app.eraser_size = 24.0f;
  app.brush_width = 2.5f;  // no decimals, an exact half to the even digit
  const Case cases[] = {
      {Language::Fr, Tool::Text, "Texte · 28 px"},
      {Language::En, Tool::PixelEraser, "Pixel eraser · 24 px"},
      {Language::Fr, Tool::Eraser, "Gomme · 24 px"},
      {Language::Fr, Tool::Select, "↖ Sélection · 2 px"},
      {Language::En, Tool::Star, "★ Star · 2 px"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    set_current_language(c.language);
    app.tool = c.tool;
    EXPECT_EQ(status_bar_texts(app).tool, c.want);
  }
  for (size_t t = 0; t < kToolCount; ++t) {
    app.tool = static_cast<Tool>(t);
    EXPECT_TRUE(status_bar_texts(app).tool.ends_with(" px"));
  }

  set_current_language(Language::En);
  app.document.layers.emplace_back("Top", 2);
  app.document.active_layer = 1;
  Layer& layer = app.document.layers[1];
  layer.strokes.resize(3);
  layer.texts.resize(2);
  layer.images.resize(1);
  const StatusBarTexts texts = status_bar_texts(app);
  EXPECT_EQ(texts.strokes, "Strokes : 3");
  EXPECT_EQ(texts.layer, "Layer 2 · 1280×800");
  set_current_language(Language::Fr);
  EXPECT_EQ(status_bar_texts(app).strokes, "Traits : 3");
  ui.frame();
  EXPECT_TRUE(ui.shown("Calque 2 · 1280×800", kBottom));
}

TEST(StatusBar, ZoomPercentLabel) {
  struct Case {
    float zoom;
    const char* want;
  };
  for (const Case& c : {Case{1.5f, "150 %"}, Case{1.0f, "100 %"}, Case{0.125f, "12 %"},
                        Case{0.1f, "10 %"}, Case{16.0f, "1600 %"}}) {
    EXPECT_EQ(zoom_percent_label(c.zoom), c.want);
  }
}

TEST(StatusBar, ZoomButtonsAndTheirHoverTexts) {
  UiDriver ui;
  App& app = ui.app();
  // From 100 %: the page starts fitted to the canvas.
  ui.frame();
  reset_view_zoom(app);
  struct Case {
    const char* label;
    const char* hover;
  };
  const Case hovers[] = {{kMinusSign, "Zoom arrière"},
                         {"100 %", "Réinitialiser le zoom (100 %)"},
                         {"+", "Zoom avant"},
                         {kFitGlyph, "Ajuster à la fenêtre"}};
  for (const Case& c : hovers) {
    ui.hover(c.label, kBottom);
    EXPECT_EQ(ui.widgets().hover_text(), c.hover);
  }
  ui.click(kMinusSign, kBottom);
  EXPECT_EQ(app.view.zoom, 0.8333333f);
  EXPECT_TRUE(ui.shown("83 %", kBottom)) << "the zoom-out shows in its own frame";
  ui.click("83 %", kBottom);
  EXPECT_EQ(app.view.zoom, 1.0f);
  ui.click("+", kBottom);
  EXPECT_EQ(app.view.zoom, 1.2f);
  ui.click(kFitGlyph, kBottom);
  const ScreenRect canvas = app.canvas_rect;
  const float fit = 0.95f * std::min(canvas.width() / 1280.0f, canvas.height() / 800.0f);
  EXPECT_FLOAT_EQ(app.view.zoom, fit);
  EXPECT_FLOAT_EQ(app.view.pan.x, (canvas.width() - fit * 1280.0f) * 0.5f);
}

// Whether a vertex of the last frame has this opaque colour.
bool drew_colour(std::array<uint8_t, 3> c) {
  const ImU32 want = IM_COL32(c[0], c[1], c[2], 255);
  const ImDrawData* data = ImGui::GetDrawData();
  for (int i = 0; i < data->CmdListsCount; ++i) {
    for (const ImDrawVert& v : data->CmdLists[i]->VtxBuffer) {
      if (v.col == want) return true;
    }
  }
  return false;
}

TEST(ShortcutHint, MessageColoursAndHintByAvailableBytes) {
  UiDriver ui;
  App& app = ui.app();
  app.set_error("Échec");
  ui.frame();
  EXPECT_TRUE(ui.shown("Échec", kBottom));
  EXPECT_TRUE(drew_colour(kStatusErrorColour));
  app.set_status("Fait");
  ui.frame();
  EXPECT_TRUE(drew_colour(kStatusOkColour));
  EXPECT_FALSE(drew_colour(kStatusErrorColour));

  app.status = {};
  struct Case {
    Language language;
    float width;
    bool full;
  };
  // 110 bytes of French hint, 108 of English, as shown with "Ctrl+": more
  // than 6 points per byte.
  const Case cases[] = {{Language::Fr, 661, true},
                        {Language::Fr, 660, false},
                        {Language::En, 649, true},
                        {Language::En, 648, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    set_current_language(c.language);
    const std::string hint = platform_shortcut_text(kShortcutHint.get());
    ASSERT_EQ(hint.size(), c.language == Language::Fr ? 110u : 108u);
    EXPECT_EQ(hint.find("\u2318"), std::string::npos);
    ui.draw_alone("hint", [&] { show_shortcut_hint(app, c.width); });
    EXPECT_EQ(ui.shown(hint, "hint"), c.full);
    EXPECT_EQ(ui.shown(kHintGlyph, "hint"), !c.full);
  }
  // The glyph carries the hint as its hover text; at 1100 points the status
  // bar leaves less room than the French hint needs.
  set_current_language(Language::Fr);
  ui.frame();
  ui.hover(kHintGlyph, kBottom);
  EXPECT_EQ(ui.widgets().hover_text(),
            "V/B/E/L/R/O/T/I/H · Suppr efface · Ctrl+D duplique · Espace=pan · Ctrl+±/0 zoom · "
            "Ctrl+Z · Ctrl+N/O/S/E");
}

// A message wider than its room is cut at its end, so that its label and the
// cause after it stay on screen; the whole text is the hover.
TEST(StatusLine, ALongMessageKeepsItsCauseAndShowsAllOnHover) {
  UiDriver ui;
  App& app = ui.app();
  const std::string cause = "Import du SVG impossible : trop de points";
  const std::string error =
      cause + " : les chemins comptent plus de 1000000 points (données SVG de « /home/ann/"
              "Documents/projets/affiche-du-concert-de-printemps-et-de-la-fete.svg »)";
  app.set_error(error);
  ui.frame();
  const RecordedWidget* shown = nullptr;
  for (const RecordedWidget& w : ui.widgets().widgets()) {
    if (w.window == kBottom && w.label.starts_with(cause)) shown = &w;
  }
  ASSERT_NE(shown, nullptr) << "the cause is visible";
  EXPECT_NE(shown->label, error);
  EXPECT_TRUE(shown->label.ends_with("\u2026")) << shown->label;
  EXPECT_LE(shown->max_x, 1100.0f) << "inside the window";
  const RecordedWidget line = *shown;
  ui.hover_at(line.centre_x(), line.centre_y());
  EXPECT_EQ(ui.widgets().hover_text(), error);

  app.set_status("Fait");
  ui.frame();
  EXPECT_TRUE(ui.shown("Fait", kBottom)) << "a short message stays whole";
}

// What an export leaves out, said after the path, stays readable at the
// editor's default width: the path before it is cut instead. In a window too
// narrow even for the warning, the message is cut at its end as any other.
TEST(StatusLine, AWarningAtTheEndStaysWholeAndThePathBeforeItIsCut) {
  UiDriver ui(std::string("{}"), 1280.0f, 800.0f);
  App& app = ui.app();
  const std::string head =
      "PDF vectoriel enregistré : /home/ann/Documents/projets/affiches/printemps-2026/"
      "Morvantine-1700000000-vector.pdf";
  const std::string warning = " — Non exporté en vectoriel : réglages, masques, pixels.";
  app.set_status(head + warning);
  ui.frame();
  const RecordedWidget* shown = nullptr;
  for (const RecordedWidget& w : ui.widgets().widgets()) {
    if (w.window == kBottom && w.label.starts_with("PDF vectoriel enregistré")) shown = &w;
  }
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(shown->label.ends_with("\u2026" + warning)) << shown->label;
  EXPECT_LE(shown->max_x, 1280.0f);
  ui.hover_at(shown->centre_x(), shown->centre_y());
  EXPECT_EQ(ui.widgets().hover_text(), head + warning);

  const auto width = [](std::string_view text) { return static_cast<float>(text.size()); };
  const std::string cut = fit_status_message(head + warning, 40.0f, width);
  EXPECT_TRUE(cut.starts_with("PDF vectoriel")) << cut;
  EXPECT_TRUE(cut.ends_with("\u2026")) << cut;
}

}  // namespace
}  // namespace morv
