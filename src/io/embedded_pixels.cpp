#include "io/embedded_pixels.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <new>
#include <span>
#include <vector>

#include "base/labelled.hpp"
#include "jobs/cancel_point.hpp"
#include "base/i18n.hpp"
#include "io/base64.hpp"
#include "io/codecs/image_decoder.hpp"
#include "io/codecs/png_written_form.hpp"
#include "io/document_memory.hpp"
#include "model/image_size.hpp"
#include "platform/os/slot_blocks.hpp"

namespace morv {
namespace {

bool fits_i32(int64_t v) {
  return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
}

// Writes decoded rows into raster tiles at an origin, skipping transparent
// pixels, fetching each destination tile once per run of pixels inside it.
class RasterSink final : public PixelRowSink {
 public:
  RasterSink(IVec2 origin, const PixelsDone& done) : origin_(origin), done_(done) {}

  Status begin(uint32_t width, uint32_t height) override {
    total_ = uint64_t{width} * height;
    Status fits = check_embedded_pixels_size(width, height);
    if (fits) {
      // At most every tile the picture touches; a small picture's blocks
      // then hold its few tiles, not a whole block each.
      slots_.expect(raster_tiles_bytes(width, height, origin_) / kTileBytes, sizeof(Tile));
    }
    return fits;
  }

  void put_pixels(uint32_t y, uint32_t x0, uint32_t step, const uint8_t* rgba,
                  uint32_t count) override {
    if (done_) {
      seen_ += count;
      // About a hundred reports a photo: even progress, no cost.
      if (seen_ - told_ >= total_ / 128 || seen_ == total_) {
        told_ = seen_;
        done_(seen_, total_);
      }
    }
    const int64_t doc_y = int64_t{origin_.y} + y;
    if (!fits_i32(doc_y) || count == 0) return;
    const int64_t first_x = int64_t{origin_.x} + x0;
    if (step == 1 && fits_i32(first_x) && fits_i32(first_x + count - 1)) {
      put_run(first_x, static_cast<int32_t>(doc_y), rgba, count);
      return;
    }
    for (uint32_t i = 0; i < count; ++i) {
      const uint8_t* px = rgba + size_t{i} * 4;
      if (px[3] == 0) continue;
      const int64_t doc_x = int64_t{origin_.x} + x0 + int64_t{i} * step;
      if (!fits_i32(doc_x)) continue;
      put(static_cast<int32_t>(doc_x), static_cast<int32_t>(doc_y), px);
    }
  }

  Raster take() { return std::move(raster_); }

 private:
  uint8_t* tile_bytes(int32_t x, int32_t y) {
    const TileKey key = tile_key_of(x, y);
    if (!tile_ || key != key_) {
      if (!raster_.find_tile(key)) {
        raster_.put_tile(key, std::allocate_shared<Tile>(SlotBlocks::Allocator<Tile>(slots_)));
      }
      tile_ = &raster_.tile_for_write(key);
      key_ = key;
    }
    return tile_->bytes.data();
  }

  void put(int32_t x, int32_t y, const uint8_t* px) {
    std::memcpy(tile_bytes(x, y) + tile_offset(x, y), px, 4);
  }

  // Pixels side by side on one row, every x inside the 32-bit range: each
  // tile's share at once, copied whole when every pixel of it is painted.
  // Transparent pixels stay at the tile's zeros, and a share without a
  // painted pixel makes no tile, as pixel by pixel.
  void put_run(int64_t x, int32_t y, const uint8_t* rgba, uint32_t count) {
    while (count > 0) {
      const auto in_tile =
          std::min<uint32_t>(count, static_cast<uint32_t>(kTileSize - (x & (kTileSize - 1))));
      uint32_t painted = 0;
      for (uint32_t i = 0; i < in_tile; ++i) painted += rgba[size_t{i} * 4 + 3] != 0 ? 1 : 0;
      if (painted > 0) {
        const auto x32 = static_cast<int32_t>(x);
        uint8_t* out = tile_bytes(x32, y) + tile_offset(x32, y);
        if (painted == in_tile) {
          std::memcpy(out, rgba, size_t{in_tile} * 4);
        } else {
          for (uint32_t i = 0; i < in_tile; ++i) {
            if (rgba[size_t{i} * 4 + 3] != 0) std::memcpy(out + size_t{i} * 4, rgba + size_t{i} * 4, 4);
          }
        }
      }
      x += in_tile;
      rgba += size_t{in_tile} * 4;
      count -= in_tile;
    }
  }

