// The App's services for document text, made on first use: the system font
// database on fontconfig with its registry, and one text engine holding the
// registry's font definitions.
#pragma once

#include "render/text_context.hpp"

namespace morv {

class App;

TextContext document_text(App& app);

// Says once on the status line which families asked for by the document's
// texts since the last call have a face FreeType cannot read, so that their
// text is drawn in the default face: "Police illisible, remplacée par la
// police par défaut : …" / "Unreadable font, replaced by the default font: …".
void report_unreadable_fonts(App& app);

}  // namespace morv
