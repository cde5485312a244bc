// Every text of the top area and the status bar can be drawn: each character
// is in the font atlas or has a display substitute (icon_text).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/app.hpp"
#include "app/commands/document/history_jump.hpp"
#include "app/commands/document/history_limit.hpp"
#include "app/commands/layers/adjustment_controls.hpp"
#include "app/commands/layers/layer_properties_ops.hpp"
#include "app/settings_report.hpp"
#include "app/tool_actions.hpp"
#include "base/text_util.hpp"
#include "editing/shapes.hpp"
#include "support/headless_imgui.hpp"
#include "ui/fonts.hpp"
#include "ui/footer.hpp"
#include "ui/icon_glyphs.hpp"
#include "ui/icon_text.hpp"
#include "ui/layers/curve_editor.hpp"
#include "ui/layers/element_list.hpp"
#include "ui/layers/history_list.hpp"
#include "ui/layers/layer_properties.hpp"
#include "ui/layers/layer_row.hpp"
#include "ui/layers/layers_panel.hpp"
#include "ui/layers/panel_commands.hpp"
#include "ui/menus/canvas_context_menu.hpp"
#include "ui/menus/menu_bar.hpp"
#include "ui/toolbar/selection_options_bar.hpp"
#include "ui/toolbar/tool_strip.hpp"
#include "ui/toolbar/top_area.hpp"
#include "ui/windows/refine_controls.hpp"

