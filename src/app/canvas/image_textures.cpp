#include "app/canvas/image_textures.hpp"

#include <unordered_set>

#include "app/app.hpp"
#include "app/canvas/image_uploads.hpp"

namespace morv {

std::optional<TextureHandle> image_item_texture(App& app, const ImageItem& item, bool upload) {
  // What is drawn until the texture of these pixels is whole: the texture
  // of the pixels they replace (a filter's result, an undo), where both
  // have one size, so that the picture never blinks out.
  std::optional<TextureHandle> meanwhile;
  if (const auto it = app.image_texture_cache.find(item.id); it != app.image_texture_cache.end()) {
    const ImageTexture& held = it->second;
    if (held.pixels == item.pixels) return held.handle;
    if (held.pixels && item.pixels && held.pixels->width == item.pixels->width &&
        held.pixels->height == item.pixels->height) {
      meanwhile = held.handle;
    }
  }
  if (const auto it = app.image_uploads.find(item.id); it != app.image_uploads.end()) {
    if (it->second.pixels == item.pixels) return meanwhile;
    drop_image_upload(app, item.id);
  }
  if (!upload || !app.textures || !item.pixels) return meanwhile;
  const PixelBuffer& px = *item.pixels;
  // A buffer that does not match its size is never read.
  if (px.width == 0 || px.height == 0 || px.bytes.size() != size_t{px.width} * px.height * 4) {
    return meanwhile;
  }
  // A picture larger than one frame's writes (a photograph of 4096² holds
  // 64 MB, premultiplied and filtered into mipmaps) fills its texture over
  // the next frames.
  if (begin_image_upload(app, item)) return meanwhile;
  const auto info = app.textures->upload(image_texture_name(item.id), px.width, px.height, px.bytes,
                                         SourceAlpha::Straight, TextureFiltering::LinearMipmaps);
  if (!info) return meanwhile;
  app.image_texture_cache[item.id] = ImageTexture{info->handle, item.pixels};
  return info->handle;
}

void clear_image_textures(App& app) {
  drop_image_uploads(app);
  if (app.textures) {
    for (const auto& entry : app.image_texture_cache) {
      app.textures->release(image_texture_name(entry.first));
    }
  }
  app.image_texture_cache.clear();
}

void prune_image_textures(App& app) {
  size_t images = 0;
  for (const Layer& layer : app.document.layers) images += layer.images.size();
  if (app.image_texture_cache.size() <= images) return;
  std::unordered_set<uint64_t> live;
  for (const Layer& layer : app.document.layers) {
    for (const ImageItem& item : layer.images) live.insert(item.id);
  }
  for (auto it = app.image_texture_cache.begin(); it != app.image_texture_cache.end();) {
    if (live.contains(it->first)) {
      ++it;
      continue;
    }
    if (app.textures) app.textures->release(image_texture_name(it->first));
    it = app.image_texture_cache.erase(it);
  }
}

}  // namespace morv
