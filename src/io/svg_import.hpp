// Reading a SVG file as a new document.
#pragma once

#include <string>

#include "model/document.hpp"
#include "result.hpp"

namespace morv {

// The document the file at `path` describes, or the reason it cannot be read.
// The reader is not part of the editor yet: every file gives "non pris en
// charge pour l'instant" / "not supported yet".
Result<Document> import_svg(const std::string& path);

}  // namespace morv
