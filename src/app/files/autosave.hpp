// The recovery copy of the open document: the autosave (stage 2 of the frame,
// autosave_recovery_file in frame_stages.hpp), the two answers to the
// "Session recovery" window (which stage 4 draws) and the rule of the clean
// exit. The encoding and the write run as a background job on a snapshot
// (app/files/background_saves.hpp); a failed autosave is reported once on the
// status line and retried by the next pass.
#pragma once

#include "result.hpp"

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

// "Restaurer" / "Restore": the recovery file becomes the current document
// ("Document restauré." / "Document restored.") and is written again at once,
// since the restored work exists nowhere else. A file that cannot be restored
// is reported ("Impossible de restaurer : …" / "Couldn't restore : …", error
// flag) and set aside as "recovery.json.bad". Either way the prompt is over.
void restore_recovery(App& app);
// "Ignorer" / "Discard": the recovery file is deleted and the prompt is over;
// the status line is left alone.
void discard_recovery(App& app);

// The clean exit: while the prompt waits, the interrupted run's copy is left
// untouched; with unsaved changes the document is written to the recovery
// file and kept, so that the next start offers it; otherwise the file is
// deleted. An error text when unsaved work could not be kept (the write
// failed, or there is no per-user folder): the close must not end then
// without the user's answer.
Status recovery_on_exit(App& app);

}  // namespace morv
