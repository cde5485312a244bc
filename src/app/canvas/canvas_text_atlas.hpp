// The document text engine's coverage atlas as the canvas's texture, for the
// draws that lay out document text in the frame.
#pragma once

#include "render/canvas_draw.hpp"
#include "render/text_context.hpp"

namespace morv {

class App;

// The atlas's name in the texture store.
inline constexpr const char* kDocumentTextAtlas = "document_text_atlas";

// The atlas as a premultiplied white texture (a, a, a, a), held for the
// draws of one frame. Layouts made during the frame may grow the atlas, so
// it is uploaded again after the draws; the store keeps a name's texture
// object, so the handle given to the draws stays good. A document without
// text needs none: the first text brings it (its megabytes of zeros made and
// uploaded at the first frame were most of that frame's own work).
class TextAtlasUpload {
 public:
  explicit TextAtlasUpload(App& app);
  ~TextAtlasUpload();
  TextAtlasUpload(const TextAtlasUpload&) = delete;
  TextAtlasUpload& operator=(const TextAtlasUpload&) = delete;

  CanvasText canvas_text() const { return CanvasText{text_, handle_}; }

 private:
  void upload();

  App& app_;
  TextContext text_;
  TextureHandle handle_ = kNoTexture;
};

}  // namespace morv
