#include "app/files/vector_exports.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <string_view>

#include "app/app.hpp"
#include "i18n.hpp"
#include "io/embedded_pixels.hpp"
#include "io/svg_export.hpp"
#include "num.hpp"
#include "pdf_vector.hpp"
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
    if (count > 0) out += std::string(" — ") + std::string(tr(fr, en)) + " : " + std::to_string(count);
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

void export_svg(App& app, const Env& env, const Clock& clock) {
  const std::string failed(tr("Échec de l'export SVG", "SVG export failed"));
  if (const Status encoded = encode_document_pixels(app.document); !encoded) {
    app.set_error(failed + " : " + encoded.error());
    return;
  }
  SvgExportReport pictures;
  const std::string text = build_svg_text(app.document, page_colour(app), &pictures);
  const Result<std::string> folder = export_folder(env);
  if (!folder) {
    app.set_error(failed + " : " + folder.error());
    return;
  }
  const std::string path =
      unused_export_path(*folder, "Morvantine-" + whole_seconds(clock), ".svg");
  if (const Status written = write_file_atomically(path, text); !written) {
    app.set_error(failed + " : " + written.error());
    return;
  }
  std::string status = std::string(tr("SVG enregistré", "SVG saved")) + " : " + path +
                       picture_notes(pictures);
  if (const size_t left_out = svg_images_left_out(app.document); left_out > 0) {
    status += " (" + std::to_string(left_out) + " " +
              std::string(tr("image(s) illisible(s) laissée(s) de côté",
                             "unreadable image(s) left out")) +
              ")";
  }
  app.set_status(status);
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
  const Result<std::string> path =
      write_vector_pdf_file(app.document, page_colour(app), app.jpeg_quality, env, clock);
  if (!path) {
    app.set_error(std::string(tr("Échec de l'export PDF vectoriel", "Vector PDF export failed")) +
                  " : " + path.error());
    return;
  }
  app.set_status(std::string(tr("PDF vectoriel enregistré", "Vector PDF saved")) + " : " + *path);
}

void print_via_pdf(App& app, const Env& env, ProcessRunner& runner) {
  const auto fail = [&app] {
    app.set_error(tr("Impossible d'ouvrir le PDF d'impression.", "Couldn't open the print PDF."));
  };
  const std::optional<std::string> folder = env.user_folder(Env::Folder::PrivateTemp);
  if (!folder || !create_private_folders(*folder)) return fail();
  const std::string path = *folder + "/" + kPrintFileName;
  // The atomic write would replace a link's target; a link found here goes
  // instead (the folder is the user's alone, so nobody can put one back).
  if (struct stat st {}; lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    if (unlink(path.c_str()) != 0) return fail();
  }
  const std::vector<uint8_t> bytes =
      build_vector_pdf(app.document, page_colour(app), app.jpeg_quality);
  if (!write_file_atomically(path, as_text(bytes), NewFileMode::Private)) return fail();
  // The viewer may stay open as long as the user likes: nothing waits for it.
  if (const Status launched = runner.launch_detached("xdg-open", {path}); !launched) {
    app.set_error(std::string(tr("Impossible d'ouvrir le PDF d'impression",
                                 "Couldn't open the print PDF")) +
                  " : " + std::string(tr("impossible de lancer xdg-open", "can't start xdg-open")) +
                  " (" + launched.error() + ")");
    return;
  }
  app.set_status(tr("PDF ouvert dans le visualiseur du système — imprime depuis celui-ci.",
                    "PDF opened in the system viewer — print from there."));
}

void print_via_pdf(App& app) {
  PosixProcessRunner runner;
  print_via_pdf(app, *app.env, runner);
}

}  // namespace morv
