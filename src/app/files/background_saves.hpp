// The App's writes of the document off the interface thread: the autosave
// and the project save each run as a job of one SnapshotWriter (one job at a
// time, so the recovery file is never written from an older snapshot after
// a newer one), and the per-frame step collects their outcomes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace morv {

class App;
class SnapshotWriter;
struct QueuedSave;

// How a project save ended, for what waits on it (a replacement of the
// document asked for with unsaved changes).
enum class ProjectSaveEnd : uint8_t { Saved, Cancelled, Failed };
using AfterProjectSave = std::function<void(App&, ProjectSaveEnd)>;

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
  // Runs once the running project save's outcome is taken, on the document
  // it was started for; dropped with that document.
  AfterProjectSave after_project_save;
  // A project save asked for while the writer was busy, its snapshot taken
  // then: it starts once the running job's outcome is taken.
  std::unique_ptr<QueuedSave> queued;
  // A failed autosave was reported and no autosave succeeded since.
  bool autosave_failure_shown = false;
  // The last failed autosave's error text; empty once one succeeded.
  std::string autosave_error;
};

// Starts a job writing a snapshot of the document (its revision the
// history's) to the recovery file or to a project file. Refused (false)
// while a job runs.
bool start_background_save(App& app, BackgroundSaves::Kind kind, std::string project_path = {});

// A project save of the document as it is now, never waiting: started at
// once, or queued behind the running job (an autosave), whose outcome is
// taken first. `after` waits for this save's outcome. Only a second save
// asked for while one is queued waits, for the writes before it.
void start_project_save(App& app, std::string project_path, AfterProjectSave after = {});

// Takes a finished job's outcome and acts on it, then starts a queued save
// (stage 2 of the frame).
void collect_background_save(App& app);

// Waits for the running job and a queued one, if any, and acts on their
// outcomes. Only for the clean exit, a restore, a save asked for while
// another is queued, and tests.
void finish_background_save(App& app);

// The running and queued jobs' outcomes no longer concern the document (it
// was replaced); a queued project save is still written.
void forget_background_save(App& app);

// At start: removes the temporaries that killed saves left beside the recent
// projects and beside every project save started and never ended, wherever
// it was written.
void remove_temporaries_of_killed_saves(App& app);

}  // namespace morv