  IVec2 origin_;
  const PixelsDone& done_;
  uint64_t total_ = 0;
  uint64_t seen_ = 0;
  uint64_t told_ = 0;
  // A picture's tiles are made together, hundreds of megabytes for a photo
  // document: cut in order from blocks of their own, which the end of the
  // process takes back whole rather than tile by tile.
  SlotBlocks slots_;
  Raster raster_;
  Tile* tile_ = nullptr;
  TileKey key_;
};

// Produces the rows of a raster's tile box from its tiles: one row buffer,
// cleared once per row of tiles, into which each present tile copies its row.
class TileRowSource {
 public:
  TileRowSource(const Raster& raster, TileKey min_key, uint32_t width)
      : min_key_(min_key), row_(size_t{width} * 4) {
    for (const auto& [key, tile] : raster.tiles()) by_row_[key.ty].push_back({key.tx, tile.get()});
  }

  const uint8_t* row(uint32_t y) {
    const int64_t ty = int64_t{min_key_.ty} + y / kTileSize;
    if (ty != current_ty_) {
      current_ty_ = ty;
      std::fill(row_.begin(), row_.end(), uint8_t{0});
      auto it = by_row_.find(static_cast<int32_t>(ty));
      current_ = it == by_row_.end() ? nullptr : &it->second;
    }
    if (current_) {
      const size_t line = static_cast<size_t>(y % kTileSize) * kTileSize * 4;
      for (const auto& [tx, tile] : *current_) {
        const size_t col = static_cast<size_t>(int64_t{tx} - min_key_.tx) * kTileSize * 4;
        std::memcpy(row_.data() + col, tile->bytes.data() + line, kTileSize * 4);
      }
    }
    return row_.data();
  }

