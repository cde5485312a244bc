// The recovery copy of the open document: the autosave (stage 2 of the frame,
// autosave_recovery_file in frame_stages.hpp), the answers to the "Session
// recovery" window (which stage 4 draws) and the rule of the clean exit.
// The encoding and the write run as a background job on a snapshot
// (app/files/background_saves.hpp); a failed autosave is reported once on
// the status line and retried by the next pass.
#pragma once

#include "base/result.hpp"

#include <cstddef>
#include <cstdint>

namespace morv {

class App;

// Seconds between two autosave passes.
inline constexpr double kAutosaveIntervalSeconds = 30.0;

// Whether the document differs from what was last saved or opened.
bool has_unsaved_changes(const App& app);
// For a gesture that redrew the document as it went but left it exactly as
// it was at `revision` (a drag abandoned, or brought back where it began):
// the document counts as saved again if it did then.
void document_unchanged_since(App& app, uint64_t revision);

// The copies left by editors that ended without a save (a crash, or a
// clean exit that kept unsaved changes), claimed for this editor's
// "Session recovery" window: called once, at start.
void find_left_recovery_copies(App& app);

// "Restaurer" / "Restore" on the left copy `index`: it becomes the current
// document ("Document restauré." / "Document restored.") and is written at
// once as this editor's own copy, since the restored work exists nowhere
// else; the left copy is deleted once that write holds it. A copy that
// cannot be restored is reported ("Impossible de restaurer : …" /
// "Couldn't restore : …", error flag) and set aside as "NAME.bad". Either
// way the window is over; the other copies are let go, for the next start.
void restore_recovery(App& app, size_t index);
// "Ignorer" / "Discard" on the left copy `index`: it is deleted and leaves
// the window, which is over once no copy is left; the status line is left
// alone.
void discard_recovery(App& app, size_t index);

// The clean exit: with unsaved changes the document is written to this
// editor's copy and kept, so that the next start offers it; otherwise the
// copy is deleted. Left copies still waiting for an answer stay for the next
// start. An error text when unsaved work could not be kept (the write
// failed, or there is no per-user folder): the close must not end then
// without the user's answer.
Status recovery_on_exit(App& app);

}  // namespace morv
