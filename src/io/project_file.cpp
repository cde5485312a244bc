#include "io/project_file.hpp"

#include <filesystem>
#include <new>

#include "base/labelled.hpp"
#include "format/document_json.hpp"
#include "base/i18n.hpp"
#include "io/document_memory.hpp"
#include "io/project_pixels.hpp"
#include "model/image_size.hpp"
#include "platform/os/file_io.hpp"
#include "platform/os/file_parts.hpp"

namespace morv {
namespace {

Error failed_because(std::string_view label, std::string_view detail) {
  return Error{labelled(label, detail)};
}

}  // namespace

std::vector<FileFilter> project_file_filters() {
  return {{std::string(tr("Projet Morvantine", "Morvantine project")), {"json"}}};
}

std::string_view default_project_file_name() { return tr("dessin.json", "drawing.json"); }

namespace {

Result<Document> read_project(const std::string& path, uint64_t memory_budget,
                              ProgressSpan progress, bool decode_pixels,
                              const PageAhead& page_ahead = {}) {
  std::error_code unknown;
  const uintmax_t file_bytes = std::filesystem::file_size(path, unknown);
  if (!unknown) {
    if (Status fits = check_project_file_budget(file_bytes, memory_budget); !fits) {
      return Error{fits.error()};
    }
  }
  // The reading takes about a fifth of the time, on all cores; the layers'
  // pictures are decoded as the reader passes them, by bytes of text done.
  Result<FileBytes> bytes = read_file_in_parts(path, kMaxReadFileBytes, progress.part(0.0, 0.2));
  if (!bytes) return failed_because(tr("fichier illisible", "unreadable file"), bytes.error());
  // Declared after the bytes, so that it waits for its decodes before they go.
  EarlyPixelDecoder pixels(bytes->span(), memory_budget, progress.part(0.2, 1.0));
  Result<Document> document =
      read_document_json(bytes->view(), nullptr, decode_pixels ? &pixels : nullptr);
  if (!document)
    return failed_because(tr("projet JSON invalide", "invalid project JSON"), document.error());
  // Checked only after the whole parse: a newer file this reader cannot parse
  // fails as invalid JSON instead.
  if (document->format_version > kProjectFormatVersion) {
    return Error{std::string(tr("ce projet a été créé par une version plus récente de Morvantine",
                                "this project was created by a newer version of Morvantine")) +
                 " (v" + std::to_string(document->format_version) + " > v" +
                 std::to_string(kProjectFormatVersion) + ")"};
  }
  Status size = check_image_size(document->size.width, document->size.height);
  if (!size)
    return failed_because(tr("taille de document invalide", "invalid document size"), size.error());
  const uint64_t pictures = pixels.taken_pixels_bytes(*document);
  Status fits = check_memory_budget_beside(*document, pictures, memory_budget);
  if (!fits) return Error{fits.error()};
  if (page_ahead && pictures > 0) page_ahead(document->size);
  pixels.finish(*document);
  progress.report(1, 1);
  return document;
}

}  // namespace

Result<Document> open_project(const std::string& path, uint64_t memory_budget,
                              ProgressSpan progress) {
  // The budget is the plan; running out all the same (other programs took
  // the memory) is an error like any other, never the end of the editor.
  try {
    return read_project(path, memory_budget, progress, false);
  } catch (const std::bad_alloc&) {
    return Error{out_of_memory_text()};
  }
}

Result<Document> open_project_with_pixels(const std::string& path, uint64_t memory_budget,
                                          ProgressSpan progress, const PageAhead& page_ahead) {
  try {
    return read_project(path, memory_budget, progress, true, page_ahead);
  } catch (const std::bad_alloc&) {
    return Error{out_of_memory_text()};
  }
}

Status write_project_file(const std::string& path, const Document& document) {
  return write_file_atomically(path, [&](const FilePieceWriter& write) {
    return write_document_json(document, Layout::Pretty, kProjectFormatVersion, write);
  });
}

}  // namespace morv
