// The App's services for document text, made on first use: the system font
// database on fontconfig with its registry, and one text engine holding the
// registry's font definitions.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/document.hpp"
#include "render/text_context.hpp"

namespace morv {

class App;

TextContext document_text(App& app);

// Text services of a background job's own (the App's belong to the
// interface thread), made from the system fonts as the App's are, so that
// text comes out the same. A document without text items needs no fonts and
// loads none.
class JobDocumentText {
 public:
  explicit JobDocumentText(const Document& document);
  ~JobDocumentText();
  JobDocumentText(const JobDocumentText&) = delete;
  JobDocumentText& operator=(const JobDocumentText&) = delete;
  TextContext context() { return {*engine_, *fonts_}; }

 private:
  std::unique_ptr<FontRegistry> fonts_;
  std::unique_ptr<TextEngine> engine_;
};

// Says once on the status line which families asked for by the document's
// texts since the last call have a face FreeType cannot read, so that their
// text is drawn in the default face: "Police illisible, remplacée par la
// police par défaut : …" / "Unreadable font, replaced by the default font: …".
void report_unreadable_fonts(App& app);
// The same for families a background job's own text services found.
void report_unreadable_fonts(App& app, std::vector<std::string> names);

}  // namespace morv
