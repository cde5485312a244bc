// App::undo and App::redo: the history step and the refresh of what depends
// on the document's elements.
#include "app/app.hpp"
#include "app/canvas/canvas_document.hpp"
#include "app/gestures/gesture_end.hpp"

namespace morv {
namespace {

void refresh_after_history_step(App& app, bool geometry_changed) {
  if (geometry_changed) app.stroke_mesh_cache.clear();
  clear_image_textures(app);
  app.selection.clear();
  app.path_edit.reset();
}

}  // namespace

// The gestures end first: what a drag in progress commits (a pending pixel
// stroke, a held path drag, the text being typed) becomes the step that undo
// takes back, rather than being committed later over the undone state, and
// a held drag goes no further.
void App::undo() {
  end_gestures(*this);
  refresh_after_history_step(*this, history.undo(document));
}

void App::redo() {
  end_gestures(*this);
  refresh_after_history_step(*this, history.redo(document));
}

}  // namespace morv
