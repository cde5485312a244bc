#include "app/commands/layers/layer_lock.hpp"

#include "app/app.hpp"
#include "app/long_job.hpp"
#include "i18n.hpp"

namespace morv {

bool layer_refuses_changes(const Layer& layer) { return layer.locked; }

bool refuse_locked_layer(App& app, const Layer* layer) {
  // A running long command holds the whole document, whichever layer it is.
  if (refuse_while_long_job_runs(app)) return true;
  if (!layer || !layer_refuses_changes(*layer)) return false;
  app.set_status(tr("Calque verrouillé : déverrouille-le pour le modifier.",
                    "Layer locked: unlock it to edit."));
  return true;
}

bool refuse_locked_active_layer(App& app) {
  return refuse_locked_layer(app, active_layer_or_none(app.document));
}

}  // namespace morv
