/*
 * Sets up and ends the application state, passes replaced data to the disposer and writes the
 * status line. Freed data waits in one list until the editor rests, enough frames pass or the App
 * ends.
 */
#include "app/app.hpp"

#include <utility>

#include "app/commands/document/document_actions.hpp"
#include "app/commands/document/history_limit.hpp"
#include "app/jobs/exit_jobs.hpp"
#include "jobs/disposer.hpp"

namespace morv {

App::App() : document(make_blank_document(1280, 800)), disposer(std::make_shared<Disposer>()) {
  history.byte_limit = history_byte_share();
}

App::~App() {
  hand_freed_to_disposer(*this);
  // An exception leaving a destructor would terminate the program.
  try {
    end_background_jobs(*this);
  } catch (...) {  // NOLINT(bugprone-empty-catch): nobody is left to tell; the owners still wait
  }
}

void App::at_rest() { hand_freed_to_disposer(*this); }

void hand_freed_to_disposer(App& app) {
  app.frames_holding_freed = 0;
  if (app.freed_at_rest.empty()) return;
  // The exchange empties the list, so a repeated call returns early.
  app.disposer->drop(std::exchange(app.freed_at_rest, {}));
}

void count_frame_holding_freed(App& app) {
  if (app.freed_at_rest.empty()) return;
  // With a limit of 30, the thirtieth counted frame hands the list over.
  if (++app.frames_holding_freed >= App::kFramesHoldingFreed) hand_freed_to_disposer(app);
}

void App::set_status(std::string text) {
  status.message = std::move(text);
  status.error = false;
  status.notice_revision.reset();
}

void App::set_notice(std::string_view text) {
  set_status(text);
  status.notice_revision = history.revision;
}

void App::set_status(std::string_view text) { set_status(std::string(text)); }

void App::set_error(std::string text) {
  set_status(std::move(text));
  // Set last, since set_status clears the flag.
  status.error = true;
}

void App::set_error(std::string_view text) { set_error(std::string(text)); }

}  // namespace morv
