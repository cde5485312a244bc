// The App's recovery copies: the one this editor writes, named for this run
// and locked while it runs, and the ones editors that ended without a save
// left, offered by the "Session recovery" window (app/files/autosave.hpp).
#pragma once

#include <string>
#include <vector>

#include "io/recovery.hpp"
#include "platform/os/file_lock.hpp"

namespace morv {

struct RecoveryCopies {
  // This editor's copy in the per-user state folder; only this editor
  // writes or deletes it.
  std::string own_name = new_recovery_name();
  // Held from this editor's first write of its copy to its clean exit, so
  // that an editor started meanwhile leaves the copy alone.
  FileLock own_lock;
  // The copies waiting for an answer, newest first, each claimed; the
  // window is shown while there is one.
  std::vector<LeftRecoveryCopy> left;

  bool pending() const { return !left.empty(); }
};

}  // namespace morv