namespace morv {
namespace {

// Returns copies of the texts in one language. The language is switched first because the getters
// below are read after it, and it stays switched on return, so the caller has to set back the one
// it wants. Duplicates do no harm: the list is only read character by character.
std::vector<std::string> texts_of_language(Language language) {
  set_current_language(language);
  std::vector<std::string> texts;
  // The view parameter takes literals and returned strings alike. emplace_back copies the
  // characters at once, so a temporary only has to live until the end of the call.
  auto add = [&](std::string_view t) { texts.emplace_back(t); };
  for (const ToolGroup& g : tool_descriptions()) {
    add(g.title);
    add(group_hover_text(g.title, true));
    for (const ToolEntry& e : g.entries) {
      // A new App for each tool, so that a status message left by the tool chosen before cannot
      // pass for this one's.
      App app;
      add(tool_hover_text(app, e.tool, e.name, e.description));
      choose_tool(app, e.tool);
      // The message is optional: a tool that sets none adds nothing, and it must be tested before
      // it is dereferenced.
      if (app.status.message) add(*app.status.message);
    }
  }
  for (const StatusToolLabel& l : kStatusToolLabels) add(l.label.get());
  for (const UiText& t : {kStatusStrokes, kStatusLayer, kStatusZoomOutHover, kStatusZoomInHover,
                          kStatusFitHover, kShortcutHint, kUndoHover, kRedoHover,
                          kQuickZoomOutHover, kQuickZoomInHover, kResetZoomHover}) {
    add(t.get());
  }
  App app;
  app.document.size = {1280, 800};
  const StatusBarTexts bar = status_bar_texts(app);
  for (const std::string* t : {&bar.tool, &bar.strokes, &bar.layer}) add(*t);
  for (const UiText& t : kLeadingMenuTitles) add(t.get());
  for (const UiText& t : kWindowButtonLabels) add(t.get());
  for (const UiText& t : kTrailingMenuTitles) add(t.get());
  // Each window is paired with each refine kind, so a title that depends on the kind is covered
  // without naming its window here. The other windows only add the same title three times.
  for (size_t i = 0; i < kFloatingWindowCount; ++i) {
    for (RefineKind kind : {RefineKind::Feather, RefineKind::Dilate, RefineKind::Contract}) {
      add(floating_window_title(static_cast<FloatingWindow>(i), kind).get());
    }
  }
  for (const UiText& t :
       {kLayersHeading, kActiveLayerLabel, kDragHandleHover, kVisibilityHover, kLockHover,
        kPositionLockHover, kAlphaLockHover, kColorTagHover, kNameHover, kNoColorTag}) {
    add(t.get());
  }
  // One layer is labelled twice: first clipped at 0.4 opacity, then with an adjustment on top of
  // that, so both forms of the row label reach the list.
  Layer layer("Ombre", 1);
  layer.clip = true;
  layer.opacity = 0.4f;
  add(layer_row_label(layer));
  layer.adjustment = Adjustment{Adjustment::Levels{}};
  add(layer_row_label(layer));
  for (const char* glyph : icon_glyph::kAll) add(glyph);
  // The active-layer rows, the adjustment and fill controls, the curve editor.
  for (const UiText& t :
       {kPositionLockLabel, kAlphaLockLabel, kPositionLockRowHover, kAlphaLockRowHover, kClipLabel,
        kClipAdjustmentHover, kClipHover, kEditMaskLabel, kEditMaskHover, kRemoveStyleHover,
        kOffsetXLabel, kOffsetYLabel, kStyleBlurLabel, kStrokeWidthLabel, kOpacityLabel,
        kBlendLabel, kStylesLabel, kAddStyleFace, kRemoveMaskLabel, kAddMaskLabel,
        kAdjustmentRowLabel, kFillRowLabel, kFillColorLabel, kCurveEditorHelp}) {
    add(t.get());
  }
  for (const UiText& t : kCurveChannelLabels) add(t.get());
  for (const LayerStyleKind& kind : layer_style_kinds()) {
    add(kind.label.get());
    add(layer_style_header(kind.make()).get());
  }
  for (const AdjustmentKindEntry& e : adjustment_kind_entries()) {
    add(adjustment_kind_entry_label(e));
    add(adjustment_display_name(e.value));
  }
  // Added by hand because the three-point Curves are another type than the free curves that the
  // kind list makes for "Courbes".
  add(adjustment_display_name(Adjustment{Adjustment::Curves{}}));
  for (const AdjustmentParam& p : adjustment_params()) {
    add(p.spec->label.get());
    add(p.spec->suffix);
    if (p.spec->hover) add(p.spec->hover->get());
  }
  // Kind 0 keeps what a new LayerFill holds, the solid colour. Kinds 1 and 2 replace it, so the
  // three passes give the solid, linear and radial labels.
  for (size_t kind = 0; kind < 3; ++kind) {
    LayerFill fill;
    if (kind == 1) fill.value.emplace<LayerFill::Linear>();
    if (kind == 2) fill.value.emplace<LayerFill::Radial>();
    add(fill_kind_label(fill).get());
  }
  // The cast relies on the modes being numbered from 0 without gaps up to kBlendModeCount - 1.
  for (size_t i = 0; i < kBlendModeCount; ++i) add(blend_mode_display_name(static_cast<BlendMode>(i)));
  // The command rows, filter, group header, element and history lists, the
  // canvas menu and the refine controls.
  for (const UiText& t :
       {kAddLayerLabel, kDuplicateLayerLabel, kDuplicateLayerHover, kDeleteLayerLabel,
        kMoveUpLabel, kMoveDownLabel, kMergeLabel, kMergeHover, kFlattenLabel, kFlattenHover,
        kPickedLayersLabel, kClearPickLabel, kDistributeLabel, kDistributeHover, kFilterHint,
        kGroupToggleHover, kElementListLabel, kElementRowHover, kHistorySectionTitle,
        kNoElementSelected, kRefineRadiusLabel, kRefineApplyLabel, kRefineCancelLabel}) {
    // The shortcut is converted before it is added, so the characters checked are the converted
    // ones, not those of the stored text.
    add(platform_shortcut_text(t.get()));
  }
  for (const UiText& t : kCanvasMenuEntries) add(platform_shortcut_text(t.get()));
  for (const char* t : {kAddLayerGlyph, kDuplicateLayerGlyph, kDeleteLayerGlyph, kFilterGlyph,
                        kGroupToggleGlyph, kDistributeHorizontal, kDistributeVertical,
                        "Image ⚠ 1600×1200 > 800×600", "Image · 800×600"}) {
    add(t);
  }
  // The Select tool's commands: the bar, its crop rows and their statuses.
  for (const SelectionControl& c : selection_controls()) {
    add(tr(c.fr, c.en));
    add(platform_shortcut_text(tr(c.hover_fr, c.hover_en)));
  }
  // These pairs are literals, not shared constants: a text reworded elsewhere is covered here only
  // once its pair is changed too. Numbers such as the 3 shapes are samples.
  for (const auto& [fr, en] : std::initializer_list<std::pair<const char*, const char*>>{
           {"Ratio :", "Ratio:"},
           {"Libre", "Free"},
           {"1:1 4:3 16:9 A4", "1:1 4:3 16:9 A4"},
           {"Redressement :", "Straighten:"},
           {"Redresse l'horizon de l'image recadrée",
            "Straighten the horizon of the cropped image"},
           {"Éléments fusionnés en une image.", "Elements merged into an image."},
           {"Groupe", "Group"},
           {"Éléments réunis dans un nouveau calque.", "Elements grouped into a new layer."},
           {"Images alignées côte à côte.", "Images aligned side by side."},
           {"Recadrage : glissez la zone à garder.", "Crop: drag the area to keep."},
           {"Sélectionne d'abord une image.", "Select an image first."},
           {"Sélectionne une image (outil Sélection).", "Select an image (Select tool)."},
           {"Suréchantillonnage refusé : image résultante trop grande.",
            "Upscale rejected: resulting image too large."},
           {"Suréchantillonné à 2×.", "Upscaled to 2×."},
           {"Suppression d'objet : glissez un rectangle sur l'objet à effacer.",
            "Object removal: drag a rectangle over the object to erase."},
           {"Yeux rouges : glissez un rectangle sur l'œil à corriger.",
            "Red eye: drag a rectangle over the eye to fix."},
           {"Retouche peau : glissez un rectangle sur la zone à adoucir.",
            "Skin smoothing: drag a rectangle over the area to soften."},
           {"Yeux rouges corrigés.", "Red eye fixed."},
           {"Dégradé appliqué à 3 forme(s).", "Gradient applied to 3 shape(s)."},
           {"Sélectionne au moins une forme pleine (Rempli).",
            "Select at least one filled shape (Filled)."}}) {
    add(tr(fr, en));
  }
  add(history_row_text(0, {}));
  add(history_limit_text(12));
  add(kTrashGlyph);
  for (size_t i = 0; i < kStampShapeCount; ++i) add(stamp_shape_name(static_cast<StampShape>(i)));
  add(settings_save_failure("x"));
  // Several symbols share one string because the test looks at characters, not at whole texts. The
  // spaces between them are looked up like the rest.
  for (const char* t :
       {kUndoGlyph, kRedoGlyph, kMinusSign, kFitGlyph, kHintGlyph, "FR", "EN", "100 %", "+",
        // The tool options bar's symbols.
        "⬅ ⬌ ➡ ⇋ ⇵ ✓ ✕ · ° … → — 𝐆 𝐼 « »",
        // The documentation's bullets and signs.
        "• − × ↑ ’ œ"}) {
    add(t);
  }
  return texts;
}

// Each text goes through icon_text first, then is split into code points, and each code point is
// looked up. The lookup without fallback returns null for a missing glyph, where the ordinary one
// would hand back the fallback glyph and hide the gap.
TEST(InterfaceTexts, EveryCharacterCanBeDrawn) {
  testing::HeadlessImGui gui;
  // An assertion that ends the test, because the font list is indexed right after and must not be
  // empty.
  ASSERT_TRUE(install_ui_fonts("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
  const ImFont* text_font = ImGui::GetIO().Fonts->Fonts[0];
  for (Language language : {Language::Fr, Language::En}) {
    for (const std::string& text : texts_of_language(language)) {
      for (char32_t c : decode_utf8_lossy(icon_text(text))) {
        // A line break moves the text on and is never drawn, so it needs no glyph.
        if (c == '\n') continue;
        EXPECT_NE(text_font->FindGlyphNoFallback(static_cast<ImWchar>(c)), nullptr)
            << "U+" << std::hex << static_cast<uint32_t>(c) << " in " << text;
      }
    }
  }
  // The loop ended in English. The language outlives the call that sets it, so French is set again
  // before going on.
  set_current_language(Language::Fr);
  for (size_t t = 0; t < kToolCount; ++t) {
    // The tools' own glyphs are looked up in the filled icon font, not in the text font used
    // above.
    const char32_t glyph = tool_glyph(static_cast<Tool>(t));
    EXPECT_NE(fill_icon_font()->FindGlyphNoFallback(static_cast<ImWchar>(glyph)), nullptr) << t;
  }
}

// Only the icons the interface names are drawn into the atlas: one written
// into a text of the interface and left out of the list would draw as a box.
TEST(InterfaceTexts, EveryIconTheSourcesWriteIsInTheAtlas) {
  testing::HeadlessImGui gui;
  ASSERT_TRUE(install_ui_fonts("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
  const ImFont* text_font = ImGui::GetIO().Fonts->Fonts[0];
  // Counts the private-use escapes met, so that a scan that matches nothing cannot pass unnoticed.
  int found = 0;
  for (const char* folder : {"ui", "app"}) {
    const auto root = std::filesystem::path(MORV_SOURCES_DIR) / folder;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      const std::string extension = entry.path().extension().string();
      // Only sources and headers are read. Other files in the folders may hold the same two
      // characters with another meaning.
      if (extension != ".cpp" && extension != ".hpp") continue;
      std::ifstream in(entry.path());
      std::stringstream text;
      text << in.rdbuf();
      const std::string source = text.str();
      // Every escape of a private-use character.
      for (size_t at = source.find("\\u"); at != std::string::npos;
           at = source.find("\\u", at + 2)) {
        // The match is two characters long, so at + 2 is at most the length of the source and
        // substr cannot throw. Near the end of a file it returns fewer than four characters, hence
        // the size test that follows.
        const std::string digits = source.substr(at + 2, 4);
        if (digits.size() < 4 || !std::all_of(digits.begin(), digits.end(), [](char c) {
              return std::isxdigit(static_cast<unsigned char>(c)) != 0;
            })) {
          continue;
        }
        const auto c = static_cast<char32_t>(std::stoul(digits, nullptr, 16));
        // Keeps the private-use range U+E000 to U+F8FF. For example "e6f0" gives 0xE6F0 and is
        // checked, while "00e9" gives 0xE9, an ordinary accented letter, and is skipped.
        if (c < 0xE000 || c > 0xF8FF) continue;
        ++found;
        EXPECT_NE(text_font->FindGlyphNoFallback(static_cast<ImWchar>(c)), nullptr)
            << "\\u" << digits << " in " << entry.path().string();
      }
    }
  }
  // The list of icons gives the lower bound: the scan has to meet at least as many escapes as
  // there are listed icons. A changed way of writing them would bring the count down and fail
  // here.
  EXPECT_GE(found, static_cast<int>(icon_glyph::kAll.size()));
}

}  // namespace
}  // namespace morv
