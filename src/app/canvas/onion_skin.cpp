#include "app/canvas/onion_skin.hpp"

#include <optional>
#include <utility>
#include <vector>

#include "app/app.hpp"
#include "app/document_text.hpp"
#include "render/canvas_draw.hpp"
#include "render/compositor.hpp"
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

// The document with the frame's layers and no frame list. The other frames
// are moved aside rather than copied with the rest.
Document frame_document(Document& document, uint64_t index) {
  std::vector<AnimationFrame> frames = std::move(document.frames);
  Document copy = document;
  document.frames = std::move(frames);
  copy.layers = document.frames[index].layers;
  return copy;
}

std::optional<TextureHandle> neighbour_texture(App& app, uint64_t index, bool pointer_dragging) {
  const uint64_t revision = app.history.revision;
  const uint64_t generation = app.document_generation;
  const auto found = app.onion_textures.find(index);
  // A drag never spans two documents: a picture of another one is never kept.
  if (found != app.onion_textures.end() && found->second.generation == generation &&
      (found->second.revision == revision || pointer_dragging)) {
    return found->second.texture;
  }
  if (!app.textures) return std::nullopt;
  CompositorCache fresh;
  const std::optional<FlatImage> flat = flatten_document_rgba(
      fresh, document_text(app), frame_document(app.document, index), Rgb{0, 0, 0});
  if (!flat) return std::nullopt;
  const auto uploaded =
      app.textures->upload(onion_texture_name(index), flat->width, flat->height, flat->bytes,
                           SourceAlpha::Straight, TextureFiltering::Linear);
  if (!uploaded) return std::nullopt;
  app.onion_textures[index] = OnionTexture{generation, revision, uploaded->handle};
  return uploaded->handle;
}

void paint_neighbour(App& app, Painter& painter, const ViewTransform& view, uint64_t index,
                     Rgba tint, bool pointer_dragging) {
  const std::optional<TextureHandle> texture = neighbour_texture(app, index, pointer_dragging);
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

void paint_onion_skin(App& app, Painter& painter, const ViewTransform& view,
                      bool pointer_dragging) {
  const uint64_t count = app.document.frames.size();
  release_from(app, count < 2 ? 0 : count);
  if (!app.onion_skin || count < 2) return;
  const uint64_t active = app.document.active_frame;
  if (active >= count) return;
  if (active != 0) {
    paint_neighbour(app, painter, view, active - 1, onion_previous_tint(), pointer_dragging);
  }
  if (active + 1 < count) {
    paint_neighbour(app, painter, view, active + 1, onion_next_tint(), pointer_dragging);
  }
}

}  // namespace morv
