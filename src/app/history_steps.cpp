// App::undo and App::redo: the history step and the refresh of what depends
// on the document's elements.
#include "app/app.hpp"
#include "app/canvas_document.hpp"

namespace morv {
namespace {

void refresh_after_history_step(App& app, bool geometry_changed) {
  if (geometry_changed) app.stroke_mesh_cache.clear();
  clear_image_textures(app);
  app.selection.clear();
  app.path_edit.reset();
}

}  // namespace

void App::undo() { refresh_after_history_step(*this, history.undo(document)); }

void App::redo() { refresh_after_history_step(*this, history.redo(document)); }

}  // namespace morv
