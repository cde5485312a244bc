// Every command that replaces the document with another (New, New same
// size, Open, Open recent, the PSD and SVG imports, a template, a dropped
// project) goes through one request. With unsaved changes the request waits
// for the answer to "Le document contient des modifications non
// enregistrées." / "The document has unsaved changes." (ui/windows/
// unsaved_prompt.cpp draws it); without, it is carried out at once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/files/starter_template.hpp"

namespace morv {

class App;

// What to do once the question is answered: a small value, not the command
// itself, so that each command needs no copy of the question.
struct DocumentReplacement {
  enum class Kind : uint8_t {
    New,          // a blank document of width × height
    NewSameSize,  // a blank document of the current size
    OpenDialog,   // the open dialog, then its project
    OpenPath,     // the project at path (Open recent, a dropped project)
    ImportPsdDialog,
    ImportSvgDialog,
    ImportPsdPath,  // a dropped PSD
    ImportSvgPath,  // a dropped SVG
    Template,       // the starter template at width × height
    // The end of the run, asked when the close could not keep the unsaved
    // work in the recovery file (App::close_keep_error says why).
    Close,
  };
  Kind kind = Kind::NewSameSize;
  std::string path;
  uint32_t width = 0;
  uint32_t height = 0;
  StarterTemplate starter = StarterTemplate::InstagramPromoPost;
  // The files dropped after this one in the same drop: they are opened on
  // the document that replaces this one, once it is in place, so that none
  // lands on a document about to be dropped (and none if the user cancels).
  std::vector<std::string> dropped_after;
  friend bool operator==(const DocumentReplacement&, const DocumentReplacement&) = default;
};

enum class UnsavedAnswer : uint8_t { Save, DontSave, Cancel };

// Ends the gestures (the text being typed counts as a change), then carries
// the replacement out, or, with unsaved changes, keeps it in
// App::pending_replacement for the question (a later request takes the
// place of one still waiting, except a waiting close).
void request_document_replacement(App& app, DocumentReplacement replacement);

// The answer to the question. Save runs the project save (with its dialog)
// without waiting for it: the replacement follows its outcome, on a later
// frame, once the document was saved (asked again when it changed while it
// was written); a cancelled dialog keeps the document and says so, a failed
// write keeps it with the save's own message. Don't save replaces it; Cancel
// keeps it.
// The question is over in every case. Nothing happens without one.
void answer_unsaved_changes(App& app, UnsavedAnswer answer);

// The replacement itself, without asking, then the files dropped after it
// (opened even when the replacement failed, as a drop goes on after a
// failure). An open or an import runs in the background: the files dropped
// after it follow once it has ended, and none when it is cancelled.
void carry_out_replacement(App& app, const DocumentReplacement& replacement);

}  // namespace morv
