#include "app/canvas/onion_skin.hpp"

#include <optional>
#include <utility>
#include <vector>

#include "app/app.hpp"
#include "app/document_text.hpp"
#include "editing/hit.hpp"
#include "render/canvas_draw.hpp"
#include "render/compositor.hpp"
#include "render/layer_fingerprint.hpp"
#include "render/ribbon.hpp"

namespace morv {
namespace {

// Releases the pictures of indexes at or past `keep_below`.
void release_from(App& app, uint64_t keep_below) {
  OnionTextures& textures = app.onion_textures;
  for (auto it = textures.lower_bound(keep_below); it != textures.end();) {
    if (app.textures) app.textures->release(onion_texture_name(it->first));
    it = textures.erase(it);
  }
}

// The document with the frame's layers and no frame list. The frames and
// the current layers are moved aside rather than copied with the rest.
Document frame_document(Document& document, uint64_t index) {
  std::vector<AnimationFrame> frames = std::move(document.frames);
  std::vector<Layer> layers = std::move(document.layers);
  Document copy = document;
  document.frames = std::move(frames);
  document.layers = std::move(layers);
  copy.layers = document.frames[index].layers;
  // The ghost shows the neighbour's drawing: its page backdrop would veil
  // the current page and every ghost with it.
  for (Layer& layer : copy.layers) {
    std::erase_if(layer.strokes, [&](const Stroke& s) { return is_page_backdrop(s, copy.size); });
  }
  return copy;
}

std::optional<TextureHandle> neighbour_texture(App& app, uint64_t index) {
  const uint64_t revision = app.history.revision;
  const uint64_t generation = app.document_generation;
  const auto found = app.onion_textures.find(index);
  // A picture of another document is never kept, even of equal content.
  const bool same_document =
      found != app.onion_textures.end() && found->second.generation == generation;
  // Nothing changed at all: not even the fingerprint is taken.
  if (same_document && found->second.revision == revision) return found->second.texture;
  const uint64_t content = onion_frame_fingerprint(app.document, index);
  if (same_document && found->second.content == content) {
    found->second.revision = revision;
    return found->second.texture;
  }
  if (!app.textures) return std::nullopt;
  // Composed over nothing: transparent where the neighbour draws nothing,
  // so the page and the current frame show through the tint.
  CompositorCache fresh;
  const std::optional<CompositeImage> composite = compose_document(
      fresh, document_text(app), frame_document(app.document, index), std::nullopt, std::nullopt);
  if (!composite) return std::nullopt;
  const std::optional<FlatImage> flat = flatten_premultiplied(*composite->image);
  const auto uploaded =
      app.textures->upload(onion_texture_name(index), flat->width, flat->height, flat->bytes,
                           SourceAlpha::Straight, TextureFiltering::Linear);
  if (!uploaded) return std::nullopt;
  app.onion_textures[index] = OnionTexture{generation, content, revision, uploaded->handle};
  return uploaded->handle;
}

void paint_neighbour(App& app, Painter& painter, const ViewTransform& view, uint64_t index,
                     Rgba tint) {
  const std::optional<TextureHandle> texture = neighbour_texture(app, index);
  if (!texture) return;
  paint_document_texture(painter, app.document.size.width, app.document.size.height, view, *texture,
                         tint);
}

}  // namespace

Rgba onion_previous_tint() { return premultiply_in_linear_light({255, 140, 140, 90}); }
Rgba onion_next_tint() { return premultiply_in_linear_light({140, 255, 140, 70}); }

std::string onion_texture_name(uint64_t frame_index) {
  return "onion_" + std::to_string(frame_index);
}

void drop_onion_pictures(App& app) { release_from(app, 0); }

uint64_t onion_frame_fingerprint(const Document& document, uint64_t index) {
  FingerprintMixer m;
  m.add(uint64_t{document.size.width});
  m.add(uint64_t{document.size.height});
  if (index >= document.frames.size()) return m.h;
  for (const Layer& layer : document.frames[index].layers) {
    // What the layer's own fingerprint leaves to the stack around it.
    m.add(layer.id);
    m.add(layer.clip);
    m.add(adjustment_fingerprint(layer.adjustment));
    m.add(layer_content_hash(layer, std::nullopt));
  }
  return m.h;
}

void paint_onion_skin(App& app, Painter& painter, const ViewTransform& view) {
  const uint64_t count = app.document.frames.size();
  release_from(app, count < 2 ? 0 : count);
  if (!app.onion_skin || count < 2) return;
  const uint64_t active = app.document.active_frame;
  if (active >= count) return;
  if (active != 0) {
    paint_neighbour(app, painter, view, active - 1, onion_previous_tint());
  }
  if (active + 1 < count) {
    paint_neighbour(app, painter, view, active + 1, onion_next_tint());
  }
}

}  // namespace morv
