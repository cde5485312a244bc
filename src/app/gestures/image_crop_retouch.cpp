/*
 * Turns a dragged rectangle into new pixels for the one selected image, either by cutting the
 * rectangle out or by retouching inside it. Both entry points take their rectangle out of the
 * gesture state, look up the image, clip the rectangle to its unturned box and scale it from
 * document units to pixels. The crop builds its result at once, while a retouch hands copies to a
 * long job whose returned function applies the result later. Both paths end in replace_image,
 * which pushes a single edit holding the item before and after.
 */
#include "app/gestures/image_crop_retouch.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "app/app.hpp"
#include "app/commands/command_rules.hpp"
#include "app/jobs/long_job.hpp"
#include "app/memory_guard.hpp"
#include "base/i18n.hpp"
#include "io/embedded_pixels.hpp"
#include "model/image.hpp"
#include "editing/inpaint.hpp"
#include "editing/retouch_mask.hpp"

namespace morv {
namespace {

// `image` points into the layer's own vector, so it holds only until that vector changes; work
// that outlasts the call must copy the item.
struct SelectedImage {
  uint64_t layer_id = 0;
  ImageItem* image = nullptr;
};

// The one selected element when it is an image of the active layer whose
// pixels decode to exactly their stated size (anything else would be read
// out of bounds).
std::optional<SelectedImage> single_selected_image(App& app) {
  if (app.selection.size() != 1) return std::nullopt;
  Layer* layer = active_layer_or_none(app.document);
  if (!layer) return std::nullopt;
  const uint64_t id = *app.selection.begin();
  for (ImageItem& item : layer->images) {
    if (item.id != id) continue;
    // Decoding comes first because the width, height and byte count tested below are read from the
    // decoded pixels.
    if (!ensure_pixels(item)) return std::nullopt;
    const size_t w = item.pixel_width(), h = item.pixel_height();
    if (w == 0 || h == 0 || item.pixels->bytes.size() != w * h * 4) return std::nullopt;
    return SelectedImage{layer->id, &item};
  }
  return std::nullopt;
}

// The rectangle's part inside the image's unturned box.
struct DocRect {
  float x0, y0, x1, y1;
};

// The drag may run in either direction, so the corners are sorted first. A rectangle beside the
// image comes out inverted: for an image from 0 to 100 and a drag from 120 to 150, x0 is 120 and
// x1 is 100. The callers' minimum size tests reject that negative width.
DocRect clip_to_image(const PointSpan& r, const ImageItem& image) {
  return {std::max(std::min(r.start.x, r.end.x), image.pos.x),
          std::max(std::min(r.start.y, r.end.y), image.pos.y),
          std::min(std::max(r.start.x, r.end.x), image.pos.x + image.size.x),
          std::min(std::max(r.start.y, r.end.y), image.pos.y + image.size.y)};
}

// The limit itself is allowed, because the result may be an exclusive end column or row.
int64_t clamp_pixel(double v, uint32_t limit) {
  return std::clamp<int64_t>(static_cast<int64_t>(v), 0, limit);
}

// Columns c0 to c1 and rows r0 to r1 of the image, with c1 and r1 exclusive.
struct ImagePixelRect {
  int64_t c0, r0, c1, r1;
  bool empty() const { return c1 <= c0 || r1 <= r0; }
};

// Rounds outward so that partly covered pixels count. With the image at x 10 and sx 2, a span from
// 15.3 to 20.2 scales to 10.6 and 20.4, giving columns 10 up to but not including 21.
ImagePixelRect pixel_rect(const DocRect& d, const ImageItem& image, float sx, float sy) {
  const uint32_t w = image.pixel_width(), h = image.pixel_height();
  return {clamp_pixel(std::trunc((d.x0 - image.pos.x) * sx), w),
          clamp_pixel(std::trunc((d.y0 - image.pos.y) * sy), h),
          clamp_pixel(std::ceil((d.x1 - image.pos.x) * sx), w),
          clamp_pixel(std::ceil((d.y1 - image.pos.y) * sy), h)};
}

// `before` is a copy: the edit replaces the item it was taken from.
void replace_image(App& app, uint64_t layer_id, ImageItem before, ImageItem after) {
  // Read before `after` is moved into the edit.
  const uint64_t id = after.id;
  app.history.push_edit(app.document,
                        ReplaceImage{layer_id, id, std::move(before), std::move(after)});
}

// Samples the source along the rectangle turned by `angle` radians about its own centre. It works
// backwards from each output pixel to one source pixel, so the result has no holes; nothing is
// blended.
std::vector<uint8_t> straightened_pixels(const ImageItem& image, const DocRect& d, float sx,
                                         float sy, float angle, uint32_t out_w, uint32_t out_h) {
  const std::vector<uint8_t>& src = image.pixels->bytes;
  const int64_t w = image.pixel_width(), h = image.pixel_height();
  // Zero filled, so output pixels that fall outside the image stay fully transparent.
  std::vector<uint8_t> out(size_t{out_w} * out_h * 4, 0);
  const float cx = (d.x0 + d.x1) * 0.5f, cy = (d.y0 + d.y1) * 0.5f;
  const float c = std::cos(angle), s = std::sin(angle);
  for (uint32_t i = 0; i < out_h; ++i) {
    for (uint32_t j = 0; j < out_w; ++j) {
      // The offset of the output pixel's middle from the rectangle's centre, in document units.
      // For d.x0 10, d.x1 14 and sx 1, column 0 gives 0.5 + 10 - 12 = -1.5.
      const float ox = (static_cast<float>(j) + 0.5f) / sx + d.x0 - cx;
      const float oy = (static_cast<float>(i) + 0.5f) / sy + d.y0 - cy;
      const float x = cx + ox * c - oy * s;
      const float y = cy + ox * s + oy * c;
      // Truncated toward zero: -0.5 still reads pixel 0.
      const auto px = static_cast<int64_t>((x - image.pos.x) * sx);
      const auto py = static_cast<int64_t>((y - image.pos.y) * sy);
      if (px < 0 || py < 0 || px >= w || py >= h) continue;
      std::copy_n(src.begin() + (py * w + px) * 4, 4, out.begin() + (size_t{i} * out_w + j) * 4);
    }
  }
  return out;
}

}  // namespace

void crop_selected_image(App& app) {
  // Rectangle, mode and angle are taken before the first return, so no early exit leaves the crop
  // armed.
  const std::optional<PointSpan> rect = std::exchange(app.gesture.crop_rect, std::nullopt);
  app.crop_mode = false;
  const float angle = std::exchange(app.crop_straighten, 0.0f);
  if (!rect) return;
  const std::optional<SelectedImage> found = single_selected_image(app);
  if (!found || refuse_command(app, CommandId::CropImage)) return;
  const ImageItem& image = *found->image;
  const DocRect d = clip_to_image(*rect, image);
  // Four document units is the smallest crop; this also drops a rectangle that missed the image.
  if (d.x1 - d.x0 < 4.0f || d.y1 - d.y0 < 4.0f) return;
  // Pixels per document unit, taken per axis because an image may be stretched: 400 pixels shown
  // 200 units wide give 2.
  const float sx = static_cast<float>(image.pixel_width()) / std::max(image.size.x, 1.0f);
  const float sy = static_cast<float>(image.pixel_height()) / std::max(image.size.y, 1.0f);
  uint32_t out_w = 0, out_h = 0;
  std::vector<uint8_t> bytes;
  // A practically zero angle copies whole rows, which keeps the pixel values exact; only a real
  // turn is resampled.
  if (std::fabs(angle) < 1e-4f) {
    const ImagePixelRect p = pixel_rect(d, image, sx, sy);
    if (p.empty()) return;
    out_w = static_cast<uint32_t>(p.c1 - p.c0);
    out_h = static_cast<uint32_t>(p.r1 - p.r0);
    const std::vector<uint8_t>& src = image.pixels->bytes;
    bytes.reserve(size_t{out_w} * out_h * 4);
    for (int64_t r = p.r0; r < p.r1; ++r) {
      // Four bytes a pixel: in an image 200 pixels wide, row 2 and column 10 start at byte (400 +
      // 10) * 4 = 1640.
      const auto row = src.begin() + (r * image.pixel_width() + p.c0) * 4;
      bytes.insert(bytes.end(), row, row + out_w * 4);
    }
  } else {
    // Keeps the source's pixel density, at least one pixel a side: 50.3 units at 2 pixels a unit
    // round to 101.
    out_w = static_cast<uint32_t>(std::max(std::lround((d.x1 - d.x0) * sx), 1L));
    out_h = static_cast<uint32_t>(std::max(std::lround((d.y1 - d.y0) * sy), 1L));
    bytes = straightened_pixels(image, d, sx, sy, angle, out_w, out_h);
  }
  ImageItem after = image;
  after.pos = {d.x0, d.y0};
  after.size = {d.x1 - d.x0, d.y1 - d.y0};
  after.pixels = make_pixels(out_w, out_h, std::move(bytes));
  // The encoded bytes still describe the old pixels, so they must not stay beside the new ones.
  after.png.clear();
  // The crop works in the unturned box, so its result is placed unturned;
  // it keeps its place in the stacking order.
  after.rot = 0.0f;
  replace_image(app, found->layer_id, image, std::move(after));
  app.set_status(tr("Image recadrée.", "Image cropped."));
}

void apply_retouch_rect(App& app) {
  // Both are taken before the test, so a release lacking one of them still clears the other.
  const std::optional<RetouchMode> mode = std::exchange(app.retouch_mode, std::nullopt);
  const std::optional<PointSpan> rect = std::exchange(app.gesture.retouch_rect, std::nullopt);
  if (!mode || !rect) return;
  const std::optional<SelectedImage> found = single_selected_image(app);
  if (!found || refuse_command(app, CommandId::RetouchImage)) return;
  const ImageItem& image = *found->image;
  const DocRect d = clip_to_image(*rect, image);
  if (d.x1 - d.x0 < 2.0f || d.y1 - d.y0 < 2.0f) return;
  const float sx = static_cast<float>(image.pixel_width()) / std::max(image.size.x, 1.0f);
  const float sy = static_cast<float>(image.pixel_height()) / std::max(image.size.y, 1.0f);
  const ImagePixelRect p = pixel_rect(d, image, sx, sy);
  if (p.empty()) return;
  // Named as the options bar's buttons that arm them.
  std::string name;
  switch (*mode) {
    case RetouchMode::ObjectRemoval:
      name = tr("Supprimer un objet", "Remove object");
      break;
    case RetouchMode::RedEye:
      name = tr("Yeux rouges", "Red eye");
      break;
    case RetouchMode::SkinSmoothing:
      name = tr("Retouche peau", "Skin smoothing");
      break;
  }
  // The job captures copies of the image, the pixel rectangle and the mode, so it does not depend
  // on the document's item while it runs. It touches no App state itself: that is left to the
  // function it returns.
  start_long_job(
      app, {name, out_of_memory_error(name),
            [layer_id = found->layer_id, image, p, mode = *mode](ProgressSpan progress) -> JobApply {
              const uint32_t w = image.pixel_width(), h = image.pixel_height();
              std::vector<uint8_t> pixels = image.pixels->bytes;
              std::vector<uint8_t> mask;
              if (mode == RetouchMode::RedEye) {
                // An eye is round: the corners of its rectangle keep their colour.
                mask = ellipse_mask(w, h, static_cast<uint32_t>(p.c0), static_cast<uint32_t>(p.r0),
                                    static_cast<uint32_t>(p.c1), static_cast<uint32_t>(p.r1));
              } else {
                // One byte a pixel, 1 inside the rectangle and 0 elsewhere, in the same row order
                // as the pixels.
                mask.assign(size_t{w} * h, 0);
                for (int64_t r = p.r0; r < p.r1; ++r) {
                  std::fill_n(mask.begin() + r * w + p.c0, p.c1 - p.c0, uint8_t{1});
                }
              }
              switch (mode) {
                case RetouchMode::ObjectRemoval:
                  inpaint_region(pixels, w, h, mask, progress);
                  break;
                case RetouchMode::SkinSmoothing:
                  smooth_masked_pixels(pixels, w, h, mask, 0.7f, progress);
                  break;
                case RetouchMode::RedEye:
                  fix_red_eye(pixels, w, h, mask);
                  break;
              }
              // A stopped run may have left the pixels half done, so no apply function is returned
              // and nothing is replaced.
              if (progress.stopped()) return nullptr;
              ImageItem after = image;
              after.pixels = make_pixels(w, h, std::move(pixels));
              after.png.clear();
              // Mutable so that `after` can be moved into the edit instead of copied with all its
              // pixels.
              return [layer_id, image, mode, after = std::move(after)](App& app) mutable {
                replace_image(app, layer_id, image, std::move(after));
                switch (mode) {
                  case RetouchMode::ObjectRemoval:
                    app.set_status(tr("Objet supprimé.", "Object removed."));
                    break;
                  case RetouchMode::SkinSmoothing:
                    app.set_status(tr("Peau adoucie.", "Skin smoothed."));
                    break;
                  case RetouchMode::RedEye:
                    app.set_status(tr("Yeux rouges corrigés.", "Red eye fixed."));
                    break;
                }
              };
            }});
}

}  // namespace morv
