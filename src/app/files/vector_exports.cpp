#include "app/files/vector_exports.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <string_view>
#include <unordered_map>

#include "app/app.hpp"
#include "app/commands/command_rules.hpp"
#include "app/files/export_job.hpp"
#include "app/jobs/long_job.hpp"
#include "app/memory_guard.hpp"
#include "base/i18n.hpp"
#include "base/labelled.hpp"
#include "io/embedded_pixels.hpp"
#include "io/svg_export.hpp"
#include "io/vector_left_out.hpp"
#include "base/num.hpp"
#include "io/pdf_vector.hpp"
#include "platform/os/file_io.hpp"

namespace morv {
namespace {

// Whole seconds since 1970; 0 for a clock that reads earlier (or nonsense).
std::string whole_seconds(const Clock& clock) {
  return std::to_string(sat_cast<uint64_t>(std::floor(nan_max(clock.wall_seconds(), 0.0))));
}

// The folder the dialog-free exports go to, or why there is none.
Result<std::string> export_folder(const Env& env) {
  if (std::optional<std::string> folder = env.user_folder(Env::Folder::Desktop)) return *folder;
  return Error{std::string(tr("aucun dossier où écrire (ni Bureau, ni Images, ni HOME)",
                              "no folder to write into (no Desktop, pictures folder or HOME)"))};
}

bool name_taken(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

Rgb page_colour(const App& app) {
  return Rgb{app.document_background[0], app.document_background[1], app.document_background[2]};
}

std::string_view as_text(const std::vector<uint8_t>& bytes) {
  return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// What became of pictures too large for an SVG reader, for the status line.
std::string picture_notes(const SvgExportReport& report) {
  std::string out;
  const auto add = [&](int count, std::string_view fr, std::string_view en) {
    if (count > 0) out += " — " + labelled(tr(fr, en), std::to_string(count));
  };
  add(report.resized, "images trop lourdes réduites à leur taille sur la page",
      "pictures too heavy, reduced to their size on the page");
  add(report.as_jpeg, "images trop lourdes enregistrées en JPEG",
      "pictures too heavy, saved as JPEG");
  add(report.left_out, "images trop lourdes laissées de côté",
      "pictures too heavy, left out");
  return out;
}

}  // namespace

std::string unused_export_path(const std::string& folder, const std::string& stem,
                               const std::string& extension) {
  const std::string base = folder + "/" + stem;
  std::string path = base + extension;
  for (uint64_t n = 1; name_taken(path); ++n) {
    path = base + "-" + std::to_string(n) + extension;
  }
  return path;
}

namespace {

// What the SVG job found, for the status line written on the interface thread.
struct SvgWritten {
  std::string path;
  SvgExportReport pictures;
  size_t left_out = 0;
  VectorLeftOut not_vector;
};

// The PNG texts the export made for images that had none go back to the
// document, as when the export ran on it: the next save need not make them.
void adopt_image_texts(std::vector<Layer>& into, const std::vector<Layer>& from) {
  std::unordered_map<uint64_t, const ImageItem*> made;
  for (const Layer& layer : from) {
    for (const ImageItem& image : layer.images) made.emplace(image.id, &image);
  }
  for (Layer& layer : into) {
    for (ImageItem& image : layer.images) {
      const auto found = made.find(image.id);
      if (!image.png.empty() || found == made.end()) continue;
      if (same_pixels(found->second->pixels, image.pixels)) image.png = found->second->png;
    }
  }
}

void adopt_image_texts(Document& into, const Document& from) {
  adopt_image_texts(into.layers, from.layers);
  for (size_t i = 0; i < into.frames.size() && i < from.frames.size(); ++i) {
    adopt_image_texts(into.frames[i].layers, from.frames[i].layers);
  }
}

// "Non exporté en vectoriel : …", naming what a vector file of the document
// does not carry of what the canvas shows; empty when nothing.
std::string left_out_sentence(const Document& document, size_t pictures_left_out) {
  VectorLeftOut not_vector = vector_left_out(document);
  not_vector.pictures = pictures_left_out > 0;
  return vector_left_out_sentence(not_vector);
}

std::string svg_saved_text(const SvgWritten& written) {
  std::string status =
      labelled(tr("SVG enregistré", "SVG saved"), written.path) + picture_notes(written.pictures);
  if (written.left_out > 0) {
    status += " (" + std::to_string(written.left_out) + " " +
              std::string(tr("image(s) illisible(s) laissée(s) de côté",
                             "unreadable image(s) left out")) +
              ")";
  }
  // Pictures too heavy for the SVG are named above with their counts.
  if (const std::string sentence = vector_left_out_sentence(written.not_vector);
      !sentence.empty()) {
    status += " — " + sentence;
  }
  return status;
}

}  // namespace

void export_svg(App& app, const Env& env, const Clock& clock) {
  if (refuse_command(app, CommandId::ExportSvg)) return;
  const std::string failed(tr("Échec de l'export SVG", "SVG export failed"));
  // Encoding the images' PNGs dominates: it runs on a copy (tiles and
  // pixels are shared, not copied) in the background.
  auto snapshot = std::make_shared<Document>(app.document);
  start_long_job(
      app,
      {.name = std::string(tr("SVG (vectoriel)", "SVG (vector)")),
       .out_of_memory = out_of_memory_error(failed),
       .work = [snapshot, failed, page = page_colour(app), folder = export_folder(env),
        stem = "Morvantine-" + whole_seconds(clock)](ProgressSpan progress) -> JobApply {
         auto outcome = std::make_shared<Result<SvgWritten>>(Error{""});
         const auto fail = [&](std::string reason) {
           *outcome = Error{std::move(reason)};
         };
         if (const Status encoded = encode_document_pixels(*snapshot); !encoded) {
           fail(encoded.error());
         } else if (!progress.report(6, 10)) {
           return nullptr;
         } else {
           SvgWritten written;
           const std::string text = build_svg_text(*snapshot, page, &written.pictures);
           written.left_out = svg_images_left_out(*snapshot);
           written.not_vector = vector_left_out(*snapshot);
           if (!folder) {
             fail(folder.error());
           } else if (!progress.report(9, 10)) {
             return nullptr;
           } else {
             written.path = unused_export_path(*folder, stem, ".svg");
             if (const Status w = write_file_atomically(written.path, text); !w) {
               fail(w.error());
             } else {
               *outcome = std::move(written);
             }
           }
         }
         return [outcome, failed, snapshot](App& app) {
           adopt_image_texts(app.document, *snapshot);
           if (*outcome) {
             app.set_status(svg_saved_text(outcome->value()));
           } else {
             app.set_error(labelled(failed, outcome->error()));
           }
         };
       },
       .done_outside_document = true});
}

Result<std::string> write_vector_pdf_file(const Document& document, Rgb background,
                                          uint8_t quality, const Env& env, const Clock& clock) {
  const Result<std::string> folder = export_folder(env);
  if (!folder) return Error{folder.error()};
  const std::vector<uint8_t> bytes = build_vector_pdf(document, background, quality);
  const std::string path =
      unused_export_path(*folder, "Morvantine-" + whole_seconds(clock) + "-vector", ".pdf");
  if (const Status written = write_file_atomically(path, as_text(bytes)); !written) {
    return Error{written.error()};
  }
  return path;
}

void export_vector_pdf(App& app, const Env& env, const Clock& clock) {
  if (refuse_command(app, CommandId::ExportPdf)) return;
  // The images' JPEGs and the pages' streams are built in the background on
  // a copy of the document (tiles and pixels shared, not copied).
  const std::string saved(tr("PDF vectoriel enregistré", "Vector PDF saved"));
  start_export_job(
      app, std::string(tr("PDF (vectoriel)", "PDF (vector)")),
      std::string(tr("Échec de l'export PDF vectoriel", "Vector PDF export failed")),
      [snapshot = std::make_shared<Document>(app.document), page = page_colour(app),
       quality = app.jpeg_quality, folder = export_folder(env),
       stem = "Morvantine-" + whole_seconds(clock) + "-vector",
       saved](ProgressSpan progress) -> Result<std::string> {
        if (!folder) return Error{folder.error()};
        size_t images_left_out = 0;
        const std::vector<uint8_t> bytes =
            build_vector_pdf(*snapshot, page, quality, &images_left_out);
        if (!progress.report(9, 10)) return Error{"cancelled"};
        const std::string path = unused_export_path(*folder, stem, ".pdf");
        if (const Status written = write_file_atomically(path, as_text(bytes)); !written) {
          return Error{written.error()};
        }
        const std::string sentence = left_out_sentence(*snapshot, images_left_out);
        return labelled(saved, path) + (sentence.empty() ? "" : " — " + sentence);
      });
}

namespace {

// Writes the print file; false when the folder or the file cannot be made.
bool write_print_file(const std::optional<std::string>& folder, const std::string& path,
                      const std::vector<uint8_t>& bytes) {
  if (!folder || !create_private_folders(*folder)) return false;
  // The atomic write would replace a link's target; a link found here goes
  // instead (the folder is the user's alone, so nobody can put one back).
  if (struct stat st {}; lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    if (unlink(path.c_str()) != 0) return false;
  }
  return bool(write_file_atomically(path, as_text(bytes), NewFileMode::Private));
}

}  // namespace

void print_via_pdf(App& app, const Env& env, std::shared_ptr<ProcessRunner> runner) {
  if (refuse_command(app, CommandId::Print)) return;
  const std::string failed(tr("Impossible d'ouvrir le PDF d'impression",
                              "Couldn't open the print PDF"));
  std::optional<std::string> folder = env.user_folder(Env::Folder::PrivateTemp);
  std::string path = folder.value_or("") + "/" + kPrintFileName;
  // The images' JPEGs and the pages' streams are built in the background on
  // a copy of the document; the viewer is started once the file is whole.
  start_long_job(
      app,
      {std::string(tr("Imprimer…", "Print…")), out_of_memory_error(failed),
       [snapshot = std::make_shared<Document>(app.document), page = page_colour(app),
        quality = app.jpeg_quality, folder = std::move(folder), path = std::move(path),
        runner, failed](ProgressSpan progress) -> JobApply {
         size_t pictures_left_out = 0;
         const std::vector<uint8_t> bytes =
             build_vector_pdf(*snapshot, page, quality, &pictures_left_out);
         if (!progress.report(9, 10)) return nullptr;
         // The printout is the vector file: it leaves out what the export does.
         std::string left_out = left_out_sentence(*snapshot, pictures_left_out);
         if (!write_print_file(folder, path, bytes)) {
           return [](App& app) {
             app.set_error(
                 tr("Impossible d'ouvrir le PDF d'impression.", "Couldn't open the print PDF."));
           };
         }
         return [runner, path, failed, left_out = std::move(left_out)](App& app) {
           // The viewer may stay open as long as the user likes: nothing
           // waits for it.
           if (const Status launched = runner->launch_detached("xdg-open", {path}); !launched) {
             app.set_error(labelled(failed, std::string(tr("impossible de lancer xdg-open",
                                                            "can't start xdg-open")) +
                                                " (" + launched.error() + ")"));
             return;
           }
           app.set_status(
               std::string(tr("PDF ouvert dans le visualiseur du système — imprime depuis celui-ci.",
                              "PDF opened in the system viewer — print from there.")) +
               (left_out.empty() ? "" : " " + left_out));
         };
       }});
}

void print_via_pdf(App& app) { print_via_pdf(app, *app.env, std::make_shared<PosixProcessRunner>()); }

}  // namespace morv
