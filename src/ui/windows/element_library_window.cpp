/*
 * Shows the stamp shapes as a wrapping grid of tiles and reports what was clicked. The window body
 * calls the grid, the grid gives each shape an id scope and a place in the row, and the item draws
 * the tile and senses the click. Nothing is added to the document here: a pick or a close request
 * travels back through the results, which are written on a click and otherwise left as they came.
 */
#include "ui/windows/element_library_window.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "base/i18n.hpp"
#include "imgui.h"
#include "editing/shapes.hpp"
#include "ui/body_widgets.hpp"
#include "ui/widgets.hpp"
#include "ui/wrap_row.hpp"

namespace morv {
namespace {

constexpr float kMinBodyWidth = 320.0f;
constexpr float kTileRounding = 6.0f;
constexpr float kTileInset = 12.0f;
constexpr float kOutlineWidth = 1.6f;

// The toolkit's own choice for a button in this state.
ImU32 tile_colour(bool hovered, bool held) {
  // A press dragged off the tile falls back to the plain button colour, since active needs both
  // held and hovered.
  const ImGuiCol col = held && hovered ? ImGuiCol_ButtonActive
                       : hovered       ? ImGuiCol_ButtonHovered
                                       : ImGuiCol_Button;
  return ImGui::GetColorU32(col);
}

void draw_outline(StampShape shape, ImVec2 min) {
  const TileOutline outline = element_tile_outline(shape, {min.x, min.y});
  std::vector<ImVec2> points;
  points.reserve(outline.points.size());
  for (const Vec2 p : outline.points) points.emplace_back(p.x, p.y);
  ImGui::GetWindowDrawList()->AddPolyline(
      points.data(), static_cast<int>(points.size()), ImGui::GetColorU32(ImGuiCol_Text),
      outline.closed ? ImDrawFlags_Closed : ImDrawFlags_None, kOutlineWidth);
}

}  // namespace

TileOutline element_tile_outline(StampShape shape, Vec2 tile_min) {
  // With a side of 72 and an inset of 12, half is 24 and the centre sits 36 points in. For a tile
  // at (100, 100), the unit point (-1, -1) maps to (112, 112).
  const float half = (kElementTileSide - 2.0f * kTileInset) * 0.5f;
  const Vec2 centre{tile_min.x + kElementTileSide * 0.5f, tile_min.y + kElementTileSide * 0.5f};
  TileOutline out;
  out.closed = shape != StampShape::Checkmark;
  std::vector<Vec2> unit = stamp_shape_outline(shape);
  // A closed outline repeats its first point; the closed path joins it anyway.
  if (out.closed && unit.size() > 1 && unit.front() == unit.back()) unit.pop_back();
  out.points.reserve(unit.size());
  for (const Vec2 p : unit) out.points.push_back({centre.x + p.x * half, centre.y + p.y * half});
  return out;
}

void element_library_item(App& app, StampShape shape, std::optional<StampShape>& picked_shape) {
  const std::string_view name = stamp_shape_name(shape);
  const ImVec2 min = ImGui::GetCursorScreenPos();
  // Only the square senses clicks, not the name under it. The fixed id relies on the grid's PushID
  // to tell tiles apart.
  const bool clicked = ImGui::InvisibleButton("##tile", ImVec2(kElementTileSide, kElementTileSide));
  app.widget_trace.record_item(name);
  const ImVec2 max = ImGui::GetItemRectMax();
  // Hover and active state refer to the last item, so they are read before the name is submitted.
  // The fill also has to precede the outline, or it would cover it.
  ImGui::GetWindowDrawList()->AddRectFilled(
      min, max, tile_colour(ImGui::IsItemHovered(), ImGui::IsItemActive()), kTileRounding);
  draw_outline(shape, min);
  ImGui::TextUnformatted(name.data(), name.data() + name.size());
  if (clicked) picked_shape = shape;
}

void element_library_grid(App& app, std::optional<StampShape>& picked_shape) {
  WrapRow row;
  for (size_t i = 0; i < kStampShapeCount; ++i) {
    const auto shape = static_cast<StampShape>(i);
    // A cell is as wide as the larger of tile and name: a 90-point name claims 90, a 30-point one
    // still claims 72.
    row.next(std::max(kElementTileSide, text_width(stamp_shape_name(shape))));
    ImGui::PushID(static_cast<int>(i));
    // Tile and name become one item, so the next cell is placed beside both.
    ImGui::BeginGroup();
    element_library_item(app, shape, picked_shape);
    ImGui::EndGroup();
    ImGui::PopID();
  }
}

void element_library_window(App& app, ElementLibraryResults& results) {
  ImGui::Dummy(ImVec2(kMinBodyWidth, 0.0f));
  element_library_grid(app, results.picked_shape);
  ImGui::Separator();
  const std::string_view close = tr("Fermer", "Close");
  if (body_button(app, close, close)) results.close_requested = true;
}

}  // namespace morv
