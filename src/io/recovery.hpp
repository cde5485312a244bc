// Where the copy of the open document that survives a crash lives, and the
// file operations on it. Every write replaces the file atomically: a kill or
// a full disk during an autosave leaves the previous copy readable.
#pragma once

#include <optional>
#include <string>

#include "model/document.hpp"
#include "platform/os/env.hpp"
#include "result.hpp"

namespace morv {

// The recovery file in the per-user state folder (Env::user_folder); none
// without HOME or XDG_STATE_HOME. The file itself need not exist.
std::optional<std::string> recovery_path(const Env& env);

// Whether a regular file lies at the recovery path: only that makes a
// recovery pending at start (a folder there is nothing to restore).
bool recovery_file_present(const Env& env);

// Deletes the recovery file; every failure (no HOME, no file) is ignored.
void remove_recovery_file(const Env& env);

// Writes the document as compact JSON, format_version as held, creating the
// per-user folder when missing. The document must already hold its encoded
// pixels. Fails without HOME (nothing is written) and with the operating
// system's text when the folder or the file cannot be written.
Status write_recovery_file(const Env& env, const Document& document);

// Moves a recovery file that could not be restored to "recovery.json.bad",
// replacing an older one, so that it is offered only once and yet not lost.
// When the move fails the file stays where it is.
void set_aside_recovery_file(const Env& env);

// The marker beside the recovery file saying that the run which left the
// file ended cleanly and kept unsaved changes on purpose, so that the next
// start does not speak of a crash. Only the very end of a clean exit writes
// it (atomically, after the recovery file); a crash at any point before
// leaves no marker. The recovery file's own format knows nothing of it.
bool clean_exit_marker_present(const Env& env);
Status write_clean_exit_marker(const Env& env);
// Every failure (no HOME, no marker) is ignored.
void remove_clean_exit_marker(const Env& env);

}  // namespace morv
