// Sections: bytes and bands · writing a picture · painting the texture.
#include "app/canvas/composite_texture.hpp"

#include <algorithm>
#include <bit>
#include <memory>
#include <span>

#include "base/num.hpp"
#include "io/memory_budget.hpp"
#include "platform/gui/repaint.hpp"
#include "render/canvas_draw.hpp"

namespace morv {
namespace {

// --- Bytes and bands ---

uint64_t area_bytes(PixelRect rect) {
  return rect.empty() ? 0 : uint64_t(rect.width()) * uint64_t(rect.height()) * 4;
}

std::span<const uint8_t> image_bytes(const PremulImage& image) {
  return {reinterpret_cast<const uint8_t*>(image.pixels.data()), image.pixels.size() * 4};
}

// Queues `damage` of `image` to be written into the texture in pieces, with
// what an earlier queue still had to write.
void queue_upload(CompositorCache& cache, std::shared_ptr<const PremulImage> image,
                  PixelRect damage) {
  const uint32_t height = image->height;
  CompositeUpload& up = cache.composite_upload
                            ? *cache.composite_upload
                            : cache.composite_upload.emplace(CompositeUpload{{}, {}, height});
  const PixelRect whole{0, 0, static_cast<int32_t>(image->width), static_cast<int32_t>(height)};
  up.image = std::move(image);
  up.left = intersect(unite(up.left, damage), whole);
  if (up.left.empty()) cache.composite_upload.reset();
}

// The rows of a texture still being filled that are drawn: those written,
// less a margin at their lower edge where the view's filtering (the smaller
// mipmap levels when zoomed out) would still read rows not written.
uint32_t rows_to_draw(const CompositeUpload& up, float zoom) {
  if (!(zoom > 0.0f)) return 0;
  const uint32_t margin = ceil_to<uint32_t>(4.0f / std::min(zoom, 1.0f));
  return up.defined_rows > margin ? up.defined_rows - margin : 0;
}

}  // namespace

// --- Writing a picture ---

void release_composite_texture(TextureStore& textures, CompositorCache& cache) {
  textures.release(kCompositeTexture);
  cache.composite_texture.reset();
  cache.composite_upload.reset();
}

namespace {

// Its rows are a power of two, so that over the rows a texture made for the
// upload holds so far, the mipmap levels up to that size are final (each of
// their pixels reads written rows alone).
bool write_upload_band(TextureStore& textures, CompositorCache& cache) {
  // Its storage is still being made elsewhere: nothing of it is drawn yet.
  if (!textures.storage_ready(kCompositeTexture)) return false;
  CompositeUpload& up = *cache.composite_upload;
  const PremulImage& image = *up.image;
  const uint64_t row_bytes = uint64_t(up.left.width()) * 4;
  const uint64_t fit = std::max<uint64_t>(1, cache.upload_piece_bytes / row_bytes);
  const auto rows = static_cast<int32_t>(std::bit_floor(std::min<uint64_t>(fit, 1u << 30)));
  PixelRect band = up.left;
  band.y1 = std::min(up.left.y1, up.left.y0 + rows);
  if (!textures.update(kCompositeTexture, band, image_bytes(image), image.width)) {
    // A texture that takes no more writes shows nothing rather than half a
    // picture; the next change of the document makes it again.
    release_composite_texture(textures, cache);
    return false;
  }
  // Brought up to date band by band whatever the zoom: left stale, the
  // levels of the whole page would be rebuilt in one frame on a zoom out.
  textures.refresh_mipmaps(kCompositeTexture);
  up.left.y0 = band.y1;
  up.defined_rows = std::max(up.defined_rows, static_cast<uint32_t>(band.y1));
  if (up.left.empty()) {
    cache.composite_upload.reset();
  } else {
    request_repaint();
  }
  return true;
}

}  // namespace

void write_upload_bands(TextureStore& textures, CompositorCache& cache, const Clock& clock) {
  const double start = clock.monotonic_seconds();
  while (write_upload_band(textures, cache) && cache.composite_upload &&
         clock.monotonic_seconds() - start < cache.upload_band_seconds) {
    // One more band while the frame's time for them lasts.
  }
}

namespace {

void release_storage_ahead(TextureStore& textures, CompositorCache& cache) {
  if (cache.texture_ahead) textures.release(kTextureAhead);
  cache.texture_ahead.reset();
}

// The storage made ahead becomes the composite's texture, when it was made
// for a page of the picture's size.
bool take_storage_ahead(TextureStore& textures, CompositorCache& cache,
                        const CompositeImage& image) {
  const std::optional<CompositeTexture> ahead = cache.texture_ahead;
  if (!ahead || ahead->width != image.width || ahead->height != image.height ||
      !textures.find(kTextureAhead)) {
    release_storage_ahead(textures, cache);
    return false;
  }
  cache.texture_ahead.reset();
  textures.rename(kTextureAhead, kCompositeTexture);
  cache.composite_texture = ahead;
  return true;
}

}  // namespace

void make_storage_ahead(TextureStore& textures, CompositorCache& cache, std::atomic<uint64_t>& told,
                        bool job_running, Size2u composed) {
  // Told by a job that has ended since, the page's own storage is made or
  // being made: nothing is made ahead.
  if (const uint64_t page = told.exchange(0); page != 0 && job_running) {
    const auto width = static_cast<uint32_t>(page >> 32), height = static_cast<uint32_t>(page);
    release_storage_ahead(textures, cache);
    // The page's picture makes this storage anyway once it lands; made
    // ahead, it is held beside the open's decoding: with its levels, it must
    // fit the budget.
    const uint64_t bytes = uint64_t{width} * height * 4;
    if (bytes > cache.upload_piece_bytes && MemoryBudget::process().allows(bytes / 3 * 4)) {
      const auto info =
          textures.allocate_later(kTextureAhead, width, height, TextureFiltering::LinearMipmaps);
      if (info) cache.texture_ahead = CompositeTexture{info->handle, width, height};
    }
  } else if (cache.texture_ahead && !job_running &&
             (cache.texture_ahead->width != composed.width ||
              cache.texture_ahead->height != composed.height || cache.composite_texture)) {
    // The page composed has its own texture, or has none yet and will take
    // this one.
    release_storage_ahead(textures, cache);
  }
}

bool write_composite(TextureStore& textures, CompositorCache& cache, const CompositeImage& image,
                     bool present) {
  const uint64_t piece = cache.upload_piece_bytes;
  const std::span<const uint8_t> all = image_bytes(*image.image);
  const PixelRect whole{0, 0, static_cast<int32_t>(image.width),
                        static_cast<int32_t>(image.height)};
  const bool same_size = present && cache.composite_texture->width == image.width &&
                         cache.composite_texture->height == image.height;
  bool shown = false;
  if (!same_size) cache.composite_upload.reset();
  if (same_size && (cache.composite_upload || area_bytes(cache.canvas_damage) > piece)) {
    queue_upload(cache, image.image, cache.canvas_damage);
    shown = true;
  } else if (same_size && cache.canvas_damage != whole) {
    // The texture already holds the composite but for the damaged area:
    // only that is written, into the storage of the same size.
    shown = cache.canvas_damage.empty() ||
            textures.update(kCompositeTexture, cache.canvas_damage, all, image.width);
  }
  if (!shown && all.size() > piece && take_storage_ahead(textures, cache, image)) {
    cache.composite_upload = CompositeUpload{image.image, whole, 0};
    shown = true;
  } else if (!shown && all.size() > piece) {
    // The storage of a large page (341 MB with its levels for 8192²)
    // would hold a software driver's frame for a second.
    const auto info = textures.allocate_later(kCompositeTexture, image.width, image.height,
                                              TextureFiltering::LinearMipmaps);
    if (info) {
      cache.composite_texture = CompositeTexture{info->handle, image.width, image.height};
      cache.composite_upload = CompositeUpload{image.image, whole, 0};
      shown = true;
    }
  } else if (!shown) {
    const auto info = textures.upload(kCompositeTexture, image.width, image.height, all,
                                      SourceAlpha::Premultiplied, TextureFiltering::LinearMipmaps);
    if (info) {
      cache.composite_texture = CompositeTexture{info->handle, image.width, image.height};
      shown = true;
    }
  }
  if (shown) cache.canvas_damage = {};
  return shown;
}

// --- Painting the texture ---

bool paint_composite_texture(TextureStore& textures, const CompositorCache& cache, Size2u page,
                             Painter& content, const ViewTransform& view) {
  if (!cache.composite_texture || !textures.find(kCompositeTexture)) return false;
  const TextureHandle texture = cache.composite_texture->texture;
  const Rgba white{255, 255, 255, 255};
  if (cache.composite_upload && cache.composite_upload->defined_rows < page.height) {
    paint_document_texture_rows(content, page.width, page.height,
                                rows_to_draw(*cache.composite_upload, view.zoom), view, texture,
                                white);
    return true;
  }
  // Mipmaps are only read when the page is drawn smaller than its pixels.
  if (view.zoom < 1.0f) textures.refresh_mipmaps(kCompositeTexture);
  paint_document_texture(content, page.width, page.height, view, texture, white);
  return true;
}

}  // namespace morv
