#include "app/jobs/long_job.hpp"

#include <algorithm>
#include <chrono>
#include <thread>

#include "app/app.hpp"
#include "base/i18n.hpp"
#include "jobs/one_slot_job.hpp"
#include "platform/gui/repaint.hpp"
#include "platform/os/file_io.hpp"

namespace morv {

namespace {

// How often a running job's progress is redrawn when nothing else asks for
// a frame.
constexpr double kProgressRepaintSeconds = 0.1;

void report_failure(App& app, const JobFailure& failure) {
  const LongJob& job = app.long_job;
  if (failure.out_of_memory()) {
    app.set_error(job.out_of_memory);
  } else if (current_language() == Language::Fr) {
    app.set_error("« " + job.name + " » a échoué : " + failure.text());
  } else {
    app.set_error("\"" + job.name + "\" failed: " + failure.text());
  }
}

std::string wait_text(const std::string& name) {
  if (current_language() == Language::Fr) return "Patiente : « " + name + " » en cours.";
  return "Please wait: \"" + name + "\" is running.";
}

std::string cancelled_text(const std::string& name) {
  if (current_language() == Language::Fr) return "Annulé : « " + name + " ».";
  return "Cancelled: \"" + name + "\".";
}

// Applies or reports the outcome of the job that ended, which frees the slot.
void settle(App& app, JobOutcome<JobApply> ended) {
  LongJob& job = app.long_job;
  // A command refused while the job ran said why; the reason ends with it.
  if (app.status.message == wait_text(job.name)) app.status = {};
  JobApply apply = ended.value ? std::move(*ended.value) : nullptr;
  if (job.job->progress().cancelled() && !(job.done_outside_document && apply)) {
    app.set_status(cancelled_text(job.name));
    return;
  }
  if (ended.failure) {
    report_failure(app, *ended.failure);
    return;
  }
  // A document installed meanwhile is not the one the result was made for.
  if (job.document_generation != app.document_generation || !apply) return;
  try {
    apply(app);
  } catch (...) {
    report_failure(app, caught_failure());
  }
}

}  // namespace

void wait_at_job_gate(const std::string& gate, const char* file, const WorkProgress& progress) {
  if (gate.empty()) return;
  const std::string path = gate + "/" + file;
  while (!progress.cancelled() && file_exists(path)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

std::string job_gate(const App& app) { return app.env->get("MORV_JOB_GATE").value_or(""); }

// Without a GPU the frames the interface draws while a job runs are drawn
// on the processor too: the job leaves them a core besides the interface
// thread's own (on two cores, the job has one either way).
LongJob::LongJob()
    : job(std::make_unique<OneSlotJob<JobApply>>(
          std::max(1, static_cast<int>(std::thread::hardware_concurrency()) - 2),
          &request_repaint)) {}
// Nobody takes the result any more: the job is cancelled, the wait short.
LongJob::~LongJob() = default;

bool start_long_job(App& app, LongJobRequest request) {
  // Commands ask their rule first (command_rules.hpp); this only keeps the
  // one slot for a caller that did not.
  if (std::optional<std::string> wait = long_job_wait_text(app)) {
    if (!wait->empty()) app.set_status(std::move(*wait));
    return false;
  }
  LongJob& job = app.long_job;
  job.name = std::move(request.name);
  job.out_of_memory = std::move(request.out_of_memory);
  job.waits_for_user = request.waits_for_user;
  job.done_outside_document = request.done_outside_document;
  job.started_at = app.clock->monotonic_seconds();
  job.document_generation = app.document_generation;
  // The status line is the job's until it ends: what a command says while
  // it runs is about the job. A file chooser leaves it as it was: cancelled,
  // it said nothing.
  if (!request.waits_for_user) app.status = {};
  // A chooser is not held: its own window is what the user answers.
  std::string gate;
  if (!request.waits_for_user) gate = job_gate(app);
  const bool started = job.job->start(
      [work = std::move(request.work), gate = std::move(gate)](ProgressSpan progress) {
        wait_at_job_gate(gate, "before", *progress.progress);
        JobApply apply = work(progress);
        wait_at_job_gate(gate, "after", *progress.progress);
        return apply;
      });
  if (!started) return false;
  request_repaint_after(kProgressLineDelaySeconds);
  return true;
}

void poll_long_job(App& app) {
  if (std::optional<JobOutcome<JobApply>> ended = app.long_job.job->take()) {
    settle(app, std::move(*ended));
  } else if (long_job_running(app)) {
    request_repaint_after(kProgressRepaintSeconds);
  }
}

bool cancel_long_job(App& app) {
  if (!long_job_running(app) || app.long_job.waits_for_user) return false;
  app.long_job.job->cancel();
  return true;
}

void finish_long_job(App& app) {
  if (std::optional<JobOutcome<JobApply>> ended = app.long_job.job->finish()) {
    settle(app, std::move(*ended));
  }
}

bool long_job_running(const App& app) { return app.long_job.job->busy(); }

std::optional<std::string> long_job_wait_text(const App& app) {
  if (!long_job_running(app)) return std::nullopt;
  // The user is answering the job's own window: the document is held all
  // the same, but nothing is said until the answer.
  if (app.long_job.waits_for_user) return std::string();
  return wait_text(app.long_job.name);
}

std::optional<LongJobProgressLine> long_job_progress_line(const App& app) {
  const LongJob& job = app.long_job;
  if (!long_job_running(app) || job.waits_for_user) return std::nullopt;
  if (app.clock->monotonic_seconds() - job.started_at < kProgressLineDelaySeconds) {
    return std::nullopt;
  }
  return LongJobProgressLine{job.name, job.job->progress().permille() / 10,
                             job.job->progress().cancelled()};
}

}  // namespace morv
