// Long commands run as background jobs. A command takes a snapshot of what
// it needs, hands its pixel work to the runner and returns; the work runs off
// the interface thread, reporting rows or tiles done and watching for a
// cancel; each frame the interface looks at it without waiting and, once it
// has ended, applies its result on the interface thread as the edit the
// command records. While a job holds the document, commands that would
// change it are refused; the view stays free.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "jobs/work_progress.hpp"

namespace morv {

class App;
template <class Value>
class OneSlotJob;

// What a finished job does on the interface thread: records the command's
// edits and reports, as the command did when it ran there.
using JobApply = std::function<void(App&)>;
// The pixel work. It reads only what it captured (never the App), reports
// into the span and stops early once cancelled (its result is then dropped).
// Whatever it throws ends the job with an error status and nothing applied:
// std::bad_alloc gives the command's out-of-memory status, anything else
// "« NAME » a échoué : WHAT". What its JobApply throws is reported the same.
using JobWork = std::function<JobApply(ProgressSpan)>;

struct LongJobRequest {
  std::string name;           // the command's own menu text, in the interface language
  std::string out_of_memory;  // the command's error status when memory runs out
  JobWork work;
  // The work waits for the user's answer in a window of its own (a file
  // chooser): no progress line and no Cancel, since that window's own Cancel
  // ends it; the document is held all the same.
  bool waits_for_user = false;
  // The work does what it is for outside the document (a file written): a
  // cancel that comes once that is done cannot undo it, so the result it
  // then gives (its report) is applied all the same; a work stopped by the
  // cancel gives none.
  bool done_outside_document = false;
};

// The running job as the interface thread sees it. One at a time; the
// destructor cancels a running one and waits for it to stop.
struct LongJob {
  LongJob();
  ~LongJob();
  LongJob(const LongJob&) = delete;
  LongJob& operator=(const LongJob&) = delete;

  // Busy from the start until the interface thread settles the job.
  std::unique_ptr<OneSlotJob<JobApply>> job;
  std::string name;
  std::string out_of_memory;
  double started_at = 0.0;  // the App clock's monotonic seconds
  bool waits_for_user = false;
  bool done_outside_document = false;
  // The document the job was started on: a result for another is dropped.
  uint64_t document_generation = 0;
};

// Starts the work and clears the status line, which is the job's until it
// ends; refused (false, with the waiting status) while a job runs.
bool start_long_job(App& app, LongJobRequest request);
// Every frame, never waiting: applies the result of a job that ended, or
// reports its failure; a cancelled job's result is dropped (but see
// done_outside_document) and the status line says "Annulé : « NAME »." /
// "Cancelled: "NAME".". The waiting text a refused command left goes with
// the job.
void poll_long_job(App& app);
// Asks the running job to stop; false when none runs or it waits for the user.
bool cancel_long_job(App& app);
// Waits for the running job and settles it as poll_long_job does. Only for
// tests, measurements and the exit.
void finish_long_job(App& app);

bool long_job_running(const App& app);
// While a job holds the document: "Patiente : « NAME » en cours." /
// "Please wait: "NAME" is running.", or an empty text while the job waits
// for the user's answer in a window of its own (refused without a word);
// nothing while none runs.
std::optional<std::string> long_job_wait_text(const App& app);

// The status line's progress: shown once the job has run for a moment, so
// that a short one does not flicker.
struct LongJobProgressLine {
  std::string name;
  uint32_t percent = 0;
  bool cancelling = false;
};
inline constexpr double kProgressLineDelaySeconds = 0.15;
std::optional<LongJobProgressLine> long_job_progress_line(const App& app);

// Window scripts check what the interface does while a job runs, and on a
// fast machine a job can end before their keys reach it. With MORV_JOB_GATE
// naming a folder, a job waits before its work while the file "before" is in
// it, and before handing its result while "after" is; a cancel ends the wait.
// job_gate is that folder ("" without the variable); a job captures it when
// it starts and waits with wait_at_job_gate on its own thread.
std::string job_gate(const App& app);
void wait_at_job_gate(const std::string& gate, const char* file, const WorkProgress& progress);

}  // namespace morv
