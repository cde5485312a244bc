#include "io/codecs/image_decoder.hpp"

#include <cstring>
#include <string>
#include <vector>

#include "i18n.hpp"
#include "io/codecs/png_codec.hpp"
#include "model/image_size.hpp"

namespace morv {
namespace {

// Collects the picture into one packed RGBA8 buffer.
class BufferSink final : public PixelRowSink {
 public:
  Status begin(uint32_t width, uint32_t height) override {
    Status size_ok = check_image_size(width, height);
    if (!size_ok) return size_ok;
    width_ = width;
    height_ = height;
    bytes_.assign(size_t{width} * height * 4, 0);
    return Status::success();
  }

  void put_pixels(uint32_t y, uint32_t x0, uint32_t step, const uint8_t* rgba,
                  uint32_t count) override {
    uint8_t* row = bytes_.data() + size_t{y} * width_ * 4;
    if (step == 1) {
      std::memcpy(row + size_t{x0} * 4, rgba, size_t{count} * 4);
      return;
    }
    for (uint32_t i = 0; i < count; ++i) {
      std::memcpy(row + (size_t{x0} + size_t{i} * step) * 4, rgba + size_t{i} * 4, 4);
    }
  }

  SharedPixels take() { return make_pixels(width_, height_, std::move(bytes_)); }

 private:
  uint32_t width_ = 0;
  uint32_t height_ = 0;
  std::vector<uint8_t> bytes_;
};

}  // namespace

Status decode_image(std::span<const uint8_t> bytes, PixelRowSink& sink) {
  if (is_png(bytes)) return decode_png(bytes, sink);
  return Error{std::string(tr("format d'image non pris en charge", "unsupported image format"))};
}

Result<SharedPixels> decode_image_pixels(std::span<const uint8_t> bytes) {
  BufferSink sink;
  Status decoded = decode_image(bytes, sink);
  if (!decoded) return Error{decoded.error()};
  return sink.take();
}

}  // namespace morv
