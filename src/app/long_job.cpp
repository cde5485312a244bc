#include "app/long_job.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <new>
#include <thread>

#include "app/app.hpp"
#include "i18n.hpp"
#include "parallel.hpp"
#include "platform/gui/repaint.hpp"
#include "platform/os/file_io.hpp"

namespace morv {

// What the job and the interface thread share. The job writes `apply` and
// `out_of_memory` before it raises `ended`; the interface thread reads them
// only after it saw `ended` (release, then acquire).
struct LongJob::Shared {
  WorkProgress progress;
  std::atomic<bool> ended{false};
  JobApply apply;
  bool out_of_memory = false;
};

namespace {

// How often a running job's progress is redrawn when nothing else asks for
// a frame.
constexpr double kProgressRepaintSeconds = 0.1;

// Applies or reports the outcome of the job that ended, and frees the slot.
void settle(App& app) {
  LongJob& job = app.long_job;
  const std::shared_ptr<LongJob::Shared> shared = std::move(job.running);
  job.running.reset();
  if (shared->progress.cancelled() && !(job.done_outside_document && shared->apply)) return;
  if (shared->out_of_memory) {
    app.set_error(job.out_of_memory);
    return;
  }
  // A document installed meanwhile is not the one the result was made for.
  if (job.document_generation != app.document_generation || !shared->apply) return;
  try {
    shared->apply(app);
  } catch (const std::bad_alloc&) {
    app.set_error(job.out_of_memory);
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
    : worker(std::make_unique<BackgroundJob>(
          std::max(1, static_cast<int>(std::thread::hardware_concurrency()) - 2))) {}
LongJob::~LongJob() {
  // Nobody takes the result any more: the wait for the worker is short.
  if (running) running->progress.cancel();
}

bool start_long_job(App& app, LongJobRequest request) {
  if (refuse_while_long_job_runs(app)) return false;
  LongJob& job = app.long_job;
  auto shared = std::make_shared<LongJob::Shared>();
  job.running = shared;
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
  job.worker->run([shared, work = std::move(request.work), gate = std::move(gate)] {
    try {
      wait_at_job_gate(gate, "before", shared->progress);
      shared->apply = work(ProgressSpan{&shared->progress});
      wait_at_job_gate(gate, "after", shared->progress);
    } catch (const std::bad_alloc&) {
      shared->apply = nullptr;
      shared->out_of_memory = true;
    }
    shared->ended.store(true, std::memory_order_release);
    request_repaint();
  });
  request_repaint_after(kProgressLineDelaySeconds);
  return true;
}

void poll_long_job(App& app) {
  LongJob& job = app.long_job;
  if (!job.running) return;
  if (job.running->ended.load(std::memory_order_acquire)) {
    settle(app);
    return;
  }
  request_repaint_after(kProgressRepaintSeconds);
}

bool cancel_long_job(App& app) {
  if (!app.long_job.running || app.long_job.waits_for_user) return false;
  app.long_job.running->progress.cancel();
  return true;
}

void finish_long_job(App& app) {
  if (!app.long_job.running) return;
  app.long_job.worker->wait();
  settle(app);
}

bool long_job_running(const App& app) { return app.long_job.running != nullptr; }

std::optional<std::string> long_job_wait_text(const App& app) {
  if (!long_job_running(app)) return std::nullopt;
  const std::string& name = app.long_job.name;
  if (current_language() == Language::Fr) return "Patiente : « " + name + " » en cours.";
  return "Please wait: \"" + name + "\" is running.";
}

bool refuse_while_long_job_runs(App& app) {
  std::optional<std::string> wait = long_job_wait_text(app);
  if (!wait) return false;
  app.set_status(std::move(*wait));
  return true;
}

std::optional<LongJobProgressLine> long_job_progress_line(const App& app) {
  const LongJob& job = app.long_job;
  if (!job.running || job.waits_for_user) return std::nullopt;
  if (app.clock->monotonic_seconds() - job.started_at < kProgressLineDelaySeconds) {
    return std::nullopt;
  }
  return LongJobProgressLine{job.name, job.running->progress.permille() / 10,
                             job.running->progress.cancelled()};
}

}  // namespace morv
