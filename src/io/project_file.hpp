// Project files: one Document as indented JSON with its pixels embedded as
// base64 PNG. Reading checks the version and the size guard; writing replaces
// the file atomically, so a failed save never damages the previous project.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "io/document_memory.hpp"
#include "model/document.hpp"
#include "platform/os/file_dialogs.hpp"
#include "base/result.hpp"
#include "jobs/work_progress.hpp"

namespace morv {

// The newest format_version this program reads and the one it writes.
inline constexpr uint32_t kProjectFormatVersion = 1;

// The one filter of both project dialogs: "Projet Morvantine" /
// "Morvantine project" with the extension "json" (current language).
std::vector<FileFilter> project_file_filters();
// "dessin.json" / "drawing.json" (current language).
std::string_view default_project_file_name();

// Reads a project (or recovery) file into a Document, or gives the error text
// in the current language. Touches no application state; the pixels stay as
// embedded text for install_document to decode. A document whose pixels would
// need more than `memory_budget` bytes once decoded is refused (see
// check_memory_budget), and running out of memory while reading is an error.
// Reports into `progress` and stops early (with an error nobody shows) once
// it is cancelled.
Result<Document> open_project(const std::string& path,
                              uint64_t memory_budget = default_memory_budget(),
                              ProgressSpan progress = {});
// The same with the layers' rasters and masks decoded while the file is read,
// on all cores, their texts emptied, as install_document's decoding would
// leave them. A picture that does not decode there (or whose origin is off
// the tiles' corners) keeps its text, byte for byte, for that decoding to
// try and to word. `page_ahead`, when given, is told the page's size once
// the file is read and its pictures are still decoding, when it has
// pictures (its page is then composed): the caller can get ready to show
// it meanwhile.
using PageAhead = std::function<void(Size2u)>;
Result<Document> open_project_with_pixels(const std::string& path,
                                          uint64_t memory_budget = default_memory_budget(),
                                          ProgressSpan progress = {},
                                          const PageAhead& page_ahead = {});

// Writes a copy of the document, its format_version set to the current one,
// as indented JSON through the atomic write. The document must already hold
// its encoded pixels. The error is the operating system's text.
Status write_project_file(const std::string& path, const Document& document);

}  // namespace morv
