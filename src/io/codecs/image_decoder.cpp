/*
 * Recognises a picture by its first bytes and runs the matching decoder, which pushes rows into a
 * PixelRowSink. Every path goes through decode_picture, which wraps the sink so that a refusal
 * over size or memory keeps its own text while other failures are reported as an unreadable image.
 * Callers either bring their own sink or get one packed buffer, which is allocated only after the
 * size and the memory budget have been accepted. The sink's `begin` must therefore succeed before
 * any pixels are put.
 */
#include "io/codecs/image_decoder.hpp"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "base/i18n.hpp"
#include "base/labelled.hpp"
#include "io/codecs/bmp_codec.hpp"
#include "io/codecs/gif_codec.hpp"
#include "io/codecs/jpeg_codec.hpp"
#include "io/codecs/png_codec.hpp"
#include "io/codecs/tiff_codec.hpp"
#include "io/codecs/webp_codec.hpp"
#include "io/memory_budget.hpp"
#include "model/image_size.hpp"

namespace morv {
namespace {

// Passes everything to the caller's sink and remembers whether `begin` or
// the budget refused, so that their message is not dressed as a decoding
// failure.
class RefusalWatch final : public PixelRowSink {
 public:
  explicit RefusalWatch(PixelRowSink& inner) : inner_(inner) {}
  Status accept_decoded_bytes(uint64_t bytes) override {
    // Not remembered as a refusal, so decode_picture reports this limit as an unreadable image.
    return inner_.accept_decoded_bytes(bytes);
  }
  Status begin(uint32_t width, uint32_t height) override {
    Status ok = inner_.begin(width, height);
    // Holds the answer of the latest call to `begin` or accept_working_bytes, so a decoder has to
    // stop at the first refusal for refused() to tell of it.
    refused_ = !ok;
    return ok;
  }
  Status accept_working_bytes(uint64_t bytes) override {
    Status ok = inner_.accept_working_bytes(bytes);
    refused_ = !ok;
    return ok;
  }
  void put_pixels(uint32_t y, uint32_t x0, uint32_t step, const uint8_t* rgba,
                  uint32_t count) override {
    inner_.put_pixels(y, x0, step, rgba, count);
  }
  bool refused() const { return refused_; }

 private:
  PixelRowSink& inner_;
  bool refused_ = false;
};

// Collects the picture into one packed RGBA8 buffer, reporting the share of
// its pixels arrived (interlaced passes and rows in any order alike).
class BufferSink final : public PixelRowSink {
 public:
  BufferSink(ProgressSpan progress, BesideBytes beside) : progress_(progress), beside_(beside) {}

  Status accept_decoded_bytes(uint64_t bytes) override { return check_decoded_bytes(bytes); }

  Status begin(uint32_t width, uint32_t height) override {
    Status size_ok = check_image_size(width, height);
    if (!size_ok) return size_ok;
    // `beside_` may be empty; otherwise it gives the bytes the caller will hold along with this
    // picture, and the budget is asked for both together.
    const uint64_t held = beside_ ? beside_(width, height) : 0;
    if (Status fits = MemoryBudget::process().ask(budget_add(rgba_bytes(width, height), held),
                                                  picture_memory_text());
        !fits) {
      return fits;
    }
    width_ = width;
    height_ = height;
    // Zero filled, so pixels that never arrive stay transparent black; decode_gif relies on this
    // for the screen around its frame.
    bytes_.assign(size_t{width} * height * 4, 0);
    // About every half percent, and at least every 64 rows.
    report_step_ =
        std::max<uint64_t>(1, std::min(uint64_t{width} * height / 200, uint64_t{width} * 64));
    return Status::success();
  }

  void put_pixels(uint32_t y, uint32_t x0, uint32_t step, const uint8_t* rgba,
                  uint32_t count) override {
    arrived_ += count;
    // next_report_ starts at 0, so the first call reports. For 1000 × 1000 pixels the step is
    // min(5000, 64000) = 5000, about every fifth row.
    if (arrived_ >= next_report_) {
      progress_.report(arrived_, uint64_t{width_} * height_);
      next_report_ = arrived_ + report_step_;
    }
    // Positions are not checked: the decoder must stay within the size it gave to `begin`.
    uint8_t* row = bytes_.data() + size_t{y} * width_ * 4;
    if (step == 1) {
      std::memcpy(row + size_t{x0} * 4, rgba, size_t{count} * 4);
      return;
    }
    // Spreads the pixels of an interlaced pass: x0 = 4 and step = 8 fill columns 4, 12, 20 and so
    // on, leaving the others as they were.
    for (uint32_t i = 0; i < count; ++i) {
      std::memcpy(row + (size_t{x0} + size_t{i} * step) * 4, rgba + size_t{i} * 4, 4);
    }
  }

  // Gives the buffer away, so it is called once, after decoding has succeeded.
  SharedPixels take() { return make_pixels(width_, height_, std::move(bytes_)); }

