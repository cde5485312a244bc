// The question asked before a document with unsaved changes is replaced: a
// modal window with the message and three buttons. The frame's stage 9,
// ask_about_unsaved_changes (app/frame_stages.hpp), draws it while a
// replacement waits and hands the answer to app/files/document_replacement.hpp.
#pragma once

#include <optional>

#include "app/files/document_replacement.hpp"

namespace morv {

class App;

// The modal window, centred, sized to its content, without a title bar:
// "Le document contient des modifications non enregistrées." / "The document
// has unsaved changes.", then "Enregistrer" / "Save", "Ne pas enregistrer" /
// "Don't save" and "Annuler" / "Cancel" on one row; before a close, the
// reason it asks between the message and the buttons. The button clicked, if
// any; Escape counts as Cancel.
std::optional<UnsavedAnswer> show_unsaved_prompt(App& app, bool escape_pressed);

}  // namespace morv
