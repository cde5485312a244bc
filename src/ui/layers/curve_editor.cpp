// Sections: state storage · pointer · drawing.
#include "ui/layers/curve_editor.hpp"

#include <algorithm>
#include <string>

#include "app/app.hpp"
#include "app/commands/layers/curve_edit.hpp"
#include "imgui.h"

namespace morv {
namespace {

constexpr int kNoPoint = -1;

// Channel 0 takes the theme's text colour, as would a number above 3.
ImU32 channel_colour(uint8_t channel) {
  switch (channel) {
    case 1:
      return IM_COL32(220, 60, 60, 255);
    case 2:
      return IM_COL32(60, 180, 60, 255);
    case 3:
      return IM_COL32(70, 110, 230, 255);
    default:
      return ImGui::GetColorU32(ImGuiCol_Text);
  }
}

Vec2 vec(ImVec2 p) { return {p.x, p.y}; }

// The point being dragged in this channel's list (kNoPoint: none), and
// whether a drag of the editor is in progress at all.
int* drag_point_slot(uint8_t channel) {
  // One slot per channel, since an index has meaning only in its own list; the dragging flag below
  // is shared by all channels.
  const std::string key = "curve_drag_point" + std::to_string(channel);
  return ImGui::GetStateStorage()->GetIntRef(ImGui::GetID(key.c_str()), kNoPoint);
}
bool* dragging_slot() { return ImGui::GetStateStorage()->GetBoolRef(ImGui::GetID("curve_dragging")); }

// The item queries here concern the last drawn item, so this must run right after the plot's
// button, before another item is submitted.
void handle_pointer(std::vector<CurvePoint>& points, uint8_t channel, const CurveRect& rect) {
  const ImGuiIO& io = ImGui::GetIO();
  int* drag_point = drag_point_slot(channel);
  bool* dragging = dragging_slot();
  const bool active = ImGui::IsItemActive();
  if (active && !*dragging && ImGui::IsMouseDragging(ImGuiMouseButton_Left)) {
    // The drag starts past the toolkit's threshold: aim from the press, or a
    // quick drag misses a small point.
    *dragging = true;
    // The index found next is kept for the whole drag, so the list is normalised before the
    // search. A press that hits no point still counts as a drag: it moves nothing, and its release
    // adds no point.
    normalise_curve_points(points);
    const std::optional<CurveHit> hit =
        nearest_curve_point(points, 0, rect, vec(io.MouseClickedPos[ImGuiMouseButton_Left]));
    *drag_point = hit && hit->distance <= kCurveHitRadius ? static_cast<int>(hit->index) : kNoPoint;
  }
  // The index outlives the frame that found it, and the list may have become shorter since; hence
  // the bounds check.
  if (*dragging && active && *drag_point >= 0 &&
      static_cast<size_t>(*drag_point) < points.size()) {
    drag_curve_point(points, static_cast<size_t>(*drag_point),
                     curve_position(rect, vec(io.MousePos)));
  }
  if (ImGui::IsItemDeactivated()) {
    // Read before the reset, for the click test below. The plot senses the right button as well,
    // so that test also asks for a left release: letting go of the right button must not add a
    // point.
    const bool was_drag = *dragging;
    *dragging = false;
    *drag_point = kNoPoint;
    // A release without a drag over the editor is a click.
    if (!was_drag && ImGui::IsMouseReleased(ImGuiMouseButton_Left) && ImGui::IsItemHovered()) {
      normalise_curve_points(points);
      add_curve_point(points, rect, vec(io.MousePos));
    }
  }
  if (ImGui::IsItemHovered() && ImGui::IsMouseClicked(ImGuiMouseButton_Right)) {
    normalise_curve_points(points);
    remove_curve_point(points, rect, vec(io.MousePos));
  }
}

void draw(const std::vector<CurvePoint>& points, uint8_t channel, const CurveRect& rect) {
  ImDrawList* list = ImGui::GetWindowDrawList();
  const ImVec2 min(rect.left, rect.top);
  const ImVec2 max(rect.right, rect.bottom);
  list->AddRectFilled(min, max, ImGui::GetColorU32(ImGuiCol_FrameBg), 2.0f);
  const ImU32 weak = ImGui::GetColorU32(ImGuiCol_TextDisabled);
  // With the plot at 200 × 150 the lines fall at 50, 100 and 150 across and at 37.5, 75 and 112.5
  // down.
  for (float f : {0.25f, 0.5f, 0.75f}) {
    const float x = rect.left + rect.width() * f;
    const float y = rect.top + rect.height() * f;
    list->AddLine(ImVec2(x, rect.top), ImVec2(x, rect.bottom), weak, 1.0f);
    list->AddLine(ImVec2(rect.left, y), ImVec2(rect.right, y), weak, 1.0f);
  }
  // Screen y grows downward, so the rising diagonal runs from the rectangle's bottom to its top.
  list->AddLine(ImVec2(rect.left, rect.bottom), ImVec2(rect.right, rect.top), weak, 1.0f);
  const ImU32 colour = channel_colour(channel);
  const auto samples = curve_samples(points, rect);
  ImVec2 line[kCurveSampleCount];
  for (size_t i = 0; i < kCurveSampleCount; ++i) line[i] = ImVec2(samples[i].x, samples[i].y);
  list->AddPolyline(line, static_cast<int>(kCurveSampleCount), colour, 0, 1.5f);
  for (const CurvePoint& p : points) {
    const Vec2 at = curve_point_on_screen(rect, p);
    list->AddCircleFilled(ImVec2(at.x, at.y), 3.5f, IM_COL32_WHITE);
    list->AddCircle(ImVec2(at.x, at.y), 3.5f, colour, 0, 1.5f);
  }
}

}  // namespace

void curve_editor(App& app, std::vector<CurvePoint>& points, uint8_t channel) {
  // Narrower in a narrow panel rather than cut off at its edge.
  const float width = std::min(kCurveEditorWidth, ImGui::GetContentRegionAvail().x);
  // The toolkit does not accept an invisible button of zero width, so a panel with no room left
  // still gets 1 point.
  ImGui::InvisibleButton("curve_editor", ImVec2(std::max(width, 1.0f), kCurveEditorHeight),
                         ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
  app.widget_trace.record_item("curve_editor");
  const ImVec2 min = ImGui::GetItemRectMin();
  const ImVec2 max = ImGui::GetItemRectMax();
  const CurveRect rect{min.x, min.y, max.x, max.y};
  // Input comes first, so that the curve drawn next already includes this frame's edit.
  handle_pointer(points, channel, rect);
  draw(points, channel, rect);
  ImGui::PushTextWrapPos(0.0f);
  ImGui::TextUnformatted(kCurveEditorHelp.get());
  ImGui::PopTextWrapPos();
  app.widget_trace.record_item(kCurveEditorHelp.get());
}

}  // namespace morv
