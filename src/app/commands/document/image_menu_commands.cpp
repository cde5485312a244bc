#include "app/commands/document/image_menu_commands.hpp"

#include <algorithm>
#include <memory>
#include <optional>
#include <span>

#include "app/app.hpp"
#include "app/canvas/background_composite.hpp"
#include "app/commands/document/document_actions.hpp"
#include "app/commands/document/prepared_snapshot.hpp"
#include "app/commands/document/document_commands.hpp"
#include "app/jobs/long_job.hpp"
#include "app/memory_guard.hpp"
#include "app/document_text.hpp"
#include "base/i18n.hpp"
#include "base/labelled.hpp"
#include "render/compositor.hpp"
#include "editing/element_transforms.hpp"

namespace morv {
namespace {

// The box of the pixels whose alpha is not 0, as [left, right) × [top, bottom);
// empty (right ≤ left) when there is none.
struct ContentBox {
  uint32_t left, top, right, bottom;
};

// Reports its rows; nothing once cancelled.
std::optional<ContentBox> content_box(const CompositeImage& image, ProgressSpan progress) {
  ContentBox box{image.width, image.height, 0, 0};
  const std::span<const uint32_t> pixels = image.pixels();
  for (uint32_t y = 0; y < image.height; ++y) {
    if (y % 256 == 0 && !progress.report(y, image.height)) return std::nullopt;
    const uint32_t* row = pixels.data() + size_t{y} * image.width;
    for (uint32_t x = 0; x < image.width; ++x) {
      if ((row[x] >> 24) == 0) continue;
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x + 1);
      box.top = std::min(box.top, y);
      box.bottom = y + 1;
    }
  }
  return box;
}

}  // namespace

std::vector<DocumentSizePresetGroup> document_size_presets() {
  auto preset = [](std::string_view fr, std::string_view en, uint32_t w, uint32_t h) {
    return DocumentSizePreset{std::string(tr(fr, en)), w, h};
  };
  // A5's width and A6's height are 1232, not 1240: documents already made
  // from these presets have that size, so it is kept as it is.
  return {
      {std::string(tr("Réseaux sociaux", "Social media")),
       {preset("Post carré (Instagram)", "Square post (Instagram)", 1080, 1080),
        preset("Story / Reel", "Story / Reel", 1080, 1920),
        preset("Post portrait", "Portrait post", 1080, 1350),
        preset("Bannière Facebook", "Facebook banner", 1200, 630),
        preset("Miniature YouTube", "YouTube thumbnail", 1280, 720),
        preset("Bannière YouTube", "YouTube banner", 2560, 1440)}},
      {std::string(tr("Impression", "Print")),
       {preset("Affiche A4", "A4 poster", 1748, 2480),
        preset("Document A5", "A5 document", 1232, 1748),
        preset("Document A6", "A6 document", 874, 1232),
        preset("Carte de visite", "Business card", 1050, 600),
        preset("Carte postale", "Postcard", 1748, 1240)}},
      {std::string(tr("Écran", "Screen")),
       {preset("Présentation 16:9", "16:9 presentation", 1920, 1080),
        preset("HD 1280×720", "HD 1280×720", 1280, 720),
        preset("Document par défaut", "Default document", 1280, 800)}},
  };
}

std::string document_size_preset_label(const DocumentSizePreset& preset) {
  return preset.name + " (" + std::to_string(preset.width) + "×" +
         std::to_string(preset.height) + ")";
}

void trim_empty_borders(App& app) {
  const std::string name(tr("Rogner les bords vides", "Trim empty borders"));
  start_long_job(
      app, {name, out_of_memory_error(name), [copy = app.document](ProgressSpan progress) mutable -> JobApply {
        // A fresh cache and text services of the job's own: it composes
        // as the canvas does, without its cursor in an edited text.
        std::optional<ContentBox> found;
        uint32_t full_width = 0, full_height = 0;
        {
          JobDocumentText text(copy);
          CompositorCache fresh;
          const std::optional<CompositeImage> composite =
              compose_document(fresh, text.context(), copy, std::nullopt, std::nullopt);
          if (progress.stopped()) return nullptr;
          if (!composite) {
            return [](App& app) {
              app.set_error(tr("Échec du rendu du canevas.", "Canvas render failed."));
            };
          }
          full_width = composite->width;
          full_height = composite->height;
          found = content_box(*composite, progress.part(0.5, 0.7));
          if (!found) return nullptr;
        }
        const ContentBox box = *found;
        if (box.right <= box.left || box.bottom <= box.top) {
          return [](App& app) {
            app.set_status(tr("Document entièrement transparent : rien à rogner.",
                              "Document is fully transparent: nothing to trim."));
          };
        }
        const uint32_t width = box.right - box.left, height = box.bottom - box.top;
        if (width == full_width && height == full_height) {
          return [](App& app) {
            app.set_status(tr("Aucun bord vide à rogner.", "No empty border to trim."));
          };
        }
        // The frames and the guides move with the page: left behind, the
        // other frames would no longer line up with this one and the guides
        // would point beside the content they were placed on.
        if (!translate_document(copy, -static_cast<float>(box.left), -static_cast<float>(box.top),
                                progress.part(0.7, 0.8))) {
          return nullptr;
        }
        copy.size = {width, height};
        // The trimmed page composed here, not in the frame that shows it.
        std::shared_ptr<CompositorCache> composed = compose_page_in_job(copy);
        if (progress.stopped()) return nullptr;
        progress.report(1, 1);
        return [prepared = prepare_snapshot(std::move(copy)), composed = std::move(composed), width,
                height](App& app) mutable {
          commit_prepared_snapshot(app, std::move(prepared),
                               std::string(tr("Rogner les bords vides", "Trim empty borders")));
          if (composed) adopt_composed_page(app, std::move(*composed));
          app.set_status(labelled(tr("Canevas rogné", "Canvas trimmed"),
                                  std::to_string(width) + "×" + std::to_string(height)));
        };
      }});
}

}  // namespace morv
