/*
 * Turns the engine's one-byte coverage into an RGBA texture at up to two moments of the object's
 * life: on construction, when the store has no such texture and some layer has text, and on
 * destruction, when the engine's version differs from the one last uploaded. That version is kept
 * in the App, so it outlasts this object.
 */
#include "app/canvas/canvas_text_atlas.hpp"

#include <algorithm>
#include <vector>

#include "app/app.hpp"
#include "app/document_text.hpp"
#include "render/text/text_engine.hpp"

namespace morv {
namespace {

bool document_has_text(const Document& document) {
  return std::any_of(document.layers.begin(), document.layers.end(),
                     [](const Layer& layer) { return !layer.texts.empty(); });
}

}  // namespace

void TextAtlasUpload::upload() {
  const TextEngine& engine = text_.engine;
  // An atlas of size 0 still gives a texture of one transparent pixel.
  const uint32_t w = std::max<uint32_t>(engine.atlas_width(), 1);
  const uint32_t h = std::max<uint32_t>(engine.atlas_height(), 1);
  std::vector<uint8_t> rgba(size_t{w} * h * 4, 0);
  const auto coverage = engine.atlas_coverage();
  for (size_t i = 0; i < coverage.size() && i < size_t{w} * h; ++i) {
    std::fill_n(rgba.begin() + static_cast<std::ptrdiff_t>(i * 4), 4, coverage[i]);
  }
  if (const auto info = app_.textures->upload(
          kDocumentTextAtlas, w, h, rgba, SourceAlpha::Premultiplied, TextureFiltering::Linear)) {
    handle_ = info->handle;
    // Recorded only on success: a failed upload in the destructor leaves the versions different,
    // so a later one tries again.
    app_.text_atlas_version = engine.atlas_version();
  }
}

TextAtlasUpload::TextAtlasUpload(App& app) : app_(app), text_(document_text(app)) {
  if (!app.textures) return;
  if (const auto info = app.textures->find(kDocumentTextAtlas)) {
    handle_ = info->handle;
  } else if (document_has_text(app.document)) {
    upload();
  }
}

TextAtlasUpload::~TextAtlasUpload() {
  if (app_.textures && handle_ != kNoTexture &&
      text_.engine.atlas_version() != app_.text_atlas_version) {
    upload();
  }
}

}  // namespace morv
