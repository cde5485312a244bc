/*
 * Emits the help page top to bottom on every call, as an immediate-mode toolkit needs.
 * documentation_window opens a scroll area and hands over to documentation_text, which lays out
 * headings, paragraphs and collapsible sections. The explanatory bodies are called by name, while
 * the tool guide walks the tool table group by group, down to one row per tool. Open sections live
 * in the toolkit and the page's own visibility in app.documentation_open, so nothing is stored
 * here between calls.
 */
#include "ui/windows/documentation_window.hpp"

#include <array>
#include <cmath>
#include <string>

#include "app/app.hpp"
#include "base/i18n.hpp"
#include "imgui.h"
#include "base/num.hpp"
#include "ui/body_widgets.hpp"
#include "ui/fonts.hpp"
#include "ui/icon_text.hpp"
#include "ui/strong_label.hpp"

namespace morv {
namespace {

constexpr float kToolSquareWidth = 26.0f;
constexpr float kToolSquareHeight = 24.0f;
constexpr float kToolSquareRounding = 5.0f;
constexpr float kDocGlyphSize = 15.0f;
// The two tint constants belong together: a full channel gives 255 × 0.22 = 56.1, hence the alpha
// of 56. Change one and the other must follow.
constexpr float kToolTintFactor = 0.22f;
constexpr uint8_t kToolTintAlpha = 56;

// The guide's titles, in the tool table's group order.
constexpr std::array<std::string_view, kToolGroupCount> kGuideTitles{
    "Navigation",       "Dessin de base", "Retouche photo (pixel)", "Formes", "Plume et texte",
    "Retouche avancée", "Utilitaires"};

// Encodes one code point in one, two or three bytes; three bytes reach up to U+FFFF. U+00D7
// becomes C3 97 and U+E000 becomes EE 80 80.
std::string utf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

// A titled section whose open state the toolkit keeps under the title.
template <class Body>
void section(App& app, std::string_view title, const Body& body) {
  const std::string label(title);
  const bool open = ImGui::CollapsingHeader(label.c_str());
  // Recorded before the early return, so a closed section still leaves its title in the trace.
  app.widget_trace.record_item(title);
  if (!open) return;
  ImGui::Indent();
  body();
  ImGui::Unindent();
}

// The toolkit has no larger heading style: headings take the strong face.
void heading(App& app, std::string_view text) { strong_label(app, text); }

}  // namespace

Rgba documentation_tool_tint(Rgba colour) {
  // Rounds in premultiplied space first, then divides by the alpha, so small channels shift
  // slightly: 10 gives 2.2, rounded to 2, then 2 × 255 / 56 = 9.1, so 9. 255 comes back as 255.
  auto straight = [](uint8_t c) {
    const float premul = round_half_away(static_cast<float>(c) * kToolTintFactor);
    return round_byte(premul * 255.0f / static_cast<float>(kToolTintAlpha));
  };
  return {straight(colour[0]), straight(colour[1]), straight(colour[2]), kToolTintAlpha};
}

void documentation_paragraph(App& app, std::string_view text) {
  // The converted text is what is drawn; the trace gets the text as it was passed in.
  const std::string shown = icon_text(text);
  ImGui::PushTextWrapPos(0.0f);
  ImGui::TextUnformatted(shown.c_str());
  ImGui::PopTextWrapPos();
  app.widget_trace.record_item(text);
}

void documentation_strong(App& app, std::string_view text) { strong_label(app, text); }

void documentation_space(float points) {
  // The toolkit puts its item spacing on both sides of the dummy, so one spacing is taken off the
  // height. With a spacing of 4, 6 points make a dummy of 2 and a gap of 4 + 2 + 4 = 10, which is
  // the usual 4 plus 6.
  ImGui::Dummy(ImVec2(0.0f, points - ImGui::GetStyle().ItemSpacing.y));
}

void documentation_tool_row_text(App& app, const ToolEntry& entry) {
  // The group fixes the left edge, so the description starts under the name and not under the
  // coloured square.
  ImGui::BeginGroup();
  documentation_strong(app, entry.name);
  documentation_paragraph(app, platform_shortcut_text(entry.description));
  ImGui::EndGroup();
}

void documentation_tool_row(App& app, const ToolEntry& entry) {
  const ImVec2 min = ImGui::GetCursorScreenPos();
  // Reserves the square in the layout; the drawing below goes straight to the draw list and takes
  // no space itself.
  ImGui::Dummy(ImVec2(kToolSquareWidth, kToolSquareHeight));
  const ImVec2 max = ImGui::GetItemRectMax();
  ImDrawList* draw = ImGui::GetWindowDrawList();
  const Rgba colour = tool_colour(entry.tool);
  const Rgba tint = documentation_tool_tint(colour);
  draw->AddRectFilled(min, max, IM_COL32(tint[0], tint[1], tint[2], tint[3]), kToolSquareRounding);
  // The filled face belongs to the atlas it was installed in; a context
  // without it draws the glyph from its text face, which holds the icons too.
  ImFont* font = fill_icon_font();
  if (!font || !ImGui::GetIO().Fonts->Fonts.contains(font)) font = ImGui::GetFont();
  const std::string glyph = utf8(tool_glyph(entry.tool));
  const ImVec2 size = font->CalcTextSizeA(kDocGlyphSize, FLT_MAX, 0.0f, glyph.c_str());
  // Centres the glyph, then floors to whole coordinates: a 15-wide glyph in a square starting at x
  // = 100 lands at 105, not 105.5.
  const ImVec2 at(std::floor(min.x + (kToolSquareWidth - size.x) * 0.5f),
                  std::floor(min.y + (kToolSquareHeight - size.y) * 0.5f));
  draw->AddText(font, kDocGlyphSize, at, IM_COL32(colour[0], colour[1], colour[2], colour[3]),
                glyph.c_str());
  ImGui::SameLine();
  documentation_tool_row_text(app, entry);
}

void documentation_tool_guide(App& app, const ToolGroup& group) {
  for (const ToolEntry& entry : group.entries) {
    documentation_tool_row(app, entry);
    documentation_space(6.0f);
  }
}

void documentation_text(App& app) {
  // Has no height; it only holds the content at its minimum width.
  ImGui::Dummy(ImVec2(kDocumentationMinWidth, 0.0f));
  heading(app, "Morvantine");
  documentation_paragraph(app,
                          "Éditeur de dessin et de retouche en local, pensé pour le doigt et le "
                          "stylet autant que pour la souris.");
  documentation_space(6.0f);
  section(app, "Pourquoi Morvantine ?", [&] { documentation_why_section(app); });
  section(app, "Pourquoi « tactile » ?", [&] { documentation_touch_section(app); });
  section(app, kDocumentationTechnologyTitle, [&] { documentation_technology_section(app); });
  ImGui::Separator();
  heading(app, "Guide des outils");
  documentation_paragraph(app, documentation_guide_intro());
  ImGui::Separator();
  const std::vector<ToolGroup> groups = tool_descriptions();
  // Titles and groups are paired by index, so both must keep the same order; the loop ends with
  // the shorter list.
  for (size_t i = 0; i < groups.size() && i < kGuideTitles.size(); ++i) {
    section(app, kGuideTitles[i], [&] { documentation_tool_guide(app, groups[i]); });
  }
  ImGui::Separator();
  section(app, "Gomme : modes objet et pixel", [&] { documentation_eraser_section(app); });
  ImGui::Separator();
  const std::string_view close = tr("Fermer", "Close");
  if (body_button(app, close, close)) app.documentation_open = false;
}

void documentation_window(App& app) {
  // EndChild must follow whatever BeginChild returns, so the result is not tested.
  ImGui::BeginChild("##documentation_scroll");
  documentation_text(app);
  ImGui::EndChild();
}

}  // namespace morv