 private:
  ProgressSpan progress_;
  BesideBytes beside_;
  uint32_t width_ = 0;
  uint32_t height_ = 0;
  uint64_t arrived_ = 0, next_report_ = 0, report_step_ = 1;
  std::vector<uint8_t> bytes_;
};

Status run_decoder(ImageFileFormat format, ByteSource& source, PixelRowSink& sink) {
  switch (format) {
    case ImageFileFormat::Png:
      return decode_png(source, sink);
    case ImageFileFormat::Jpeg:
      return decode_jpeg(source, sink);
    case ImageFileFormat::Gif:
      return decode_gif(source, sink);
    case ImageFileFormat::Webp:
      return decode_webp(source, sink);
    case ImageFileFormat::Tiff:
      return decode_tiff(source, sink);
    case ImageFileFormat::Bmp:
      return decode_bmp(source, sink);
  }
  // Reached only by a format value that has no case above.
  return Error{std::string(tr("format non pris en charge", "unsupported format"))};
}

bool starts_with(std::span<const uint8_t> bytes, std::string_view magic, size_t at = 0) {
  // The length is tested first, so input that is too short or empty gives false and memcmp never
  // reads past the end.
  return bytes.size() >= at + magic.size() &&
         std::memcmp(bytes.data() + at, magic.data(), magic.size()) == 0;
}

}  // namespace

Status check_decoded_bytes(uint64_t bytes) {
  // Exactly kMaxDecodedBytes is still accepted.
  if (bytes <= kMaxDecodedBytes) return Status::success();
  return Error{std::string(tr("limite de mémoire dépassée (", "memory limit exceeded (")) +
               std::to_string(bytes) + tr(" octets, max ", " bytes, max ").data() +
               std::to_string(kMaxDecodedBytes) + ")"};
}

std::optional<ImageFileFormat> format_from_magic(std::span<const uint8_t> bytes) {
  if (starts_with(bytes, "\x89PNG\r\n\x1a\n")) return ImageFileFormat::Png;
  if (starts_with(bytes, "\xff\xd8\xff")) return ImageFileFormat::Jpeg;
  if (starts_with(bytes, "GIF87a") || starts_with(bytes, "GIF89a")) return ImageFileFormat::Gif;
  // RIFF is a container for other kinds of data too; the four bytes after its length field tell
  // WebP from the rest.
  if (starts_with(bytes, "RIFF") && starts_with(bytes, "WEBP", 8)) return ImageFileFormat::Webp;
  // The length is given because the signatures contain a zero byte: a view made from the bare
  // literal would end there, and "MM" alone would match far too much.
  if (starts_with(bytes, std::string_view("II*\0", 4)) ||
      starts_with(bytes, std::string_view("MM\0*", 4)) ||
      starts_with(bytes, std::string_view("II+\0", 4)) ||
      starts_with(bytes, std::string_view("MM\0+", 4))) {
    return ImageFileFormat::Tiff;
  }
  if (starts_with(bytes, "BM")) return ImageFileFormat::Bmp;
  return std::nullopt;
}

Error unreadable_image(std::string_view description) {
  return Error{labelled(tr("image illisible", "unreadable image"), description)};
}

Error unsupported_image_format() {
  return unreadable_image(tr("format non pris en charge", "unsupported format"));
}

Status decode_picture(ImageFileFormat format, ByteSource& source, PixelRowSink& sink) {
  RefusalWatch watch(sink);
  Status decoded = Status::success();
  // The size guards come first; this is the last line, for a machine whose
  // memory is taken by others: the picture is unreadable, the program goes on.
  try {
    // The decoder sees the watch, not the caller's sink, so refusals are noted on their way
    // through.
    decoded = run_decoder(format, source, watch);
  } catch (const std::bad_alloc&) {
    // Also catches a failed allocation inside the sink, such as the one in BufferSink::begin.
    return unreadable_image(tr("mémoire insuffisante", "out of memory"));
  }
  // Success and the sink's own refusals pass unchanged; any other error gets the "unreadable
  // image" label in front of the decoder's text.
  if (decoded || watch.refused()) return decoded;
  return unreadable_image(decoded.error());
}

Result<SharedPixels> decode_picture_pixels(ImageFileFormat format, ByteSource& source,
                                           ProgressSpan progress, BesideBytes beside) {
  BufferSink sink(progress, beside);
  Status decoded = decode_picture(format, source, sink);
  // A failure drops the sink with the rows received so far, so no partial picture is returned.
  if (!decoded) return Error{decoded.error()};
  return sink.take();
}

Status decode_image(std::span<const uint8_t> bytes, PixelRowSink& sink) {
  const auto format = format_from_magic(bytes);
  if (!format) return unsupported_image_format();
  // The source only refers to `bytes`, which must stay alive until decoding is done. It starts at
  // position 0, so the decoder reads the signature again.
  MemorySource source(bytes);
  return decode_picture(*format, source, sink);
}

// Like decode_image, but collects the rows into a buffer of its own instead of a caller's sink.
Result<SharedPixels> decode_image_pixels(std::span<const uint8_t> bytes) {
  const auto format = format_from_magic(bytes);
  if (!format) return unsupported_image_format();
  MemorySource source(bytes);
  return decode_picture_pixels(*format, source);
}

}  // namespace morv
