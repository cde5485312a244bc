#include "app/panel_layout.hpp"

#include <algorithm>

#include "imgui.h"
#include "platform/gui/repaint.hpp"

namespace morv {
namespace {

constexpr float kEdgeGrip = 6.0f;  // width of the side panel's drag handle

constexpr ImGuiWindowFlags kFixedFlags =
    ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize |
    ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoCollapse |
    ImGuiWindowFlags_NoBringToFrontOnFocus;

bool opaque_panels() { return ImGui::GetStyle().Colors[ImGuiCol_WindowBg].w >= 1.0f; }

// Runs one panel window; returns the height its content took, with the
// padding and any menu bar.
float panel(const char* id, const PanelRect& r, ImVec2 padding, bool framed,
            const std::function<void()>& body, ImGuiWindowFlags extra = 0) {
  // The window's clear fills an opaque panel's background. A framed panel
  // keeps its background, since the toolkit draws the frame only with one,
  // but a transparent one, which the toolkit leaves out.
  const bool opaque = opaque_panels();
  if (!framed && opaque) extra |= ImGuiWindowFlags_NoBackground;
  const bool transparent_fill = framed && opaque;
  if (transparent_fill) ImGui::PushStyleColor(ImGuiCol_WindowBg, IM_COL32(0, 0, 0, 0));
  ImGui::SetNextWindowPos(ImVec2(r.x, r.y));
  ImGui::SetNextWindowSize(ImVec2(std::max(r.w, 1.0f), std::max(r.h, 1.0f)));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, padding);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, framed ? 1.0f : 0.0f);
  float height = 0.0f;
  const bool shown = ImGui::Begin(id, nullptr, kFixedFlags | extra);
  if (transparent_fill) ImGui::PopStyleColor();
  if (shown) {
    if (body) body();
    // The cursor's window position counts the menu bar and the top padding.
    height = ImGui::GetCursorPosY() - ImGui::GetStyle().ItemSpacing.y + padding.y;
  }
  ImGui::End();
  ImGui::PopStyleVar(3);
  return height;
}

}  // namespace

void window_clear_colour(float rgba[4]) {
  // Packed as the toolkit packs the panels' colour, so that the clear gives
  // the very bytes the panels' background did.
  const ImU32 c = ImGui::GetColorU32(ImGuiCol_WindowBg);
  const float panel_colour[4] = {static_cast<float>(c & 0xFF) / 255.0f,
                                 static_cast<float>((c >> 8) & 0xFF) / 255.0f,
                                 static_cast<float>((c >> 16) & 0xFF) / 255.0f, 1.0f};
  const float dark[4] = {12 / 255.0f, 12 / 255.0f, 12 / 255.0f, 180 / 255.0f};
  const float* chosen = opaque_panels() ? panel_colour : dark;
  for (int i = 0; i < 4; ++i) rgba[i] = chosen[i];
}

PanelRects layout_panels(const PanelLayout& layout, float display_w, float display_h) {
  PanelRects r;
  const float top = std::clamp(layout.top_height, 20.0f, std::max(display_h, 20.0f));
  const float bottom = std::clamp(layout.bottom_height, 20.0f, std::max(display_h - top, 20.0f));
  const float middle = std::max(display_h - top - bottom, 0.0f);
  const float side = std::clamp(layout.side_width, 0.0f, std::max(display_w, 0.0f));
  r.top = {0, 0, display_w, top};
  r.side = {display_w - side, top, side, middle};
  r.bottom = {0, top + middle, display_w, bottom};
  r.centre = {0, top, std::max(display_w - side, 0.0f), middle};
  return r;
}

float show_panels(PanelLayout& layout, float start_width, const PanelBodies& bodies) {
  const ImGuiIO& io = ImGui::GetIO();
  if (!layout.side_started) {
    layout.side_width = std::clamp(std::max(kSidePanelMinWidth, start_width), kSidePanelMinWidth,
                                   kSidePanelMaxWidth);
    layout.side_started = true;
  }
  // Never wider than the space left beside a minimal centre.
  layout.side_width = std::min(layout.side_width, std::max(io.DisplaySize.x - 1.0f, 0.0f));
  const PanelRects r = layout_panels(layout, io.DisplaySize.x, io.DisplaySize.y);
  const ImVec2 bar_padding(10.0f, 6.0f);

  // The top panel's own menu bar holds the editor's menus. It takes the
  // height of its content, so it never scrolls; a change of that height
  // (a row that wraps, a tool with more options) shows in the next frame,
  // which is asked for even without input.
  const float top_height = std::max(panel("##morv_top", r.top, bar_padding, false, bodies.top,
                                          ImGuiWindowFlags_MenuBar | ImGuiWindowFlags_NoScrollbar |
                                              ImGuiWindowFlags_NoScrollWithMouse),
                                    20.0f);
  if (top_height != layout.top_height) request_repaint();
  layout.top_height = top_height;

  const auto side_body = [&] {
    // The drag handle on the left edge resizes the panel.
    const ImVec2 win = ImGui::GetWindowPos();
    const ImVec2 keep = ImGui::GetCursorPos();
    // The handle lies in the window padding, outside the inner clip rectangle.
    // Its height stays inside the content area so that it never makes the
    // panel scroll.
    const float grip_h = std::max(r.side.h - 2.0f * ImGui::GetStyle().WindowPadding.y, 1.0f);
    ImGui::PushClipRect(win, ImVec2(win.x + kEdgeGrip, win.y + grip_h), false);
    ImGui::SetCursorScreenPos(ImVec2(win.x, win.y));
    ImGui::InvisibleButton("##side_edge", ImVec2(kEdgeGrip, grip_h));
    ImGui::PopClipRect();
    if (ImGui::IsItemHovered() || ImGui::IsItemActive()) {
      ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
    }
    layout.dragging_edge = ImGui::IsItemActive();
    if (layout.dragging_edge && io.MouseDelta.x != 0.0f) {
      layout.side_width =
          std::clamp(layout.side_width - io.MouseDelta.x, kSidePanelMinWidth, kSidePanelMaxWidth);
    }
    ImGui::SetCursorPos(keep);
    if (bodies.side) bodies.side();
  };
  // What does not fit below is cut off: only lists inside the panel scroll.
  panel("##morv_side", r.side, ImGui::GetStyle().WindowPadding, true, side_body,
        ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);

  layout.bottom_height =
      std::max(panel("##morv_bottom", r.bottom, bar_padding, false, bodies.bottom), 20.0f);
  // The canvas's backdrop covers the whole centre: a background under it
  // would be filled every frame and never seen.
  panel("##morv_centre", r.centre, ImVec2(0, 0), false, bodies.centre,
        ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse |
            ImGuiWindowFlags_NoBackground);
  return r.side.w;
}

}  // namespace morv
