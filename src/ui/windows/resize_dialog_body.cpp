/*
 * Draws the resize body from the fields that run_resize_dialog hands over each frame, and writes
 * edits back into them. The size row comes first in both modes; after it the mode selects either
 * the anchor grid or the proportions checkbox with its scale buttons. Side edits are passed to
 * link_resize_sides together with the document's size. Cancel and Apply only raise flags in the
 * fields, so the body itself never resizes anything.
 */
#include "ui/windows/resize_dialog_body.hpp"

#include <string>
#include <utility>

#include "app/app.hpp"
#include "app/commands/document/resize_dialog_sizes.hpp"
#include "app/frame_stages.hpp"
#include "base/i18n.hpp"
#include "base/labelled.hpp"
#include "imgui.h"
#include "ui/body_widgets.hpp"

namespace morv {
namespace {

constexpr float kSideFieldWidth = 110.0f;

// A side field; true when the side changed in this frame. The toolkit keeps
// quiet when it clamps a bound value while drawing, so an out-of-range side
// (one the link derived last frame) is brought into range here and counted as
// an edit: the link then derives the other side from the held one.
bool side_field(App& app, const char* id, std::string_view trace, uint32_t& side) {
  bool changed = clamp_resize_side(side);
  ImGui::SetNextItemWidth(kSideFieldWidth);
  // The non-short-circuiting |= matters: the field must be drawn even when the clamp has already
  // set the flag.
  changed |= ImGui::DragScalar(id, ImGuiDataType_U32, &side, 0.25f, &kResizeSideMin,
                               &kResizeSideMax, "%u px", ImGuiSliderFlags_AlwaysClamp);
  app.widget_trace.record_item(trace);
  return changed;
}

}  // namespace

void resize_dialog_size_row(App& app, ResizeDialogFields& fields) {
  ResizeDialogState& state = fields.state;
  body_text(app, tr("Largeur :", "Width:"));
  ImGui::SameLine();
  const bool width_changed = side_field(app, "##width", "width", state.width);
  ImGui::SameLine();
  body_text(app, tr("Hauteur :", "Height:"));
  ImGui::SameLine();
  const bool height_changed = side_field(app, "##height", "height", state.height);
  // One side at most is reported as the changed one. Width is tested first, so it wins when both
  // report a change, for example when both were clamped in this frame. The call is made on frames
  // without an edit too, with None.
  link_resize_sides(state, fields.document_width, fields.document_height,
                    width_changed    ? ResizeSideChange::Width
                    : height_changed ? ResizeSideChange::Height
                                     : ResizeSideChange::None);
}

void resize_dialog_scale_row(App& app, ResizeDialogFields& fields) {
  body_text(app, tr("Échelle :", "Scale:"));
  for (const uint32_t percent : {25u, 50u, 200u}) {
    ImGui::SameLine();
    const std::string text = std::to_string(percent) + " %";
    // The visible text and the id are kept apart: 25 gives the text "25 %" and the id "##scale25".
    const std::string id = "##scale" + std::to_string(percent);
    if (body_button_with_id(app, text, id.c_str())) {
      // The document's size is passed along with the percentage, besides the state that holds the
      // side fields.
      scale_resize_sides(fields.state, fields.document_width, fields.document_height, percent);
    }
  }
}

std::optional<uint8_t> resize_dialog_anchor_row(App& app, const ResizeDialogFields& fields,
                                                uint8_t row) {
  const ResizeDialogState& state = fields.state;
  // Cells are squares of one framed widget's height, so the grid follows the font and style.
  const float side = ImGui::GetFrameHeight();
  std::optional<uint8_t> clicked;
  for (uint8_t column = 0; column < 3; ++column) {
    if (column > 0) ImGui::SameLine();
    const bool here = state.anchor_column == column && state.anchor_row == row;
    const std::string_view mark = here ? "◉" : "○";
    // ImGui hides what follows "##" but hashes it into the id. Row 1, column 2 gives "##anchor5",
    // so the nine cells stay distinct although eight share the same mark.
    const std::string id = std::string(mark) + "##anchor" + std::to_string(row * 3 + column);
    if (ImGui::Selectable(id.c_str(), here, 0, ImVec2(side, side))) clicked = column;
    app.widget_trace.record_item(mark);
  }
  return clicked;
}

void resize_dialog_buttons(App& app, ResizeDialogFields& fields) {
  // Flags are set and never cleared here; resetting them is up to the owner of the fields.
  if (body_button_with_id(app, tr("Annuler", "Cancel"), "##cancel")) fields.cancel = true;
  ImGui::SameLine();
  if (body_button_with_id(app, tr("Appliquer", "Apply"), "##apply")) fields.apply = true;
}

void resize_canvas_dialog(App& app, ResizeDialogFields& fields) {
  body_text(app, labelled(tr("Taille actuelle", "Current size"),
                          std::to_string(fields.document_width) + "×" +
                              std::to_string(fields.document_height)));
  resize_dialog_size_row(app, fields);
  if (fields.state.mode == ResizeDialogMode::CanvasSize) {
    body_text(app, tr("Ancrage du contenu :", "Content anchor:"));
    std::optional<std::pair<uint8_t, uint8_t>> picked;
    for (uint8_t row = 0; row < 3; ++row) {
      // The pick is held as column, then row: a click in the bottom left cell gives 0, 2. The loop
      // goes on after a click so that the remaining rows are still drawn.
      if (const auto column = resize_dialog_anchor_row(app, fields, row)) picked = {*column, row};
    }
    if (picked) {
      fields.state.anchor_column = picked->first;
      fields.state.anchor_row = picked->second;
    }
  } else {
    const std::string_view keep = tr("Conserver les proportions", "Keep proportions");
    const std::string id = std::string(keep) + "##keep";
    ImGui::Checkbox(id.c_str(), &fields.state.keep_proportions);
    app.widget_trace.record_item(keep);
    resize_dialog_scale_row(app, fields);
  }
  ImGui::Separator();
  resize_dialog_buttons(app, fields);
}

// Stage 9 of the per-frame step, with this body in its window.
void show_resize_dialog(App& app) {
  run_resize_dialog(app, [&](ResizeDialogFields& fields) { resize_canvas_dialog(app, fields); });
}

}  // namespace morv
