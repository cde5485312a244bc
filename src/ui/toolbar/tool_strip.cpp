// Sections: colours and hover texts · drawing a button face · tool_button ·
// the collapse button · the shapes button and popup · show_toolbar.
#include "ui/toolbar/tool_strip.hpp"

#include <algorithm>

#include "app/app.hpp"
#include "app/tool_actions.hpp"
#include "base/i18n.hpp"
#include "base/text_util.hpp"
#include "imgui.h"
#include "ui/fonts.hpp"
#include "ui/icon_glyphs.hpp"
#include "ui/widgets.hpp"
#include "ui/wrap_row.hpp"

namespace morv {
namespace {

constexpr float kBadgeSize = 10.0f;
constexpr float kChevronSize = 8.0f;
// Extra space before every group but the first.
constexpr float kGroupGap = 6.0f;
constexpr const char* kShapesPopup = "shapes_popup";

ImU32 to_u32(Rgba c) { return IM_COL32(c[0], c[1], c[2], c[3]); }

std::string glyph_text(char32_t glyph) {
  std::string text;
  append_utf8(text, glyph);
  return text;
}

// Draws text with its middle on `centre`: CalcTextSizeA measures it at `size`, with no practical
// width limit and wrapping off, and half the extent is taken off each coordinate.
void draw_centred_glyph(ImFont* font, float size, ImVec2 centre, ImU32 colour,
                        const std::string& text) {
  // Null stands for the current text font, which the badge and the chevron use; the tool glyphs
  // pass the icon font.
  if (!font) font = ImGui::GetFont();
  const ImVec2 extent = font->CalcTextSizeA(size, 1e9f, 0.0f, text.c_str());
  ImGui::GetWindowDrawList()->AddText(
      font, size, ImVec2(centre.x - extent.x * 0.5f, centre.y - extent.y * 0.5f), colour,
      text.c_str());
}

const char* group_glyph(bool collapsed) {
  return collapsed ? icon_glyph::kCollapsedGroup : icon_glyph::kOpenGroup;
}

// PixelBrush and PixelEraser have the same glyph codes as Brush and Eraser in the tool table, so
// the badge and the colour are what tell them apart.
bool has_badge(Tool tool) {
  return tool == Tool::PixelBrush || tool == Tool::Airbrush || tool == Tool::PixelEraser;
}

// The fill, the tool's glyph and, for the raster tools, their badge; returns
// the glyph colour.
ImU32 draw_tool_face(Tool tool, bool current, bool hovered) {
  // The rectangle is that of the last submitted item, so callers must draw the face straight after
  // their InvisibleButton, before submitting another item.
  const ImVec2 min = ImGui::GetItemRectMin();
  const ImVec2 max = ImGui::GetItemRectMax();
  const ToolButtonLook look = tool_button_look(tool, current, hovered);
  // The one-pixel inset leaves a 32 by 28 fill in the 34 by 30 button, so neighbouring fills keep
  // a gap while the whole cell stays clickable.
  ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(min.x + 1.0f, min.y + 1.0f),
                                            ImVec2(max.x - 1.0f, max.y - 1.0f), to_u32(look.fill),
                                            6.0f);
  const ImU32 glyph = to_u32(look.glyph);
  const ImVec2 centre((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f);
  draw_centred_glyph(fill_icon_font(), kToolGlyphSize, centre, glyph, glyph_text(tool_glyph(tool)));
  if (has_badge(tool)) {
    draw_centred_glyph(nullptr, kBadgeSize, ImVec2(centre.x + 9.0f, centre.y + 8.0f), glyph,
                       icon_glyph::kPixelBadge);
  }
  return glyph;
}

const ToolEntry* find_entry(std::span<const ToolEntry> entries, Tool tool) {
  for (const ToolEntry& e : entries) {
    if (e.tool == tool) return &e;
  }
  return nullptr;
}

// A small button (text with the horizontal frame padding, no vertical one)
// centred in a row as tall as the tool buttons.
bool collapse_button(App& app, const ToolGroup& group, bool collapsed) {
  const std::string label = std::string(group_glyph(collapsed));
  const float width = button_width(label);
  // Each collapse button has the label "collapse", so the group id on the ID stack keeps them
  // distinct. Both ends are passed because a string_view need not end in a null character.
  ImGui::PushID(group.id.data(), group.id.data() + group.id.size());
  const bool clicked = ImGui::InvisibleButton("collapse", ImVec2(width, kToolButtonHeight));
  ImGui::PopID();
  const ImVec2 min = ImGui::GetItemRectMin();
  const float height = ImGui::GetFontSize();
  // The hit area keeps the full 30-pixel height and only the drawn part is shorter: with a font
  // size of 14, it starts (30 - 14) / 2 = 8 pixels down.
  const float top = min.y + (kToolButtonHeight - height) * 0.5f;
  // Active is tested first because a button held under the mouse is hovered as well.
  const ImGuiCol colour = ImGui::IsItemActive()    ? ImGuiCol_ButtonActive
                          : ImGui::IsItemHovered() ? ImGuiCol_ButtonHovered
                                                   : ImGuiCol_Button;
  ImDrawList* draw = ImGui::GetWindowDrawList();
  draw->AddRectFilled(ImVec2(min.x, top), ImVec2(min.x + width, top + height),
                      ImGui::GetColorU32(colour), ImGui::GetStyle().FrameRounding);
  draw->AddText(ImVec2(min.x + ImGui::GetStyle().FramePadding.x, top),
                ImGui::GetColorU32(ImGuiCol_Text), label.c_str());
  app.widget_trace.record_item(group.title);
  show_hover_text(app, group_hover_text(group.title, collapsed));
  return clicked;
}

bool escape_pressed() {
  const int key = ImGui::GetKeyIndex(ImGuiKey_Escape);
  // The index is negative when no key is mapped to Escape, so it is checked before use. Passing
  // false turns off key repeat.
  return key >= 0 && ImGui::IsKeyPressed(key, false);
}

void shapes_button(App& app, const ToolGroup& group) {
  const bool current = is_shape_tool(app.tool);
  // With a non-shape tool current, the button offers Rectangle in its idle or hovered look; with
  // Star current, it shows Star as current.
  const Tool shown = current ? app.tool : Tool::Rectangle;
  const ToolEntry* entry = find_entry(group.entries, shown);
  if (!entry) return;
  // Popup names are hashed with the ID stack, so IsPopupOpen, OpenPopup and BeginPopup must all
  // run at this same level. The early return above comes before the push, which keeps the stack
  // balanced.
  ImGui::PushID("shapes");
  const ImGuiID was_open_key = ImGui::GetID("was_open");
  const bool clicked =
      ImGui::InvisibleButton("button", ImVec2(kToolButtonWidth, kToolButtonHeight));
  const ImVec2 min = ImGui::GetItemRectMin();
  const ImVec2 max = ImGui::GetItemRectMax();
  const ImU32 glyph = draw_tool_face(shown, current, ImGui::IsItemHovered());
  draw_centred_glyph(nullptr, kChevronSize, ImVec2(max.x - 3.0f, max.y - 2.0f), glyph,
                     icon_glyph::kOpenGroup);
  app.widget_trace.record_item(group.title);
  show_hover_text(app, tool_hover_text(app, shown, entry->name, entry->description));
  // The press on the button already closes an open popup (a click outside
  // it), so whether the click reopens it is decided by its state at the press.
  ImGuiStorage* storage = ImGui::GetStateStorage();
  // A click completes on release, frames after the press, so the answer is kept in the window's
  // storage: a press with the popup open stores true and the release does not reopen it.
  if (ImGui::IsItemActivated()) storage->SetBool(was_open_key, ImGui::IsPopupOpen(kShapesPopup));
  if (clicked && !storage->GetBool(was_open_key)) ImGui::OpenPopup(kShapesPopup);

  // BeginPopup consumes these two settings even while the popup is closed, so they do not leak
  // into the next window.
  ImGui::SetNextWindowPos(ImVec2(min.x, max.y));
  ImGui::SetNextWindowSizeConstraints(ImVec2(kToolButtonWidth, 0.0f), ImVec2(1e9f, 1e9f));
  if (ImGui::BeginPopup(kShapesPopup)) {
    // Without keyboard navigation the toolkit leaves Escape to us.
    if (escape_pressed()) ImGui::CloseCurrentPopup();
    const ImGuiStyle& style = ImGui::GetStyle();
    const float count = static_cast<float>(group.entries.size());
    // Six shapes with a spacing of 8 need 6 × 34 + 5 × 8 = 244 pixels. The edge is computed here
    // because the popup sizes itself to its content and has no settled width to wrap at; the limit
    // below makes the row wrap near the display's right edge.
    const float one_line = count * kToolButtonWidth + (count - 1.0f) * style.ItemSpacing.x;
    const float right = std::min(ImGui::GetCursorScreenPos().x + one_line,
                                 ImGui::GetIO().DisplaySize.x - style.WindowPadding.x);
    // A pick closes the popup as well.
    if (show_tool_group_buttons(app, group.entries, right)) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
  }
  ImGui::PopID();
}

}  // namespace

// Current wins over hovered. Brush, {242, 153, 74}, gets an opaque fill when current, alpha 115
// when hovered and 41 when idle; only the idle state draws the glyph in the tool's own colour.
ToolButtonLook tool_button_look(Tool tool, bool current, bool hovered) {
  const Rgba c = tool_colour(tool);
  constexpr Rgba kWhite{255, 255, 255, 255};
  // Straight alpha: the toolkit blends vertex colours unpremultiplied.
  if (current) return {c, kWhite};
  if (hovered) return {{c[0], c[1], c[2], 115}, kWhite};
  return {{c[0], c[1], c[2], 41}, c};
}

std::string tool_hover_text(const App& app, Tool tool, std::string_view name,
                            std::string_view description) {
  std::string text(name);
  text += " — ";
  text += description;
  // The key is read from the live bindings on each call, so a rebound key shows at once, while the
  // letter inside `name` is fixed text.
  if (const auto binding = tool_binding(tool)) {
    text += '\n';
    text += tr("Raccourci", "Shortcut");
    text += " : ";
    text += key_name(app.keybindings.tool_key(*binding));
  }
  return text;
}

std::string group_hover_text(std::string_view title, bool collapsed) {
  std::string text(title);
  text += ' ';
  if (collapsed) text += tr("(replié)", "(collapsed)");
  return text;
}

bool tool_button(App& app, Tool tool, std::string_view name, std::string_view description) {
  ImGui::PushID(static_cast<int>(tool));
  const bool clicked = ImGui::InvisibleButton("tool", ImVec2(kToolButtonWidth, kToolButtonHeight));
  ImGui::PopID();
  draw_tool_face(tool, app.tool == tool, ImGui::IsItemHovered());
  app.widget_trace.record_item(name);
  show_hover_text(app, tool_hover_text(app, tool, name, description));
  // The face is already drawn by now, so a newly chosen tool gets its current look on the next
  // frame.
  if (clicked) choose_tool(app, tool);
  return clicked;
}

bool show_tool_group_buttons(App& app, std::span<const ToolEntry> entries, float right_x) {
  WrapRow row(right_x);
  bool clicked = false;
  for (const ToolEntry& e : entries) {
    row.next(kToolButtonWidth);
    // The `|=` always evaluates its right side; a short-circuiting `||` would leave out the
    // buttons after the clicked one for that frame.
    clicked |= tool_button(app, e.tool, e.name, e.description);
  }
  return clicked;
}

void show_toolbar(App& app) {
  const std::vector<ToolGroup> groups = tool_descriptions();
  WrapRow row;
  bool first = true;
  for (const ToolGroup& group : groups) {
    const float gap = first ? 0.0f : kGroupGap;
    first = false;
    // The id is compared rather than the title, which changes with the language.
    if (group.id == kShapesGroupId) {
      row.next(kToolButtonWidth, gap);
      shapes_button(app, group);
      continue;
    }
    const bool collapsed = app.collapsed_toolbar_groups.contains(std::string(group.id));
    const std::string glyph = std::string(group_glyph(collapsed));
    row.next(button_width(glyph), gap);
    // `collapsed` was read before the toggle, so the rest of this frame still lays the group out
    // in its old state.
    if (collapse_button(app, group, collapsed)) toggle_toolbar_group(app, std::string(group.id));
    for (const ToolEntry& e : group.entries) {
      // A collapsed group still shows the current tool.
      if (collapsed && e.tool != app.tool) continue;
      row.next(kToolButtonWidth);
      tool_button(app, e.tool, e.name, e.description);
    }
  }
}

}  // namespace morv
