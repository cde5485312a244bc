/*
 * Turns a flattened RGBA picture into file bytes and supplies the names, extensions and errors an
 * export uses. encode_image first checks the buffer against the picture's size, then cuts it to
 * length, clamps the quality and hands it to one codec. Codec results pass through from_codec,
 * which turns a codec's failure text into an ExportError that is not marked cancelled. The PDF
 * case goes through the JPEG codec first and wraps its bytes in a page.
 */
#include "io/picture_encode.hpp"

#include "base/i18n.hpp"
#include "io/codecs/gif_codec.hpp"
#include "io/codecs/jpeg_codec.hpp"
#include "io/codecs/png_codec.hpp"
#include "io/codecs/webp_codec.hpp"
#include "io/pdf_picture.hpp"

namespace morv {
namespace {

ExportResult<std::vector<uint8_t>> from_codec(Result<std::vector<uint8_t>> encoded) {
  if (!encoded) return ExportError{encoded.error()};
  return std::move(encoded).value();
}

}  // namespace

std::string_view export_format_display_name(ExportFormat format) {
  switch (format) {
    case ExportFormat::Png:
      return "PNG";
    case ExportFormat::Jpg:
      return "JPEG";
    case ExportFormat::Webp:
      return "WebP";
    case ExportFormat::Gif:
      return "GIF";
    case ExportFormat::Pdf:
      return "PDF";
  }
  return "PNG";
}

std::string_view export_format_extension(ExportFormat format) {
  switch (format) {
    case ExportFormat::Png:
      return "png";
    case ExportFormat::Jpg:
      return "jpg";
    case ExportFormat::Webp:
      return "webp";
    case ExportFormat::Gif:
      return "gif";
    case ExportFormat::Pdf:
      return "pdf";
  }
  return "png";
}

ExportError invalid_buffer_error() { return ExportError{"buffer invalide"}; }

ExportError empty_export_area_error() {
  return ExportError{std::string(tr("zone d'export vide", "empty export area"))};
}

ExportError export_cancelled_error() {
  return ExportError{std::string(tr("annulé", "cancelled")), true};
}

ExportResult<std::vector<uint8_t>> encode_image(uint32_t width, uint32_t height,
                                                std::span<const uint8_t> rgba, ExportFormat format,
                                                uint8_t quality, ProgressSpan progress) {
  uint64_t required = 0;
  // A wrapped product could pass the size test below: 2^31 × 2^31 is 2^62, and times 4 it wraps to
  // 0, which no buffer is shorter than.
  const bool overflow = __builtin_mul_overflow(uint64_t{width}, uint64_t{height}, &required) ||
                        __builtin_mul_overflow(required, uint64_t{4}, &required);
  const bool empty_picture = rgba.empty() && (width == 0 || height == 0);
  if (!empty_picture && (overflow || rgba.size() < required)) return invalid_buffer_error();
  const std::span<const uint8_t> pixels = rgba.first(static_cast<size_t>(required));
  // The view carries a pointer and the two sides but no length, so the check above is what vouches
  // for the rows its codecs read.
  const RgbaView view{pixels.empty() ? nullptr : pixels.data(), width, height};
  const int jpeg_quality = quality < 1 ? 1 : (quality > 100 ? 100 : quality);

  switch (format) {
    case ExportFormat::Png:
      return from_codec(encode_png_rgba(width, height, pixels, progress));
    case ExportFormat::Jpg:
      return from_codec(encode_jpeg(view, jpeg_quality, progress));
    case ExportFormat::Webp:
      return from_codec(encode_webp_lossless(view, progress));
    case ExportFormat::Gif:
      return from_codec(encode_gif(view));
    case ExportFormat::Pdf: {
      auto jpeg = encode_jpeg(view, jpeg_quality, progress);
      // Stops here so that no PDF is built around a missing JPEG.
      if (!jpeg) return ExportError{jpeg.error()};
      return build_picture_pdf(width, height, *jpeg);
    }
  }
  return invalid_buffer_error();
}

}  // namespace morv
