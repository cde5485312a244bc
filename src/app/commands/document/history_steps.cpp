// App::undo and App::redo: the history step and the refresh of what depends
// on the document's elements.
#include "app/app.hpp"
#include "app/commands/command_rules.hpp"
#include "app/gestures/gesture_end.hpp"
#include "app/view_actions.hpp"

namespace morv {
namespace {

// What the status said of the last command (a size, a merge, a flip) no
// longer holds once a step has been taken back or made again.
void clear_status_after_step(App& app, size_t undo_steps_before) {
  if (app.history.undo_list.size() != undo_steps_before) app.status = {};
}

void refresh_after_history_step(App& app, bool geometry_changed, Size2u size_before) {
  if (geometry_changed) app.stroke_mesh_cache.clear();
  app.selection.clear();
  app.gesture.path_edit.reset();
  // An area drawn on a page of another size no longer matches it.
  if (app.document.size != size_before) app.pixel_selection_mask.reset();
  refit_after_history_steps(app, size_before);
}

}  // namespace

// The gestures end first: what a drag in progress commits (a pending pixel
// stroke, a held path drag, the text being typed) becomes the step that undo
// takes back, rather than being committed later over the undone state, and
// a held drag goes no further.
void App::undo() {
  if (refuse_command(*this, CommandId::Undo)) return;
  end_gestures(*this);
  const Size2u size_before = document.size;
  const size_t steps_before = history.undo_list.size();
  refresh_after_history_step(*this, history.undo(document), size_before);
  clear_status_after_step(*this, steps_before);
}

void App::redo() {
  if (refuse_command(*this, CommandId::Redo)) return;
  end_gestures(*this);
  const Size2u size_before = document.size;
  const size_t steps_before = history.undo_list.size();
  refresh_after_history_step(*this, history.redo(document), size_before);
  clear_status_after_step(*this, steps_before);
}

}  // namespace morv
