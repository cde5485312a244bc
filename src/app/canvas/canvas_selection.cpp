#include "app/canvas/canvas_selection.hpp"

#include <cmath>
#include <optional>
#include <vector>

#include "app/app.hpp"
#include "app/canvas/canvas_overlay.hpp"
#include "app/canvas/canvas_paint.hpp"
#include "model/raster.hpp"
#include "platform/gui/repaint.hpp"
#include "render/canvas_draw.hpp"

namespace morv {
namespace {

constexpr Rgba kWhite{255, 255, 255, 255};
constexpr Rgba kBlack{0, 0, 0, 255};

// The generation, not a sampled fingerprint: a change of one pixel that the
// samples skip must still rebuild the overlay and the outline. Generations
// never repeat, also across masks dropped and made anew.
uint64_t mask_stamp(const Raster& mask) { return mask.generation(); }

// The mask's coverage bytes, read from its tiles at most once a frame however
// many of the overlay and the outline need them.
class Coverage {
 public:
  Coverage(const Raster& mask, Size2u size) : mask_(mask), size_(size) {}
  const std::vector<uint8_t>& bytes() {
    if (!bytes_) bytes_ = mask_to_bytes(mask_, size_.width, size_.height);
    return *bytes_;
  }

 private:
  const Raster& mask_;
  Size2u size_;
  std::optional<std::vector<uint8_t>> bytes_;
};

void refresh_overlay_texture(App& app, uint64_t stamp, Coverage& coverage) {
  if (!app.textures) return;
  const bool present =
      app.selection_overlay_texture && app.textures->find(kSelectionOverlayTexture);
  if (present && stamp == app.selection_overlay_hash) return;
  const Size2u size = app.document.size;
  const auto pixels = selection_overlay_pixels(coverage.bytes());
  const auto info = app.textures->upload(kSelectionOverlayTexture, size.width, size.height, pixels,
                                         SourceAlpha::Premultiplied, TextureFiltering::Linear);
  if (info) {
    app.selection_overlay_texture = *info;
  } else {
    // A picture of another selection must not stay on screen.
    app.textures->release(kSelectionOverlayTexture);
    app.selection_overlay_texture.reset();
  }
  app.selection_overlay_hash = stamp;
}

void refresh_outline(App& app, uint64_t stamp, Coverage& coverage) {
  if (app.selection_outline && stamp == app.selection_outline_hash) return;
  const Size2u size = app.document.size;
  app.selection_outline = build_selection_outline(coverage.bytes(), size.width, size.height);
  app.selection_outline_hash = stamp;
}

}  // namespace

void draw_selection_overlay(App& app, Painter& content, const ViewTransform& view,
                            double input_clock_seconds, double last_input_seconds) {
  if (!app.pixel_selection_mask) {
    app.selection_outline.reset();
    return;
  }
  const Raster& mask = *app.pixel_selection_mask;
  const uint64_t stamp = mask_stamp(mask);
  Coverage coverage(mask, app.document.size);
  refresh_overlay_texture(app, stamp, coverage);
  if (app.selection_overlay_texture) {
    paint_document_texture(content, app.document.size.width, app.document.size.height, view,
                           app.selection_overlay_texture->handle, kWhite);
  }
  refresh_outline(app, stamp, coverage);
  const float phase = outline_dash_phase(input_clock_seconds);
  const ScreenRect clip = app.canvas_rect;
  const bool clipped = clip.width() > 0.0f && clip.height() > 0.0f;
  std::vector<Vec2> screen;
  for (const std::vector<Vec2>& loop : *app.selection_outline) {
    screen.clear();
    Vec2 lo{INFINITY, INFINITY}, hi{-INFINITY, -INFINITY};
    const size_t n = loop.size();
    for (size_t i = 0; i < n; ++i) {
      // The outline steps one pixel corner at a time; a corner in the middle
      // of a straight run adds a segment without changing the line (nor the
      // dashes, which walk the distance).
      const Vec2 a = loop[(i + n - 1) % n], p = loop[i], b = loop[(i + 1) % n];
      if ((a.x == p.x && p.x == b.x) || (a.y == p.y && p.y == b.y)) continue;
      const Vec2 q = view.doc_to_screen(p);
      lo = {std::fmin(lo.x, q.x), std::fmin(lo.y, q.y)};
      hi = {std::fmax(hi.x, q.x), std::fmax(hi.y, q.y)};
      screen.push_back(q);
    }
    if (clipped && (hi.x < clip.min.x || lo.x > clip.max.x || hi.y < clip.min.y ||
                    lo.y > clip.max.y)) {
      continue;
    }
    for (size_t i = 0; i < screen.size(); ++i) {
      paint_segment(content, screen[i], screen[(i + 1) % screen.size()], 1.0f, kWhite);
    }
    for (const auto& dash : outline_dashes(screen, phase)) {
      paint_segment(content, dash[0], dash[1], 1.0f, kBlack);
    }
  }
  const bool marching = input_clock_seconds - last_input_seconds < kAntsMarchSeconds;
  if (!app.selection_outline->empty() && marching) request_repaint_after(kAntsRepaintSeconds);
}

}  // namespace morv
