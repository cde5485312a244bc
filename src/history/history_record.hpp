// Recording an edit whose result the document already holds: a whole
// document built away from the interface thread and moved in, which applying
// the edit again would only copy.
#pragma once

#include "history/history.hpp"

namespace morv {

// As History::push_edit records: the edit goes on the undo list, everything
// that could be redone goes; the edit is not applied.
void record_applied_edit(History& history, Edit edit);

}  // namespace morv
