// Sections: kind row · one parameter control · parameter rows · channel row
// · fill rows.
#include "ui/layers/adjustment_controls.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/commands/layers/adjustment_controls.hpp"
#include "imgui.h"
#include "ui/layers/color_buttons.hpp"
#include "ui/layers/row_layout.hpp"
#include "ui/widgets.hpp"
#include "ui/wrap_row.hpp"

namespace morv {
namespace {

// AlwaysClamp also holds a typed value within the slider's range. NoRoundToFormat keeps the stored
// float finer than its display: with "%.2f", 0.1234 is shown as 0.12 and stays 0.1234 in the copy.
constexpr ImGuiSliderFlags kContinuous =
    ImGuiSliderFlags_AlwaysClamp | ImGuiSliderFlags_NoRoundToFormat;

// The value with the suffix; '%' in a suffix would be read as a format.
std::string value_format(const char* decimals, const char* suffix) {
  return std::string(decimals) + suffix;
}

// Draws one table entry's control. `ref` holds a pointer into `copy`, so an edit lands there
// directly; the slider and button cases check with get_if that the pointer has the type they need
// and draw no control otherwise.
void draw_param(App& app, Adjustment& copy, const AdjustmentParam& param, float width) {
  const ParamSpec& spec = *param.spec;
  const std::string id = "##param" + std::to_string(param.field);
  const std::string trace = "param:" + std::to_string(param.field);
  const ParamRef ref = adjustment_param_ref(copy, param.field);
  ImGui::SetNextItemWidth(width);
  switch (spec.control) {
    case ParamControl::Slider:
      if (float* const* v = std::get_if<float*>(&ref)) {
        ImGui::SliderFloat(id.c_str(), *v, spec.min, spec.max,
                           value_format("%.2f", spec.suffix).c_str(), kContinuous);
      }
      break;
    case ParamControl::IntegerSlider:
      if (uint8_t* const* v = std::get_if<uint8_t*>(&ref)) {
        // The toolkit's slider works on an int, so the byte goes through a local. The clamp before
        // the cast prevents wrapping should the table's range exceed a byte: 300 is stored as 255,
        // not 44.
        int value = **v;
        if (ImGui::SliderInt(id.c_str(), &value, static_cast<int>(spec.min),
                             static_cast<int>(spec.max), value_format("%d", spec.suffix).c_str(),
                             ImGuiSliderFlags_AlwaysClamp)) {
          **v = static_cast<uint8_t>(std::clamp(value, 0, 255));
        }
      }
      break;
    case ParamControl::RgbButton:
      if (auto* const* v = std::get_if<std::array<uint8_t, 3>*>(&ref)) {
        rgb_button(app, id.c_str(), trace.c_str(), (*v)->data());
      }
      break;
    case ParamControl::LevelsBlack:
    case ParamControl::LevelsWhite:
      if (auto* levels = copy.as<Adjustment::Levels>()) {
        const bool black = spec.control == ParamControl::LevelsBlack;
        // The slider edits a local, and only a reported change is stored, converted with the
        // opposite end at hand.
        float value = black ? levels->black : levels->white;
        if (ImGui::SliderFloat(id.c_str(), &value, spec.min, spec.max, "%.0f", kContinuous)) {
          if (black) {
            levels->black = levels_black_from_slider(value, levels->white);
          } else {
            levels->white = levels_white_from_slider(value, levels->black);
          }
        }
      }
      break;
  }
  // rgb_button has already recorded its swatch under this name, and its picker if open, so a
  // button is not recorded again here.
  if (spec.control != ParamControl::RgbButton) app.widget_trace.record_item(trace);
  if (spec.hover) show_hover_text(app, spec.hover->get());
}

}  // namespace

void show_adjustment_kind_row(App& app, Adjustment& copy) {
  labelled_row(app, {{kAdjustmentRowLabel.get(), combo_width_for(adjustment_display_name(copy)),
                      [&](float width) {
                        if (!traced_combo(app, "##adjustment_kind", adjustment_display_name(copy),
                                          width, "adjustment_kind",
                                          ImGuiComboFlags_HeightLargest)) {
                          return;
                        }
                        const auto& entries = adjustment_kind_entries();
                        for (size_t i = 0; i < entries.size(); ++i) {
                          const AdjustmentKindEntry& entry = entries[i];
                          if (entry.separator) {
                            ImGui::Separator();
                            continue;
                          }
                          const std::string label(adjustment_kind_entry_label(entry));
                          // The toolkit takes the id from the ### part on, so it follows the
                          // entry's place in the table and not its text: entry 5 is ###kind5 under
                          // any label.
                          const std::string id = label + "###kind" + std::to_string(i);
                          if (ImGui::Selectable(id.c_str(), copy == entry.value)) {
                            choose_adjustment_kind(copy, entry);
                          }
                          app.widget_trace.record_item(label);
                        }
                        ImGui::EndCombo();
                      }}});
}

// Gathers the entries of the copy's kind into rows: an entry without same_row first draws what has
// been gathered, then starts a new row. With A, B (same_row) and C, A and B wait in `row`, C
// flushes them as one row, and the last flush draws C.
void show_adjustment_params(App& app, Adjustment& copy) {
  const std::vector<AdjustmentParam>& params = adjustment_params();
  std::vector<RowUnit> row;
  const auto flush = [&] {
    if (!row.empty()) labelled_row(app, row);
    row.clear();
  };
  for (const AdjustmentParam& param : params) {
    if (param.kind != copy.index()) continue;
    if (!param.same_row) flush();
    const bool button = param.spec->control == ParamControl::RgbButton;
    // The closure keeps a reference to `param` until the flush, which comes in a later pass or
    // after the loop. That works because the loop variable refers to the table's entry; a copy
    // made per pass would be gone by then.
    row.push_back(RowUnit{param.spec->label.get(),
                          button ? color_button_side() : kMinSliderWidth,
                          [&app, &copy, &param](float width) { draw_param(app, copy, param, width); },
                          button});
  }
  flush();
}

void show_curve_channel_row(App& app, uint8_t& channel) {
  for (uint8_t c = 0; c < 4; ++c) {
    if (c > 0) ImGui::SameLine();
    const char* label = kCurveChannelLabels[c].get();
    const std::string id = std::string(label) + "###channel" + std::to_string(c);
    // A selectable with no width stretches over the rest of the line and would leave no room for
    // the next labels; the text's own width keeps all four side by side.
    const ImVec2 size(ImGui::CalcTextSize(label).x, 0.0f);
    if (ImGui::Selectable(id.c_str(), channel == c, 0, size)) channel = c;
    app.widget_trace.record_item(label);
  }
}

void show_fill_controls(App& app, LayerFill& copy) {
  const char* kind = fill_kind_label(copy).get();
  WrapRow row;
  row.next(text_width(kFillRowLabel.get()));
  ImGui::TextUnformatted(kFillRowLabel.get());
  app.widget_trace.record_item(kFillRowLabel.get());
  row.next(text_width(kind));
  ImGui::TextUnformatted(kind);
  app.widget_trace.record_item(kind);

  if (auto* solid = std::get_if<LayerFill::Solid>(&copy.value)) {
    labelled_row(app, {{kFillColorLabel.get(), color_button_side(), [&](float) {
                          rgba_button(app, "##fill_color", "fill_color", solid->color);
                        },
                        true}});
    return;
  }
  // Both gradient kinds share the loop below through a pointer into the copy; any other fill ends
  // with its kind row.
  Gradient* gradient = nullptr;
  if (auto* linear = std::get_if<LayerFill::Linear>(&copy.value)) gradient = &linear->gradient;
  if (auto* radial = std::get_if<LayerFill::Radial>(&copy.value)) gradient = &radial->gradient;
  if (!gradient) return;
  WrapRow stops;
  for (size_t i = 0; i < gradient->stops.size(); ++i) {
    stops.next(color_button_side());
    // The stops share the id "##stop", so the index scope tells them apart. It must stay open
    // through rgb_button, which looks up its picker by an id within the current scope.
    ImGui::PushID(static_cast<int>(i));
    const std::string trace = "stop:" + std::to_string(i);
    rgb_button(app, "##stop", trace.c_str(), gradient->stops[i].color.data());
    ImGui::PopID();
  }
}

}  // namespace morv
