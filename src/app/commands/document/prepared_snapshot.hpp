// A long job's whole-document result, recorded as the snapshot edit without
// copying the document on the interface thread.
#pragma once

#include <string>

#include "model/document.hpp"

namespace morv {

class App;

// The result in the two copies the snapshot edit needs: the history's and
// the one that becomes the current document. Made where the job runs, so
// that the interface thread only moves them in (copying an 8192² document's
// tile table there took a frame of its own).
struct PreparedSnapshot {
  Document after;
  Document installed;
};
PreparedSnapshot prepare_snapshot(Document document);

// commit_snapshot_edit for a prepared result: the current document moves
// into the history as the state before.
void commit_prepared_snapshot(App& app, PreparedSnapshot prepared, std::string label);

}  // namespace morv
