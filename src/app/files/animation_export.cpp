#include "app/files/animation_export.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/commands/document/animation_frames.hpp"
#include "i18n.hpp"
#include "io/animated_gif.hpp"
#include "io/apng_writer.hpp"
#include "num.hpp"
#include "platform/os/file_io.hpp"

namespace morv {
namespace {

struct AnimationFormat {
  const char* filter;
  const char* extension;
  std::string_view (*saved)();
  std::string_view (*failed)();
  Result<std::vector<uint8_t>> (*encode)(std::span<const AnimationPicture>);
};

const AnimationFormat kGif{
    "GIF animé", "gif", [] { return tr("GIF animé enregistré", "Animated GIF saved"); },
    [] { return tr("Échec de l'export du GIF animé", "Animated GIF export failed"); },
    encode_animated_gif};
const AnimationFormat kApng{
    "PNG animé (APNG)", "png", [] { return tr("APNG animé enregistré", "Animated APNG saved"); },
    [] { return tr("Échec de l'export APNG", "APNG export failed"); }, encode_apng};

// Whole seconds since 1970; 0 for a clock that reads earlier (or nonsense).
uint64_t whole_seconds(double wall) { return sat_cast<uint64_t>(std::floor(nan_max(wall, 0.0))); }

void export_animation(App& app, FileDialogs& dialogs, const Clock& clock,
                      const AnimationFormat& format) {
  if (app.document.frames.size() < 2) {
    app.set_status(tr("Ajoute au moins 2 frames pour exporter une animation.",
                      "Add at least 2 frames to export an animation."));
    return;
  }
  // Every picture is held before the dialog opens.
  const std::optional<std::vector<ExportPicture>> rendered = render_export_frames(app);
  if (!rendered) {
    app.set_error(tr("Échec du rendu d'une frame.", "Frame render failed."));
    return;
  }
  const std::string name = "Morvantine-" + std::to_string(whole_seconds(clock.wall_seconds())) +
                           "-anime." + format.extension;
  const std::optional<std::string> path =
      dialogs.save_file(name, {FileFilter{format.filter, {format.extension}}});
  if (!path) {
    app.set_status(tr("Export annulé.", "Export cancelled."));
    return;
  }
  std::vector<AnimationPicture> pictures;
  pictures.reserve(rendered->size());
  for (const ExportPicture& p : *rendered) {
    pictures.push_back(
        {{p.picture.bytes.data(), p.picture.width, p.picture.height}, std::max(p.delay_ms, 20u)});
  }
  const Result<std::vector<uint8_t>> encoded = format.encode(pictures);
  Status written = encoded
                       ? write_file_atomically(
                             *path, std::string_view(reinterpret_cast<const char*>(encoded->data()),
                                                     encoded->size()))
                       : Status(Error{encoded.error()});
  if (!written) {
    app.set_error(std::string(format.failed()) + " : " + written.error());
    return;
  }
  app.set_status(std::string(format.saved()) + " : " + *path);
}

}  // namespace

void export_animated_gif(App& app, FileDialogs& dialogs, const Clock& clock) {
  export_animation(app, dialogs, clock, kGif);
}

void export_apng(App& app, FileDialogs& dialogs, const Clock& clock) {
  export_animation(app, dialogs, clock, kApng);
}

}  // namespace morv
