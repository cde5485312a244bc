/*
 * Turns one question to the user into a dialog call and hands the answer to the caller's step. The
 * three public functions bind their arguments into an Ask and share one route, choose, which
 * either asks and answers within the call or starts a job that passes the answer on when it ends.
 * A caller must therefore not count on `then` having run on return.
 */
#include "app/files/file_choice.hpp"

#include <memory>
#include <utility>

#include "app/app.hpp"
#include "app/jobs/long_job.hpp"
#include "app/memory_guard.hpp"

namespace morv {
namespace {

using Ask = std::function<std::optional<std::string>(FileDialogs&)>;

void choose(App& app, FileDialogs& dialogs, std::string command, Ask ask, FileChoiceStep then) {
  // This copy of the shared pointer travels with the job and keeps the dialogs alive until it
  // ends; other dialogs leave it null and are asked at once.
  const std::shared_ptr<FileDialogs> owned =
      app.file_dialogs.get() == &dialogs ? app.file_dialogs : nullptr;
  if (!owned || !dialogs.answers_off_interface_thread()) {
    then(app, ask(dialogs));
    return;
  }
  // Built before `command` is moved into the job below.
  std::string out_of_memory = out_of_memory_error(command);
  start_long_job(app,
                 {std::move(command), std::move(out_of_memory),
                  [owned, ask = std::move(ask), then = std::move(then)](ProgressSpan) -> JobApply {
                    // The step returned here moves the path out of this holder, so it can deliver
                    // it only once.
                    auto answer = std::make_shared<std::optional<std::string>>(ask(*owned));
                    return [answer, then](App& app) { then(app, std::move(*answer)); };
                  },
                  /*waits_for_user=*/true});
}

}  // namespace

void choose_file_to_open(App& app, FileDialogs& dialogs, std::string command,
                         std::vector<FileFilter> filters, FileChoiceStep then) {
  choose(
      app, dialogs, std::move(command),
      [filters = std::move(filters)](FileDialogs& d) { return d.open_file(filters); },
      std::move(then));
}

void choose_file_to_save(App& app, FileDialogs& dialogs, std::string command,
                         std::string default_name, std::vector<FileFilter> filters,
                         FileChoiceStep then) {
  choose(
      app, dialogs, std::move(command),
      [name = std::move(default_name), filters = std::move(filters)](FileDialogs& d) {
        return d.save_file(name, filters);
      },
      std::move(then));
}

void choose_folder(App& app, FileDialogs& dialogs, std::string command, FileChoiceStep then) {
  choose(
      app, dialogs, std::move(command), [](FileDialogs& d) { return d.pick_folder(); },
      std::move(then));
}

}  // namespace morv
