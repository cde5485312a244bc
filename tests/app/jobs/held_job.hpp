// A long job that runs until it is cancelled, so that a test can look at the
// editor while a job holds the document, for as long as it needs.
#pragma once

#include <string>
#include <thread>

#include "app/app.hpp"
#include "app/jobs/long_job.hpp"

namespace morv {

// Whether a job started by hold_document holds the document now.
inline bool& document_held() {
  static bool held = false;
  return held;
}

inline void hold_document(App& app, std::string name) {
  document_held() = true;
  start_long_job(app, {std::move(name), "out of memory", [](ProgressSpan progress) -> JobApply {
                         while (progress.report(0, 1)) std::this_thread::yield();
                         return nullptr;
                       }});
}

inline void release_document(App& app) {
  cancel_long_job(app);
  finish_long_job(app);
  document_held() = false;
}

// Ends the job a command started; a command refused while the document is
// held started none, and the holding job never ends by itself.
inline void finish_command_job(App& app) {
  if (!document_held()) finish_long_job(app);
}

}  // namespace morv
