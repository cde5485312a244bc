/*
 * Exports the document's frames as an animated GIF or PNG, with one path for both and an
 * AnimationFormat supplying the texts, the extension and the encoder. export_animation checks the
 * command, snapshots the frames and asks for a path; write_animation_in_background then renders,
 * encodes and writes in a long job. The job's closing callback puts the outcome on the status
 * line. A stopped job returns no callback and reports nothing itself.
 */
#include "app/files/animation_export.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/commands/command_rules.hpp"
#include "app/commands/document/animation_frames.hpp"
#include "app/document_text.hpp"
#include "app/files/export_job.hpp"
#include "app/files/file_choice.hpp"
#include "app/jobs/long_job.hpp"
#include "app/memory_guard.hpp"
#include "base/i18n.hpp"
#include "base/labelled.hpp"
#include "io/animated_gif.hpp"
#include "io/apng_writer.hpp"
#include "base/num.hpp"
#include "platform/os/file_io.hpp"

namespace morv {
namespace {

// Texts that follow the language are functions, not strings: the constants below outlive a change
// of language, and tr is asked again at each export.
struct AnimationFormat {
  std::string_view (*job_name)();
  const char* filter;
  const char* extension;
  std::string_view (*saved)();
  std::string_view (*failed)();
  Result<std::vector<uint8_t>> (*encode)(std::span<const AnimationPicture>);
};

const AnimationFormat kGif{
    [] { return tr("Exporter en GIF animé", "Export as animated GIF"); },
    "GIF animé",
    "gif",
    [] { return tr("GIF animé enregistré", "Animated GIF saved"); },
    [] { return tr("Échec de l'export du GIF animé", "Animated GIF export failed"); },
    encode_animated_gif};
const AnimationFormat kApng{[] { return tr("Exporter en APNG animé", "Export as animated APNG"); },
                            "PNG animé (APNG)",
                            "png",
                            [] { return tr("APNG animé enregistré", "Animated APNG saved"); },
                            [] { return tr("Échec de l'export APNG", "APNG export failed"); },
                            encode_apng};

// Whole seconds since 1970; 0 for a clock that reads earlier (or nonsense).
uint64_t whole_seconds(double wall) { return sat_cast<uint64_t>(std::floor(nan_max(wall, 0.0))); }

// Rendering every frame, quantising and compressing them take seconds on a
// big document: all of it runs in the background, on the frames as they were
// when the command was given (the chooser holds the document meanwhile).
void write_animation_in_background(App& app, const AnimationFormat& format,
                                   std::shared_ptr<ExportFrames> frames, const std::string& path) {
  const std::string failed(format.failed());
  start_long_job(
      app,
      {.name = std::string(format.job_name()),
       .out_of_memory = out_of_memory_error(failed),
       .work = [frames, encode = format.encode, path, failed,
        saved = std::string(format.saved())](ProgressSpan progress) -> JobApply {
         // Reads the document while frames is still whole; the render call below moves its
         // contents away, so the two cannot swap places.
         JobDocumentText text(frames->document);
         CompositorCache cache;
         const std::optional<std::vector<ExportPicture>> rendered = render_export_frames(
             std::move(*frames), cache, text.context(), progress.part(0.0, 0.6));
         // Tested before rendered, so that a cancel is not reported as a failed render.
         if (progress.stopped()) return nullptr;
         if (!rendered) {
           return [](App& app) {
             app.set_error(tr("Échec du rendu d'une frame.", "Frame render failed."));
           };
         }
         std::vector<AnimationPicture> pictures;
         pictures.reserve(rendered->size());
         for (const ExportPicture& p : *rendered) {
           // The pictures point into the bytes of rendered, which must therefore live until encode
           // returns. Delays are raised to at least 20 ms: 5 becomes 20 and 100 stays.
           pictures.push_back({{p.picture.bytes.data(), p.picture.width, p.picture.height},
                               std::max(p.delay_ms, 20u)});
         }
         // Starts as the success text and is overwritten by an error if encoding or writing fails,
         // so the callback has one value to test.
         auto outcome = std::make_shared<Result<std::string>>(labelled(saved, path));
         if (Result<std::vector<uint8_t>> encoded = encode(pictures); !encoded) {
           *outcome = Error{encoded.error()};
         } else if (!progress.report(9, 10)) {
           // Leaves before the write, so a job stopped by this point does not touch the file at
           // path.
           return nullptr;
         } else if (const Status written = write_file_atomically(path, bytes_text(*encoded));
                    !written) {
           *outcome = Error{written.error()};
         }
         return [outcome, failed](App& app) {
           if (*outcome) {
             app.set_status(outcome->value());
           } else {
             app.set_error(labelled(failed, outcome->error()));
           }
         };
       },
       .done_outside_document = true});
}

void export_animation(App& app, FileDialogs& dialogs, const Clock& clock,
                      const AnimationFormat& format) {
  if (refuse_command(app, CommandId::ExportAnimation)) return;
  if (app.document.frames.size() < 2) {
    app.set_status(tr("Ajoute au moins 2 frames pour exporter une animation.",
                      "Add at least 2 frames to export an animation."));
    return;
  }
  // The path is asked first: a chooser closed without a choice costs no
  // rendering, and the one progress line covers all the work that follows.
  auto frames = std::make_shared<ExportFrames>(snapshot_export_frames(app));
  // A clock reading of 12.9 gives Morvantine-12-anime.gif for the GIF format.
  const std::string name = "Morvantine-" + std::to_string(whole_seconds(clock.wall_seconds())) +
                           "-anime." + format.extension;
  // The callback keeps format by reference, which holds because kGif and kApng last for the whole
  // program; a format built on the stack could be gone by the time the chooser answers.
  choose_file_to_save(app, dialogs, std::string(format.job_name()), name,
                      {FileFilter{format.filter, {format.extension}}},
                      [frames, &format](App& app, std::optional<std::string> path) {
                        if (!path) {
                          app.set_status(tr("Export annulé.", "Export cancelled."));
                          return;
                        }
                        write_animation_in_background(app, format, frames, *path);
                      });
}

}  // namespace

void export_animated_gif(App& app, FileDialogs& dialogs, const Clock& clock) {
  export_animation(app, dialogs, clock, kGif);
}

void export_apng(App& app, FileDialogs& dialogs, const Clock& clock) {
  export_animation(app, dialogs, clock, kApng);
}

}  // namespace morv
