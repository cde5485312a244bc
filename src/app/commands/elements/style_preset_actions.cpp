/*
 * Keeps the list of named styles and copies looks between it and the document. Saving reads one
 * selected stroke into a preset, and applying writes a preset onto the selected strokes and texts
 * as one recorded step. Saving and deleting change the list in app.style_presets first, then hand
 * it to the settings.
 */
#include "app/commands/elements/style_preset_actions.hpp"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app/app.hpp"
#include "app/app_settings.hpp"
#include "app/commands/command_rules.hpp"
#include "app/commands/direct_change_steps.hpp"
#include "base/i18n.hpp"
#include "prefs/settings_store.hpp"
#include "base/text_util.hpp"

namespace morv {
namespace {

void remove_named(std::vector<StylePreset>& presets, std::string_view name) {
  std::erase_if(presets, [&](const StylePreset& p) { return p.name == name; });
}

void store(App& app) {
  set_style_presets(app, app.style_presets);
}

void apply_to_stroke(Stroke& stroke, const StylePreset& preset) {
  stroke.color = preset.color;
  stroke.fill = preset.fill;
  stroke.gradient = preset.gradient;
  // Written as a negation so that a NaN width is turned away together with zero and negative ones.
  if (!(preset.width > 0.0f)) return;
  // A stroke of width 0 would divide by nothing: the floor keeps the factor
  // finite, as for a hairline.
  const float factor = preset.width / std::max(stroke.base_width, 0.01f);
  // Scaling keeps the stroke's variation in width: going from base 2 to 4 gives factor 2, so
  // points of 1 and 3 become 2 and 6.
  for (StrokePoint& point : stroke.points) point.width *= factor;
  stroke.base_width = preset.width;
}

}  // namespace

void save_style_preset(App& app) {
  const std::string typed = std::exchange(app.style_preset_name_input, std::string());
  // A view into `typed`, which therefore has to outlive it.
  const std::string_view name = trim_unicode(typed);
  if (name.empty()) {
    app.set_status(tr("Donne un nom au preset.", "Give the preset a name."));
    return;
  }
  if (app.selection.empty()) {
    app.set_status(tr("Sélectionne d'abord un élément.", "Select an element first."));
    return;
  }
  // The selection has no order: any one of its elements is "the" element.
  const uint64_t id = *app.selection.begin();
  const Layer* layer = active_layer_or_none(app.document);
  const Stroke* stroke = nullptr;
  if (layer) {
    for (const Stroke& s : layer->strokes) {
      if (s.id == id) stroke = &s;
    }
  }
  if (!stroke) {
    app.set_status(
        tr("Cet élément n'a pas de style enregistrable.", "This element has no savable style."));
    return;
  }
  StylePreset preset{std::string(name), stroke->color, stroke->base_width, stroke->fill,
                     stroke->gradient};
  // Removing before adding keeps the name unique and moves a replaced preset to the end of the
  // list.
  remove_named(app.style_presets, preset.name);
  app.style_presets.push_back(std::move(preset));
  app.set_status(tr("Preset de style enregistré.", "Style preset saved."));
  // Comes after the status message, so that anything the store reports is not overwritten by it.
  store(app);
}

void apply_style_preset(App& app, const StylePreset& preset) {
  if (app.selection.empty()) {
    app.set_status(tr("Sélectionne au moins un élément.", "Select at least one element."));
    return;
  }
  if (refuse_command(app, CommandId::StylePreset)) return;
  size_t changed = 0;
  std::optional<RestyleElements> step;
  if (Layer* layer = active_layer_or_none(app.document)) {
    // Taken before the loops below alter the layer, because the step needs the looks as they were.
    step = restyle_step(*layer, app.selection, RestyleKind::Style);
    for (Stroke& stroke : layer->strokes) {
      if (!app.selection.contains(stroke.id)) continue;
      apply_to_stroke(stroke, preset);
      ++changed;
    }
    for (TextItem& text : layer->texts) {
      if (!app.selection.contains(text.id)) continue;
      text.color = preset.color;
      ++changed;
    }
  }
  // Past this line a layer was found, so `step` holds a value and may be dereferenced.
  if (changed == 0) return;
  record_restyle(app, std::move(*step));
  app.set_status(std::string(tr("Preset appliqué à", "Preset applied to")) + " " +
                 std::to_string(changed) + " " + std::string(tr("élément(s).", "element(s).")));
}

void delete_style_presets_named(App& app, std::string_view name) {
  remove_named(app.style_presets, name);
  store(app);
}

}  // namespace morv
