// Where the copies of open documents that survive a crash live, and the file
// operations on them. Each running editor keeps its own copy in the per-user
// state folder, named for that run, with a lock file beside it held while
// the editor runs; older editors kept one shared "recovery.json", still read.
// Every write replaces a copy atomically: a kill or a full disk during an
// autosave leaves the previous copy readable.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "model/document.hpp"
#include "platform/os/env.hpp"
#include "platform/os/file_lock.hpp"

namespace morv {

// The one copy older editors kept, shared by every editor of the user.
inline constexpr std::string_view kSharedRecoveryName = "recovery.json";

// A name for a new editor's own copy, "recovery-PID-RANDOM.json": no other
// editor of this machine, running or gone, has it.
std::string new_recovery_name();

// The copy called `name` in the per-user state folder (Env::user_folder);
// none without HOME or XDG_STATE_HOME. The file itself need not exist.
std::optional<std::string> recovery_path(const Env& env, std::string_view name);

// Whether a regular file lies at that path: only that is a copy (a folder
// there is nothing to restore).
bool recovery_file_present(const Env& env, std::string_view name);

// Deletes the copy; every failure (no HOME, no file) is ignored.
void remove_recovery_file(const Env& env, std::string_view name);

// Deletes the copy without the caller waiting for the file system: removing
// a copy of hundreds of megabytes takes tens of milliseconds. Its name is
// free at once, so a later autosave writes a new copy there; the old one,
// renamed to a temporary, is removed by the task handed to `later`. A copy
// that cannot be renamed is removed at once.
void remove_recovery_file_later(const Env& env, std::string_view name,
                                const std::function<void(std::function<void()>)>& later);

// Writes the document as compact JSON, format_version as held, creating the
// per-user folder when missing. The document must already hold its encoded
// pixels. Fails without HOME (nothing is written) and with the operating
// system's text when the folder or the file cannot be written.
Status write_recovery_file(const Env& env, std::string_view name, const Document& document);

// Moves a copy that could not be restored to "NAME.bad", replacing an older
// one, so that it is offered only once and yet not lost. When the move fails
// the file stays where it is.
void set_aside_recovery_file(const Env& env, std::string_view name);

// The marker beside a copy saying that the run which left it ended cleanly
// and kept unsaved changes on purpose, so that the next start does not speak
// of a crash. Only the very end of a clean exit writes it (atomically, after
// the copy); a crash at any point before leaves no marker. The copy's own
// format knows nothing of it.
bool clean_exit_marker_present(const Env& env, std::string_view name);
Status write_clean_exit_marker(const Env& env, std::string_view name);
// Every failure (no HOME, no marker) is ignored.
void remove_clean_exit_marker(const Env& env, std::string_view name);

// The lock beside the copy, "NAME.lock", creating the per-user folder: held
// by the editor writing the copy for as long as it runs, or by the one that
// offers a left copy while it waits for the answer. Not held when another
// holds it or the folder cannot be written.
FileLock take_recovery_lock(const Env& env, std::string_view name);

// A copy whose editor is gone (its lock is free), claimed by this editor.
struct LeftRecoveryCopy {
  std::string name;
  bool kept_at_close = false;  // a clean-exit marker lies beside it
  int64_t modified_ns = 0;     // when it was last written, since the epoch
  FileLock claim;
};

// Every copy in the state folder that no running editor holds, newest first,
// each claimed so that an editor started meanwhile does not offer it too.
// Markers and lock files that lost their copy go on the way.
std::vector<LeftRecoveryCopy> claim_left_recovery_copies(const Env& env);

}  // namespace morv
