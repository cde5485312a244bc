/*
 * Keeps the mask editing flag and its layer id in step: an id is recorded only while the flag is
 * on, and without an active layer it stays off.
 */
#include "app/commands/layers/mask_edit_mode.hpp"

#include "app/app.hpp"

namespace morv {

void set_mask_edit_mode(App& app, bool on) {
  const Layer* layer = active_layer_or_none(app.document);
  app.mask_edit_mode = on && layer;
  app.mask_edit_layer = app.mask_edit_mode ? std::optional<uint64_t>(layer->id) : std::nullopt;
}

void keep_mask_edit_mode_on_its_layer(App& app) {
  if (!app.mask_edit_mode) return;
  const Layer* layer = active_layer_or_none(app.document);
  if (!layer || app.mask_edit_layer != layer->id) set_mask_edit_mode(app, false);
}

}  // namespace morv
