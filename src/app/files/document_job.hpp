// Reading a document (a project, a PSD, an SVG) in the background: the file
// is read, parsed and its stored pixels decoded off the interface thread
// while the window stays live and the status line shows the command's
// progress with "Annuler" / "Cancel". The document is installed on the
// interface thread once the work ends; a cancel keeps the current one.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/commands/document/document_actions.hpp"
#include "base/result.hpp"
#include "jobs/work_progress.hpp"

namespace morv {

class App;

struct DocumentJobRequest {
  std::string name;           // the command's menu text
  std::string out_of_memory;  // its error status when memory runs out
  // Off the interface thread: touches no App state.
  std::function<Result<Document>(ProgressSpan)> read;
  // The share of the progress the read covers; the decode of the stored
  // pixels and the composing of the page have the rest.
  double read_share = 0.5;
  // On the interface thread, with the read's error or the document ready to
  // install: does what the command did when it ran there.
  std::function<void(App&, Result<PreparedDocument>)> settle;
  // Files dropped after this one: opened once it is settled, failed or not.
  std::vector<std::string> dropped_after;
};

// False, with the waiting status, while another job holds the document.
bool start_document_job(App& app, DocumentJobRequest request);

}  // namespace morv