 private:
  struct Placed {
    int32_t tx;
    const Tile* tile;
  };
  TileKey min_key_;
  std::vector<uint8_t> row_;
  std::map<int32_t, std::vector<Placed>> by_row_;
  int64_t current_ty_ = std::numeric_limits<int64_t>::min();
  const std::vector<Placed>* current_ = nullptr;
};

Result<Raster> decode_raster(std::string_view text, IVec2 origin);

// The pictures this program wrote take the PNG reader that inflates and
// unfilters at once; any other picture, or one that reader does not find
// sound, goes through the general decoders, which word the failure.
Result<Raster> raster_from_bytes(std::span<const uint8_t> bytes, IVec2 origin,
                                 const PixelsDone& done = {}) {
  {
    RasterSink sink(origin, done);
    if (std::optional<Status> done = decode_written_png(bytes, sink)) {
      if (!*done) return Error{done->error()};
      return sink.take();
    }
  }
  RasterSink sink(origin, done);
  Status decoded = decode_image(bytes, sink);
  if (!decoded) return Error{decoded.error()};
  return sink.take();
}

const PngEncoder& default_encoder() {
  static const PngEncoder encoder = [](uint32_t width, uint32_t height, const PngRowSource& rows) {
    return encode_png_rgba(width, height, rows);
  };
  return encoder;
}

Error failure(std::string_view fr, std::string_view en, const std::string& who,
              const std::string& reason) {
  return Error{labelled(tr(fr, en), who + " (" + reason + ")")};
}

Status encode_layer(Layer& layer, const PngEncoder& encoder) {
  for (auto& image : layer.images) {
    if (!image.png.empty() || !image.has_pixels()) continue;
    const PixelBuffer& px = *image.pixels;
    const size_t stride = size_t{px.width} * 4;
    if (px.bytes.size() != stride * px.height) {
      return failure("Image non enregistrable", "Image could not be saved",
                     std::to_string(image.id),
                     std::string(tr("taille du tampon de pixels", "pixel buffer size")));
    }
    auto png = encoder(px.width, px.height,
                       [&](uint32_t y) { return px.bytes.data() + size_t{y} * stride; });
    if (!png) {
      return failure("Image non enregistrable", "Image could not be saved",
                     std::to_string(image.id), png.error());
    }
    image.png = base64_encode(*png);
  }

  if (!layer.raster.empty()) {
    auto encoded = raster_to_png(layer.raster, encoder);
    if (!encoded) {
      return failure("Pixels du calque non enregistrables", "Layer pixels could not be saved",
                     layer.name, encoded.error());
    }
    layer.raster_png = std::move(encoded->png_base64);
    layer.raster_origin = encoded->origin;
  } else if (!layer.undecoded_raster_png.empty()) {
    layer.raster_png = layer.undecoded_raster_png;
    layer.raster_origin = layer.undecoded_raster_origin;
  } else {
    layer.raster_png.clear();
  }

  if (!layer.mask) {
    layer.mask_png.clear();
  } else if (!layer.mask->empty()) {
    auto encoded = raster_to_png(*layer.mask, encoder);
    if (!encoded) {
      return failure("Masque du calque non enregistrable", "Layer mask could not be saved",
                     layer.name, encoded.error());
    }
    layer.mask_png = std::move(encoded->png_base64);
    layer.mask_origin = encoded->origin;
  } else if (!layer.undecoded_mask_png.empty()) {
    layer.mask_png = layer.undecoded_mask_png;
    layer.mask_origin = layer.undecoded_mask_origin;
  } else {
    layer.mask_png.clear();
    layer.mask_origin = {};
  }
  return Status::success();
}

}  // namespace

Result<Raster> raster_from_png_base64(std::string_view text, IVec2 origin) {
  if (text.empty()) return Raster();
  try {
    return decode_raster(text, origin);
  } catch (const std::bad_alloc&) {
    return unreadable_image(tr("mémoire insuffisante", "out of memory"));
  }
}

Result<Raster> raster_from_stored_text(std::string& text, IVec2 origin) {
  return raster_from_text_in_place(std::span(text.data(), text.size()), origin);
}

Result<Raster> raster_from_text_in_place(std::span<char> text, IVec2 origin,
                                         const PixelsDone& done) {
  if (text.empty()) return Raster();
  Result<size_t> bytes = base64_decode_in_place(text);
  if (!bytes) return Error{bytes.error()};
  // From here the text holds the picture's bytes; every way out gives it
  // back (nothing to allocate for that).
  try {
    Result<Raster> decoded =
        raster_from_bytes(std::span(reinterpret_cast<const uint8_t*>(text.data()), *bytes), origin,
                          done);
    if (decoded) return decoded;
    base64_encode_back_in_place(text, *bytes);
    return decoded;
  } catch (const std::bad_alloc&) {
    base64_encode_back_in_place(text, *bytes);
    return unreadable_image(tr("mémoire insuffisante", "out of memory"));
  } catch (const WorkCancelled&) {
    base64_encode_back_in_place(text, *bytes);
    throw;
  }
}

namespace {

Result<Raster> decode_raster(std::string_view text, IVec2 origin) {
  auto bytes = base64_decode(text);
  if (!bytes) return Error{bytes.error()};
  return raster_from_bytes(*bytes, origin);
}

}  // namespace

Result<EncodedRaster> raster_to_png(const Raster& raster) {
  return raster_to_png(raster, default_encoder());
}

Result<EncodedRaster> raster_to_png(const Raster& raster, const PngEncoder& encoder) {
  if (raster.empty()) return EncodedRaster{};
  TileKey min_key{std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max()};
  TileKey max_key{std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min()};
  for (const auto& [key, tile] : raster.tiles()) {
    min_key = {std::min(min_key.tx, key.tx), std::min(min_key.ty, key.ty)};
    max_key = {std::max(max_key.tx, key.tx), std::max(max_key.ty, key.ty)};
  }
  const uint64_t width = static_cast<uint64_t>(int64_t{max_key.tx} - min_key.tx + 1) * kTileSize;
  const uint64_t height = static_cast<uint64_t>(int64_t{max_key.ty} - min_key.ty + 1) * kTileSize;
  // Refused here rather than written as a file whose reader would drop it.
  Status size_ok = check_embedded_pixels_size(width, height);
  if (!size_ok) return Error{size_ok.error()};

  TileRowSource source(raster, min_key, static_cast<uint32_t>(width));
  auto png = encoder(static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                     [&source](uint32_t y) { return source.row(y); });
  if (!png) return Error{png.error()};
  // Tile keys come from 32-bit pixel coordinates, so key × 256 fits again.
  return EncodedRaster{base64_encode(*png), {min_key.tx * kTileSize, min_key.ty * kTileSize}};
}

bool ensure_pixels(ImageItem& item) {
  if (item.has_pixels()) return true;
  try {
    auto bytes = base64_decode(item.png);
    if (!bytes) return false;
    auto pixels = decode_image_pixels(*bytes);
    if (!pixels) return false;
    item.pixels = std::move(*pixels);
    return true;
  } catch (const std::bad_alloc&) {
    // Kept as stored, like any picture that does not decode.
    return false;
  }
}

Status encode_document_pixels(Document& document) {
  return encode_document_pixels(document, default_encoder());
}

Status encode_document_pixels(Document& document, const PngEncoder& encoder) {
  for (auto& layer : document.layers) {
    Status done = encode_layer(layer, encoder);
    if (!done) return done;
  }
  for (auto& frame : document.frames) {
    for (auto& layer : frame.layers) {
      Status done = encode_layer(layer, encoder);
      if (!done) return done;
    }
  }
  return Status::success();
}

}  // namespace morv
