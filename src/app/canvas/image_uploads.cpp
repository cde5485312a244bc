/*
 * Fills the textures of large pictures over several frames, through a map of pending uploads keyed
 * by image id. Beginning an upload reserves storage under a temporary name and queues an entry;
 * each later frame checks the entry against the document and the store, writes some rows, and asks
 * for another frame while there is work. The last row renames the texture to its final name and
 * moves its handle into the image texture cache, so drawing code finds only whole textures there.
 * Dropping an entry releases its texture only while the store still holds that same handle.
 */
#include "app/canvas/image_uploads.hpp"

#include <algorithm>
#include <new>
#include <span>

#include "app/app.hpp"
#include "platform/gui/repaint.hpp"

namespace morv {
namespace {

const ImageItem* find_image(const Document& document, uint64_t id) {
  for (const Layer& layer : document.layers) {
    for (const ImageItem& item : layer.images) {
      if (item.id == id) return &item;
    }
  }
  return nullptr;
}

// Whether the store still holds the texture the upload made under its name.
bool holds_texture(const TextureStore& store, const std::string& name, const ImageUpload& up) {
  const auto held = store.find(name);
  return held && held->handle == up.texture;
}

bool write_band(TextureStore& store, const std::string& name, ImageUpload& up, uint32_t rows) {
  const PixelBuffer& px = *up.pixels;
  const size_t row_bytes = size_t{px.width} * 4;
  const size_t from = size_t{up.rows_written} * row_bytes, count = size_t{rows} * row_bytes;
  const std::span<const uint8_t> straight(px.bytes);
  std::span<const uint8_t> source = straight;
  // Decided band by band, so a picture with a few translucent rows premultiplies only the bands
  // that contain them.
  if (!rgba_opaque(straight.subspan(from, count))) {
    if (!up.premultiplied) {
      up.premultiplied = std::make_unique_for_overwrite<uint8_t[]>(px.bytes.size());
    }
    const std::span<uint8_t> premultiplied(up.premultiplied.get(), px.bytes.size());
    premultiply_rgba_into(straight.subspan(from, count), premultiplied.subspan(from, count));
    // Either source spans the whole picture, so the band's rows lie at the same offsets in both.
    source = premultiplied;
  }
  const PixelRect band{0, static_cast<int32_t>(up.rows_written), static_cast<int32_t>(px.width),
                       static_cast<int32_t>(up.rows_written + rows)};
  if (!store.update(name, band, source, px.width)) return false;
  // Band by band, so that no frame rebuilds the levels of the whole picture.
  store.refresh_mipmaps(name);
  // Advanced only after the store took the band, since the next band starts at this row.
  up.rows_written += rows;
  return true;
}

}  // namespace

std::string image_texture_name(uint64_t image_id) { return "img" + std::to_string(image_id); }

std::string image_upload_name(uint64_t image_id) { return image_texture_name(image_id) + "+"; }

bool begin_image_upload(App& app, const ImageItem& item) {
  if (!app.textures || !item.pixels) return false;
  const PixelBuffer& px = *item.pixels;
  // Widened to 64 bits before multiplying, as the product of two 32-bit sides can overflow. A
  // picture of exactly the piece size still counts as fitting one frame.
  if (uint64_t{px.width} * px.height * 4 <= app.compositor_cache.upload_piece_bytes) return false;
  // Reserving the storage of every level (85 MB for 4096²) can take a
  // driver longer than a frame: it is made elsewhere, the bands wait.
  const auto info = app.textures->allocate_later(image_upload_name(item.id), px.width, px.height,
                                                 TextureFiltering::LinearMipmaps);
  if (!info) return false;
  app.image_uploads.insert_or_assign(item.id, ImageUpload{item.pixels, info->handle, 0, nullptr});
  request_repaint();
  return true;
}

void write_image_bands(App& app) {
  if (app.image_uploads.empty()) return;
  if (!app.textures) {
    app.image_uploads.clear();
    return;
  }
  TextureStore& store = *app.textures;
  // One budget shared by all uploads, spent in order of image id; later ones wait once it is used
  // up.
  uint64_t budget = app.compositor_cache.upload_piece_bytes;
  bool only_waiting = true;
  for (auto it = app.image_uploads.begin(); it != app.image_uploads.end();) {
    ImageUpload& up = it->second;
    const std::string name = image_upload_name(it->first);
    const ImageItem* item = find_image(app.document, it->first);
    const bool held = holds_texture(store, name, up);
    if (item == nullptr || item->pixels != up.pixels || !held) {
      if (held) store.release(name);
      only_waiting = false;
      it = app.image_uploads.erase(it);
      continue;
    }
    if (!store.storage_ready(name)) {
      ++it;
      continue;
    }
    only_waiting = false;
    if (budget == 0) {
      ++it;
      continue;
    }
    const PixelBuffer& px = *up.pixels;
    const uint64_t row_bytes = uint64_t{px.width} * 4;
    // At least one row, so a row wider than the budget still makes progress. With rows of 16,384
    // bytes and 40,000 left, two rows go out and 7,232 bytes remain for the next upload.
    const auto rows =
        static_cast<uint32_t>(std::clamp<uint64_t>(budget / row_bytes, 1, px.height - up.rows_written));
    // The forced single row may cost more than is left; the min stops the unsigned budget from
    // wrapping.
    budget -= std::min(budget, rows * row_bytes);
    bool written = false;
    try {
      written = write_band(store, name, up, rows);
    } catch (const std::bad_alloc&) {
      // Not shown this time; the next frame that draws it starts again.
    }
    if (!written) {
      store.release(name);
      it = app.image_uploads.erase(it);
      continue;
    }
    if (up.rows_written == px.height) {
      store.rename(name, image_texture_name(it->first));
      app.image_texture_cache[it->first] = ImageTexture{up.texture, up.pixels};
      it = app.image_uploads.erase(it);
    } else {
      ++it;
    }
  }
  // The next band, or the first frame that draws a finished picture. The
  // store asks for the frame that finds storage ready.
  if (!only_waiting) request_repaint();
}

void drop_image_upload(App& app, uint64_t image_id) {
  const auto it = app.image_uploads.find(image_id);
  if (it == app.image_uploads.end()) return;
  const std::string name = image_upload_name(image_id);
  if (app.textures && holds_texture(*app.textures, name, it->second)) app.textures->release(name);
  app.image_uploads.erase(it);
}

// Each call erases the entry it is given, even without a store, so the loop ends.
void drop_image_uploads(App& app) {
  while (!app.image_uploads.empty()) drop_image_upload(app, app.image_uploads.begin()->first);
}

}  // namespace morv
