// Sections: a checkbox whose text wraps · locks · opacity · blend · clip ·
// mask · add style · style header · style parameters.
#include "ui/layers/layer_properties.hpp"

#include <string>

#include "app/app.hpp"
#include "app/commands/layers/layer_properties_ops.hpp"
#include "app/commands/layers/mask_edit_mode.hpp"
#include "imgui.h"
#include "ui/icon_text.hpp"
#include "ui/layers/color_buttons.hpp"
#include "ui/layers/row_layout.hpp"
#include "ui/widgets.hpp"
#include "ui/wrap_row.hpp"

namespace morv {
namespace {

// Draws the rows that edit one layer, immediate-mode style: widgets show the layer's current
// values and write back as soon as one changes. Opacity, blend and style rows hand labelled_row a
// list of units, whose lambdas draw the widget at the width they are given. The lock and mask rows
// announce each widget's width to a WrapRow before drawing it. Trace records and hover texts come
// right after their widget, since they take no item and mean the one just drawn. Removing a style
// is left to the caller, which gets the click as a return value.
constexpr ImGuiSliderFlags kContinuous =
    ImGuiSliderFlags_AlwaysClamp | ImGuiSliderFlags_NoRoundToFormat;

// A checkbox whose text wraps at the panel's edge instead of being cut off;
// the box and the text are one item (hover, trace), and a click on either
// flips the value. `id` keeps the widget the same in both languages.
bool wrapped_checkbox(App& app, const char* id, std::string_view text, bool& value) {
  const std::string shown = icon_text(text);
  bool changed = false;
  ImGui::BeginGroup();
  // Every checkbox made here uses the label "##box", so the pushed id is what tells two of them in
  // one window apart.
  ImGui::PushID(id);
  changed = ImGui::Checkbox("##box", &value);
  ImGui::SameLine(0.0f, ImGui::GetStyle().ItemInnerSpacing.x);
  ImGui::PushTextWrapPos(0.0f);
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(shown.c_str());
  ImGui::PopTextWrapPos();
  // Must stay directly after the text and inside the group: the last item is then the text alone.
  // After EndGroup it would be the whole group, and a click on the box would flip the value here
  // as well as in Checkbox.
  if (ImGui::IsItemClicked(ImGuiMouseButton_Left)) {
    value = !value;
    changed = true;
  }
  ImGui::PopID();
  ImGui::EndGroup();
  app.widget_trace.record_item(text);
  return changed;
}

// With the default flags a typed value is clamped too (45 in a 0 to 30 slider gives 30), and the
// stored value is not rounded to the displayed format: 3.27 is kept while "%.1f" shows 3.3.
bool slider(const char* id, float width, float& value, float min, float max, const char* format,
            ImGuiSliderFlags flags = kContinuous) {
  ImGui::SetNextItemWidth(width);
  return ImGui::SliderFloat(id, &value, min, max, format, flags);
}

// For example, index 2 and part "blur" give "style:2:blur".
std::string trace_name(size_t index, const char* part) {
  return "style:" + std::to_string(index) + ":" + part;
}

}  // namespace

void show_locks_row(App& app, Layer& layer) {
  // Both on one line when they fit, each on its own otherwise.
  WrapRow row;
  // The width has to be known before drawing: the box is a square of the frame's height, then
  // comes the text, plus 4.
  row.next(ImGui::GetFrameHeight() + text_width(kPositionLockLabel.get()) + 4.0f);
  wrapped_checkbox(app, "lock_position", kPositionLockLabel.get(), layer.lock_position);
  show_hover_text(app, kPositionLockRowHover.get());
  row.next(ImGui::GetFrameHeight() + text_width(kAlphaLockLabel.get()) + 4.0f);
  wrapped_checkbox(app, "lock_alpha", kAlphaLockLabel.get(), layer.lock_alpha);
  show_hover_text(app, kAlphaLockRowHover.get());
}

void show_opacity_row(App& app, Layer& layer) {
  labelled_row(app, {{kOpacityLabel.get(), kMinSliderWidth, [&](float width) {
                        // A local whole-percent value: the layer keeps its
                        // exact opacity until the slider moves.
                        float percent = opacity_slider_value(layer.opacity);
                        ImGui::SetNextItemWidth(width);
                        // kContinuous is not used here: without NoRoundToFormat the slider rounds
                        // to what "%.0f" shows, so a drag to 43.6 yields 44.
                        if (ImGui::SliderFloat("##opacity", &percent, 0.0f, 100.0f, "%.0f %%",
                                               ImGuiSliderFlags_AlwaysClamp)) {
                          layer.opacity = opacity_from_slider(percent);
                        }
                        app.widget_trace.record_item("layer_opacity");
                      }}});
}

void show_blend_row(App& app, Layer& layer) {
  labelled_row(app, {{kBlendLabel.get(), combo_width_for(blend_mode_display_name(layer.blend)),
                      [&](float width) {
                        // False means the list is closed. EndCombo may only be called for an open
                        // one, hence the early return.
                        if (!traced_combo(app, "##blend", blend_mode_display_name(layer.blend),
                                          width, "blend", ImGuiComboFlags_HeightLargest)) {
                          return;
                        }
                        for (size_t i = 0; i < kBlendModeCount; ++i) {
                          // Relies on the BlendMode values running from 0 to kBlendModeCount - 1
                          // without gaps.
                          const auto mode = static_cast<BlendMode>(i);
                          const std::string name(blend_mode_display_name(mode));
                          // Only the part from "###" on makes the id, so it depends on the index
                          // and not on the displayed name.
                          const std::string id = name + "###blend" + std::to_string(i);
                          // Picking the current mode again closes the list but writes nothing.
                          if (ImGui::Selectable(id.c_str(), mode == layer.blend) &&
                              mode != layer.blend) {
                            layer.blend = mode;
                          }
                          app.widget_trace.record_item(name);
                        }
                        ImGui::EndCombo();
                      }}});
}

void show_clip_checkbox(App& app, bool layer_below, bool& clip, bool adjustment_layer) {
  // This disables the text as well as the box: a disabled item does not count as hovered, so
  // IsItemClicked in wrapped_checkbox stays false.
  ImGui::BeginDisabled(!layer_below);
  wrapped_checkbox(app, "clip", kClipLabel.get(), clip);
  ImGui::EndDisabled();
  show_hover_text(app, adjustment_layer ? kClipAdjustmentHover.get() : kClipHover.get(), true);
}

void show_mask_row(App& app, bool had_mask) {
  const UiText& label = had_mask ? kRemoveMaskLabel : kAddMaskLabel;
  WrapRow row;
  // Both labels share one id, so the button remains the same widget when its text switches between
  // adding and removing.
  const std::string id = std::string(label.get()) + "###mask_button";
  row.next(button_width(label.get()));
  if (ImGui::Button(id.c_str())) {
    if (had_mask) {
      remove_layer_mask(app);
    } else {
      add_layer_mask(app);
    }
  }
  app.widget_trace.record_item(label.get());
  if (!had_mask) return;
  // Drawn from the state at the row's start: still once in the frame of a
  // removal, not yet in the frame of an addition.
  row.next(ImGui::GetFrameHeight() + text_width(kEditMaskLabel.get()) + 4.0f);
  // A copy, so that the mode changes only through set_mask_edit_mode. It is read after the button
  // has acted and shows what that click left.
  bool on = app.mask_edit_mode;
  if (wrapped_checkbox(app, "edit_mask", kEditMaskLabel.get(), on)) set_mask_edit_mode(app, on);
  show_hover_text(app, kEditMaskHover.get());
}

void show_add_style_row(App& app, std::vector<LayerStyle>& styles) {
  labelled_row(app, {{kStylesLabel.get(), kMinSliderWidth, [&](float width) {
                        if (!traced_combo(app, "##add_style", kAddStyleFace.get(), width,
                                          "add_style")) {
                          return;
                        }
                        for (const LayerStyleKind& kind : layer_style_kinds()) {
                          // The id comes from the English label in either language, so two kinds
                          // must not share an English label.
                          const std::string id = std::string(kind.label.get()) + "###" +
                                                 kind.label.en;
                          if (ImGui::Button(id.c_str())) {
                            // This may grow the vector and move its elements, so references to
                            // styles taken earlier must not be used afterwards. The loop itself
                            // walks the kinds.
                            append_layer_style(styles, kind);
                            // Unlike a Selectable, a Button does not close the popup it sits in.
                            ImGui::CloseCurrentPopup();
                          }
                          app.widget_trace.record_item(kind.label.get());
                        }
                        ImGui::EndCombo();
                      }}});
}

bool show_style_header(App& app, const LayerStyle& style, size_t index) {
  // Keeps the "##remove" buttons of several styles apart. The id follows the position: once style
  // 0 is removed, the former style 1 uses its id.
  ImGui::PushID(static_cast<int>(index));
  const char* name = layer_style_header(style).get();
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(name);
  app.widget_trace.record_item(name);
  ImGui::SameLine();
  const std::string button = icon_text(kTrashGlyph) + "##remove";
  const bool clicked = ImGui::SmallButton(button.c_str());
  app.widget_trace.record_item(trace_name(index, "remove"));
  show_hover_text(app, kRemoveStyleHover.get());
  ImGui::PopID();
  return clicked;
}

void show_style_params(App& app, LayerStyle& style, size_t index) {
  ImGui::PushID(static_cast<int>(index));
  const std::string color = trace_name(index, "color");
  // The returned lambda runs later, inside labelled_row. Its reference reaches the style's own
  // colour, not a local, so it is still valid then and edits land in the layer.
  const auto color_unit = [&](Rgba& c) {
    return RowUnit{{}, color_button_side(), [&, color](float) {
                     rgba_button(app, "##color", color.c_str(), c);
                   },
                   true};
  };
  const auto blur_unit = [&](float& blur) {
    return RowUnit{kStyleBlurLabel.get(), kMinSliderWidth, [&, index](float width) {
                     slider("##blur", width, blur, 0.0f, 30.0f, "%.1f");
                     app.widget_trace.record_item(trace_name(index, "blur"));
                   }};
  };
  // get_if points into the variant, so the widgets edit the style in place. Exactly one branch can
  // match; a kind without a branch would draw no parameters.
  if (auto* shadow = std::get_if<LayerStyle::DropShadow>(&style.value)) {
    // id and part are copied because they are parameters of this lambda and are gone when the
    // inner one runs; value refers to the offset inside the style.
    const auto drag = [&](const char* id, const char* part, float& value) {
      return [&, id, part](float width) {
        ImGui::SetNextItemWidth(width);
        // Equal minimum and maximum mean no limits, so offsets can be negative. At 0.5 per pixel,
        // dragging 10 pixels left takes 2.0 to -3.0.
        ImGui::DragFloat(id, &value, 0.5f, 0.0f, 0.0f, "%.1f");
        app.widget_trace.record_item(trace_name(index, part));
      };
    };
    labelled_row(app, {color_unit(shadow->color),
                       {kOffsetXLabel.get(), kMinDragWidth,
                        drag("##offset_x", "offset_x", shadow->offset.x)},
                       {kOffsetYLabel.get(), kMinDragWidth,
                        drag("##offset_y", "offset_y", shadow->offset.y)},
                       blur_unit(shadow->blur)});
  } else if (auto* stroke = std::get_if<LayerStyle::Stroke>(&style.value)) {
    labelled_row(app, {color_unit(stroke->color),
                       {kStrokeWidthLabel.get(), kMinSliderWidth, [&](float width) {
                          slider("##width", width, stroke->width, 0.0f, 20.0f, "%.1f");
                          app.widget_trace.record_item(trace_name(index, "width"));
                        }}});
  } else if (auto* glow = std::get_if<LayerStyle::Glow>(&style.value)) {
    labelled_row(app, {color_unit(glow->color), blur_unit(glow->blur)});
  }
  ImGui::PopID();
}

}  // namespace morv
