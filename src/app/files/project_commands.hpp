// The File menu's project commands: Save project, Open… and Open recent, and
// the opening of a project path shared with dropped files. Each reports its
// outcome on the status line; a failure changes nothing else.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/files/background_saves.hpp"

namespace morv {

class App;

// Encodes the document's pixels (before the dialog, also when it is then
// cancelled), asks for a path with the project filter and the default name,
// and writes an indented copy with format_version 1 atomically. Success: the
// path goes to the front of the recent projects, the status reads "Projet
// enregistré : PATH" / "Project saved : PATH", the recovery file is deleted
// and the revision counts as saved and autosaved. Cancelled: nothing changes.
// Failure (encoding or writing): "Impossible d'enregistrer le projet : …" /
// "Couldn't save the project : …" with the error flag; the old file, the
// recent projects, the recovery file and the saved revision stay as they were.
// `after` runs once the save has ended, on a later frame (the chooser may
// answer late and the write runs in the background): Saved once this
// document was written, Cancelled for a dialog cancelled (or none), Failed
// for a refusal or a failed write, whose message is already on the status line.
void save_project(App& app, AfterProjectSave after = {});

// Asks for a project with the open dialog and opens it (open_project_at).
// Cancelled: nothing happens.
void open_project_dialog(App& app);

// The status line's name of an open while it runs: the Open entry's text.
std::string open_command_name();

// Reads the project at `path` in the background (document_job.hpp) and,
// once read, makes it current without asking; the path
// goes to the front of the recent projects and the status reads "Projet
// ouvert." / "Project opened." (followed by the count of stored pixels that
// could not be decoded, with the error flag, when there are any). Failure:
// "Impossible d'ouvrir le projet : …" / "Couldn't open the project : …" with
// the error flag; document, history, selections and recent list untouched.
// The recovery file is never touched. A cancel changes nothing. The files
// in `dropped_after` are opened once the open has ended, failed or not.
void open_project_at(App& app, const std::string& path,
                     std::vector<std::string> dropped_after = {});

// The recent projects as the kept settings hold them, newest first (read
// from the file once, at start).
const std::vector<std::string>& recent_projects(App& app);

// The label of a recent project entry: the path's last component, decoded
// with invalid sequences replaced, or the whole path when it has none.
std::string recent_project_label(const std::string& path);

}  // namespace morv
