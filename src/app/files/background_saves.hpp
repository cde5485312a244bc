// The App's writes of the document off the interface thread: the autosave
// and the project save each run as a job of one SnapshotWriter (one job at a
// time, so the recovery file is never written from an older snapshot after
// a newer one), and the per-frame step collects their outcomes.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace morv {

class App;
class Env;
class SnapshotWriter;

struct BackgroundSaves {
  enum class Kind { Autosave, Project, Forgotten, ProjectOfReplaced };

  BackgroundSaves();
  ~BackgroundSaves();  // waits for a running job
  BackgroundSaves(const BackgroundSaves&) = delete;
  BackgroundSaves& operator=(const BackgroundSaves&) = delete;

  std::unique_ptr<SnapshotWriter> writer;
  // What the running job is for. After the document it was taken from was
  // replaced, an autosave's outcome concerns nobody (Forgotten) and a
  // project save's is still reported, but says nothing of the new document's
  // revisions (ProjectOfReplaced).
  Kind kind = Kind::Autosave;
  std::string project_path;  // the project save's file, as chosen
  // A failed autosave was reported and no autosave succeeded since.
  bool autosave_failure_shown = false;
  // The last failed autosave's error text; empty once one succeeded.
  std::string autosave_error;
};

// Starts a job writing a snapshot of the document (its revision the
// history's) to the recovery file or to a project file. Refused (false)
// while a job runs.
bool start_background_save(App& app, BackgroundSaves::Kind kind, std::string project_path = {});

// Takes a finished job's outcome and acts on it (stage 2 of the frame).
void collect_background_save(App& app);

// Waits for the running job, if any, and acts on its outcome. Only for the
// clean exit, an explicit save and tests.
void finish_background_save(App& app);

// The running job's outcome no longer concerns the document (it was replaced).
void forget_background_save(App& app);

// At start: removes the temporaries that killed saves left beside the recent
// projects and beside every project save started and never ended, wherever
// it was written.
void remove_temporaries_of_killed_saves(const Env& env);

}  // namespace morv
