// Files dragged from the desktop onto the window, opened by their extension:
// a project replaces the document, a PSD or SVG file becomes the document,
// anything else is placed on the active layer as an image element. The
// per-frame step hands the frame's drops to open_dropped_files
// (frame_stages.hpp), which handles them in order, each on the document the
// previous one left, and goes on after a failure. The files after a
// replacing one wait with it for the unsaved-changes answer and go to the
// document that replaces it. While Before (hold) shows the last action
// undone, every drop is refused with a status.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/commands/document/document_actions.hpp"
#include "model/document.hpp"
#include "model/image.hpp"
#include "base/result.hpp"

namespace morv {

class App;

// The lower-cased (ASCII) part of the file name after its last dot; empty
// for a name without a dot, one whose only dot leads it, "..", and an
// extension that is not valid UTF-8. Dots in folder names do not count.
std::string dropped_file_extension(std::string_view path);

enum class ImportedKind : uint8_t { Psd, Svg };

// Makes an imported document current and reports "Fichier PSD importé." /
// "PSD file imported." (SVG alike), or on failure "Impossible d'importer le
// PSD : …" / "Couldn't import the PSD : …" with the error flag and nothing
// else changed. The recent projects are not touched.
void install_imported_document(App& app, Result<Document> document, ImportedKind kind);
// The same with the pixels already decoded (prepare_document).
void install_imported_document(App& app, Result<PreparedDocument> document, ImportedKind kind);

// The status line's names of the imports while they run: their menu texts
// "Importer un PSD…" / "Import PSD…", "Importer un SVG…" / "Import SVG…"
// and "Importer une image…" / "Import image…".
std::string import_command_name(ImportedKind kind);
std::string import_image_command_name();

// Reads and converts the PSD or SVG file in the background and installs it
// with install_imported_document when done; a cancel changes nothing. The
// files in `dropped_after` are opened once it has ended, failed or not.
void import_document_file(App& app, const std::string& path, ImportedKind kind,
                          std::vector<std::string> dropped_after = {});

// Decodes the picture files in the background, in order, and places each
// with add_imported_image when all are done, then opens `dropped_after`. A
// cancel places none of them.
void import_picture_files(App& app, std::vector<std::string> paths,
                          std::vector<std::string> dropped_after = {});

// Places decoded pixels on the active layer as an image element (fitted into
// 80 % of the canvas, centred, selected alone, the Select tool, one undoable
// edit) and reports "Image importée — déplacez-la (outil Sélection)." /
// "Image imported — move it (Select tool)."; a decoder's error is reported as
// "Image refusée : …" / "Image rejected : …" with the error flag.
void add_imported_image(App& app, const Result<SharedPixels>& pixels);

}  // namespace morv
