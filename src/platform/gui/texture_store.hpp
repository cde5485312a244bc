// GPU textures by name. The canvas and the panels upload RGBA8 pictures under
// a name ("composite", "img12", "layer_thumb_3", …) and draw them through the
// handle the store gives back. Every texture held is premultiplied: straight
// sources are premultiplied once on upload, so all canvas drawing blends the
// same way and takes a tint (v, v, v, v).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "render/painter.hpp"
#include "render/premul_image.hpp"
#include "base/result.hpp"

namespace morv {

enum class SourceAlpha : uint8_t { Straight, Premultiplied };
enum class TextureFiltering : uint8_t { Linear, LinearMipmaps };

struct TextureInfo {
  TextureHandle handle = kNoTexture;
  uint32_t width = 0;
  uint32_t height = 0;
  friend bool operator==(const TextureInfo&, const TextureInfo&) = default;
};

class TextureStore {
 public:
  virtual ~TextureStore() = default;
  // Uploads `rgba` (width × height × 4 bytes, rows top to bottom) under
  // `name`, replacing what the name held. Clamp to edge. A buffer of the wrong
  // length, a zero side or a side the device cannot hold is refused with a
  // message and leaves the name as it was.
  virtual Result<TextureInfo> upload(std::string_view name, uint32_t width, uint32_t height,
                                     std::span<const uint8_t> rgba, SourceAlpha alpha,
                                     TextureFiltering filtering) = 0;
  // Writes the rectangle `rect` of an uploaded texture from the same
  // rectangle of `image` (premultiplied, rows of `image_width` pixels, of the
  // texture's size); the rest of the texture keeps its pixels. Mipmaps
  // become stale until refresh_mipmaps. Refused (nothing changed) for an
  // unknown name, an image of another size or a rectangle outside it.
  virtual Result<void> update(std::string_view name, PixelRect rect, std::span<const uint8_t> image,
                              uint32_t image_width) = 0;
  // Makes `name` a texture of width × height whose pixels are undefined
  // until updates write them, with its mipmap levels made too, so that a
  // picture too large for one frame's upload can be written in pieces
  // (update, then refresh_mipmaps over each). Refused like upload.
  virtual Result<TextureInfo> allocate(std::string_view name, uint32_t width, uint32_t height,
                                       TextureFiltering filtering) = 0;
  // As allocate, but the storage may be made away from the calling thread,
  // so that no frame waits while a driver reserves a large picture's: the
  // texture is neither written nor drawn until storage_ready says it may
  // be. A store that makes it elsewhere asks for a repaint once it is made.
  virtual Result<TextureInfo> allocate_later(std::string_view name, uint32_t width, uint32_t height,
                                             TextureFiltering filtering) = 0;
  // Whether the texture of `name` may be written; never waits. True for
  // any texture but one of allocate_later whose storage is still being
  // made; false for an unknown name.
  virtual bool storage_ready(std::string_view name) = 0;
  // Makes, once, what the first picture too large for one frame's upload
  // would otherwise make in the frame that asks for it (on a software
  // driver, a context and its compiled code take that frame past 100 ms);
  // for a moment when the user waits for nothing. Nothing where the store
  // makes nothing of the kind.
  virtual void prepare_large_textures() {}
  // Rebuilds the mipmaps that updates left stale; for a texture drawn
  // smaller than its size. Nothing otherwise.
  virtual void refresh_mipmaps(std::string_view name) = 0;
  virtual std::optional<TextureInfo> find(std::string_view name) const = 0;
  // Frees the texture of `name`; an unknown name is ignored.
  virtual void release(std::string_view name) = 0;
  // Gives the texture of `from` the name `to`, freeing what `to` held, so
  // that a texture made beside another takes its place at once; an unknown
  // `from` is ignored.
  virtual void rename(std::string_view from, std::string_view to) = 0;
};

// Checks an update against the texture it writes into.
Result<void> check_texture_update(const TextureInfo& texture, PixelRect rect, size_t byte_count,
                                  uint32_t image_width);

// The store of the tests: keeps no pixels on a device, records every upload
// and release, and hands out handles 1, 2, 3, … in upload order. An
// allocation is recorded as an upload whose bytes start empty and grow to
// the last row an update wrote (rows skipped read as zero), as a driver's
// storage is only touched where it is written. An allocation made later
// refuses updates until its storage is reported ready.
class FakeTextureStore final : public TextureStore {
 public:
  struct Upload {
    std::string name;
    uint32_t width = 0;
    uint32_t height = 0;
    SourceAlpha alpha = SourceAlpha::Premultiplied;
    TextureFiltering filtering = TextureFiltering::Linear;
    std::vector<uint8_t> premultiplied;  // the bytes as the device would hold them
    TextureHandle handle = kNoTexture;
  };

  // A partial write: the rectangle and its bytes, row by row.
  struct Update {
    std::string name;
    PixelRect rect;
    size_t bytes = 0;
  };

  Result<TextureInfo> upload(std::string_view name, uint32_t width, uint32_t height,
                             std::span<const uint8_t> rgba, SourceAlpha alpha,
                             TextureFiltering filtering) override;
  // Applied to the last upload's bytes, which thus hold the texture as drawn.
  Result<void> update(std::string_view name, PixelRect rect, std::span<const uint8_t> image,
                      uint32_t image_width) override;
  Result<TextureInfo> allocate(std::string_view name, uint32_t width, uint32_t height,
                               TextureFiltering filtering) override;
  Result<TextureInfo> allocate_later(std::string_view name, uint32_t width, uint32_t height,
                                     TextureFiltering filtering) override;
  bool storage_ready(std::string_view name) override;
  void refresh_mipmaps(std::string_view name) override;
  std::optional<TextureInfo> find(std::string_view name) const override;
  void release(std::string_view name) override;
  // The uploads recorded under `from` are recorded under `to` from then on.
  void rename(std::string_view from, std::string_view to) override;

  // Uploads (allocations included) of `name` so far.
  size_t upload_count(std::string_view name) const;
  const Upload* last_upload(std::string_view name) const;

  std::vector<Upload> uploads;
  std::vector<Update> updates;
  std::vector<std::string> mipmap_refreshes;
  std::vector<std::string> releases;
  uint32_t max_side = 16384;  // larger sides are refused, like a device limit
  // How many checks of storage_ready find an allocation made later not
  // ready yet, as a frame finds storage made on another thread.
  uint32_t storage_checks_before_ready = 0;

 private:
  std::map<std::string, TextureInfo, std::less<>> live_;
  std::map<std::string, uint32_t, std::less<>> storage_checks_left_;
  void stop_waiting(std::string_view name);
  TextureHandle next_handle_ = 1;
};

// Checks shared by every store: the byte count and the sides.
Result<void> check_texture_upload(uint32_t width, uint32_t height, size_t byte_count,
                                  uint32_t max_side);
// Straight RGBA8 to premultiplied, ⌊c · a / 255 + 0.5⌋ per colour byte.
std::vector<uint8_t> premultiply_rgba(std::span<const uint8_t> rgba);
// The same into `out`, of the same length, for a picture premultiplied a
// band at a time.
void premultiply_rgba_into(std::span<const uint8_t> rgba, std::span<uint8_t> out);
// Whether every pixel's alpha is 255: such straight bytes are premultiplied
// already.
bool rgba_opaque(std::span<const uint8_t> rgba);

}  // namespace morv
