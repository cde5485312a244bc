// The interface font atlas as the toolkit's texture, one byte a texel.
#pragma once

#include <cstdint>

struct ImFontAtlas;

namespace morv::platform {

// The atlas's glyphs are coverage only: kept as their alpha and read as
// white with that alpha, the texture holds a quarter of the bytes of the
// toolkit's own RGBA upload (megabytes on a software driver, which the first
// frame waits for) and samples the same values. Owns the texture; needs the
// graphics context current from upload to destruction.
class FontTexture {
 public:
  FontTexture() = default;
  FontTexture(const FontTexture&) = delete;
  FontTexture& operator=(const FontTexture&) = delete;
  ~FontTexture();

  // Uploads `atlas` (built) and makes it the atlas's texture. False, with
  // no texture kept, when the atlas holds colour glyphs, which only the
  // toolkit's RGBA texture keeps.
  bool upload(ImFontAtlas& atlas);

 private:
  void release();
  uint32_t id_ = 0;
};

// The toolkit backend's shaders and buffers, made before the first frame
// with the atlas's texture from `fonts` in place of the backend's own; false
// leaves the backend to make both as that frame begins.
bool create_device_objects(FontTexture& fonts);

}  // namespace morv::platform
