// The App's services for document text, made on first use: the system font
// database on fontconfig with its registry, and one text engine holding the
// registry's font definitions.
#pragma once

#include "render/text_context.hpp"

namespace morv {

class App;

TextContext document_text(App& app);

}  // namespace morv
