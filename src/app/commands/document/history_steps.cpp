// App::undo and App::redo: the history step and the refresh of what depends
// on the document's elements.
#include "app/app.hpp"
#include "app/canvas/canvas_document.hpp"
#include "app/gestures/raster_painting.hpp"
#include "app/gestures/text_tool.hpp"

namespace morv {
namespace {

void refresh_after_history_step(App& app, bool geometry_changed) {
  if (geometry_changed) app.stroke_mesh_cache.clear();
  clear_image_textures(app);
  app.selection.clear();
  app.path_edit.reset();
}

}  // namespace

// A stroke still pending is committed first, so that the step undoes it
// rather than leaving its saved tiles to a later, unrelated commit; likewise
// the text being typed and a held panel value are recorded before the step.
void App::undo() {
  end_text_edit(*this);
  commit_direct_changes(*this);
  commit_raster_stroke(*this);
  refresh_after_history_step(*this, history.undo(document));
}

void App::redo() {
  end_text_edit(*this);
  commit_direct_changes(*this);
  commit_raster_stroke(*this);
  refresh_after_history_step(*this, history.redo(document));
}

}  // namespace morv
