// A long job that runs until it is cancelled, so that a test can look at the
// editor while a job holds the document, for as long as it needs.
#pragma once

#include <string>
#include <thread>

#include "app/app.hpp"
#include "app/long_job.hpp"

namespace morv {

inline void hold_document(App& app, std::string name) {
  start_long_job(app, {std::move(name), "out of memory", [](ProgressSpan progress) -> JobApply {
                         while (progress.report(0, 1)) std::this_thread::yield();
                         return nullptr;
                       }});
}

inline void release_document(App& app) {
  cancel_long_job(app);
  finish_long_job(app);
}

}  // namespace morv
