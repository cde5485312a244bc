#include "app/commands/document/image_menu_commands.hpp"

#include <algorithm>
#include <optional>
#include <span>

#include "app/app.hpp"
#include "app/commands/document/document_actions.hpp"
#include "app/document_text.hpp"
#include "i18n.hpp"
#include "render/compositor.hpp"
#include "tools/element_transforms.hpp"

namespace morv {
namespace {

// The box of the pixels whose alpha is not 0, as [left, right) × [top, bottom);
// empty (right ≤ left) when there is none.
struct ContentBox {
  uint32_t left, top, right, bottom;
};

ContentBox content_box(const CompositeImage& image) {
  ContentBox box{image.width, image.height, 0, 0};
  const std::span<const uint32_t> pixels = image.pixels();
  for (uint32_t y = 0; y < image.height; ++y) {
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
  // A fresh cache: the canvas's own composite includes the edited text.
  CompositorCache fresh;
  const std::optional<CompositeImage> composite =
      compose_document(fresh, document_text(app), app.document, std::nullopt, std::nullopt);
  if (!composite) {
    app.set_error(tr("Échec du rendu du canevas.", "Canvas render failed."));
    return;
  }
  const ContentBox box = content_box(*composite);
  if (box.right <= box.left || box.bottom <= box.top) {
    app.set_status(tr("Document entièrement transparent : rien à rogner.",
                      "Document is fully transparent: nothing to trim."));
    return;
  }
  const uint32_t width = box.right - box.left, height = box.bottom - box.top;
  if (width == composite->width && height == composite->height) {
    app.set_status(tr("Aucun bord vide à rogner.", "No empty border to trim."));
    return;
  }
  const float dx = -static_cast<float>(box.left), dy = -static_cast<float>(box.top);
  Document copy = app.document;
  // The frames and the guides move with the page: left behind, the other
  // frames would no longer line up with this one and the guides would point
  // beside the content they were placed on.
  translate_layers(copy.layers, dx, dy);
  for (AnimationFrame& frame : copy.frames) translate_layers(frame.layers, dx, dy);
  for (ManualGuide& g : copy.guides) g.pos += g.vertical ? dx : dy;
  copy.size = {width, height};
  commit_snapshot_edit(app, std::move(copy),
                       std::string(tr("Rogner les bords vides", "Trim empty borders")));
  app.set_status(std::string(tr("Canevas rogné", "Canvas trimmed")) + " : " +
                 std::to_string(width) + "×" + std::to_string(height));
}

}  // namespace morv
