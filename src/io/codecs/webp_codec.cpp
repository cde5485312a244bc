#include "io/codecs/webp_codec.hpp"

#include <webp/decode.h>
#include <webp/encode.h>

#include <algorithm>
#include <string>

#include "base/i18n.hpp"
#include "io/memory_budget.hpp"

namespace morv {
namespace {

// libwebp reports a code without a text; these are ours.
std::string encoder_text(WebPEncodingError code) {
  switch (code) {
    case VP8_ENC_ERROR_OUT_OF_MEMORY:
    case VP8_ENC_ERROR_BITSTREAM_OUT_OF_MEMORY:
      return std::string(tr("WebP : mémoire insuffisante", "WebP: out of memory"));
    case VP8_ENC_ERROR_BAD_DIMENSION:
      return std::string(tr("WebP : dimensions non prises en charge (max 16383 px de côté)",
                            "WebP: unsupported dimensions (at most 16383 px per side)"));
    case VP8_ENC_ERROR_FILE_TOO_BIG:
      return std::string(tr("WebP : fichier trop grand", "WebP: file too big"));
    default:
      return std::string(tr("WebP : échec de l'encodage (code ", "WebP: encoding failed (code ")) +
             std::to_string(static_cast<int>(code)) + ")";
  }
}

std::string decoder_text(VP8StatusCode code) {
  switch (code) {
    case VP8_STATUS_OUT_OF_MEMORY:
      return std::string(tr("WebP : mémoire insuffisante", "WebP: out of memory"));
    case VP8_STATUS_UNSUPPORTED_FEATURE:
      return std::string(tr("WebP : fonction non prise en charge (animation ?)",
                            "WebP: unsupported feature (animation?)"));
    case VP8_STATUS_NOT_ENOUGH_DATA:
      return std::string(tr("WebP : fichier tronqué", "WebP: truncated file"));
    default:
      return std::string(tr("WebP : données invalides", "WebP: invalid data"));
  }
}

// libwebp's progress in percent to the caller's span; a cancelled work
// ends the encoding there (libwebp then gives up with its "aborted" code).
int report_webp_progress(int percent, const WebPPicture* picture) {
  return static_cast<const ProgressSpan*>(picture->user_data)
                 ->report(static_cast<uint64_t>(percent), 100)
             ? 1
             : 0;
}

// The RIFF header and the first chunk's header hold the size and the flags.
constexpr size_t kHeaderBytes = 64;

}  // namespace

Result<std::vector<uint8_t>> encode_webp_lossless(const RgbaView& image, ProgressSpan progress) {
  WebPConfig config;
  WebPPicture picture;
  if (!WebPConfigInit(&config) || !WebPPictureInit(&picture)) {
    return Error{encoder_text(VP8_ENC_ERROR_INVALID_CONFIGURATION)};
  }
  config.lossless = 1;
  // Keep the colour under alpha 0: the file gives back exactly what it got.
  config.exact = 1;
  picture.use_argb = 1;
  picture.width = static_cast<int>(std::min<uint32_t>(image.width, 1u << 30));
  picture.height = static_cast<int>(std::min<uint32_t>(image.height, 1u << 30));
  WebPMemoryWriter writer;
  WebPMemoryWriterInit(&writer);
  picture.writer = WebPMemoryWrite;
  picture.custom_ptr = &writer;
  if (progress.progress) {
    picture.progress_hook = report_webp_progress;
    picture.user_data = &progress;
  }
  // The import checks the dimensions before allocating; its failure code says why.
  if (!WebPPictureImportRGBA(&picture, image.pixels, static_cast<int>(image.width * 4)) ||
      !WebPEncode(&config, &picture)) {
    const WebPEncodingError code = picture.error_code;
    WebPPictureFree(&picture);
    WebPMemoryWriterClear(&writer);
    return Error{encoder_text(code)};
  }
  std::vector<uint8_t> bytes(writer.mem, writer.mem + writer.size);
  WebPPictureFree(&picture);
  WebPMemoryWriterClear(&writer);
  return bytes;
}

Status decode_webp(ByteSource& source, PixelRowSink& sink) {
  uint8_t header[kHeaderBytes];
  const size_t got = source.read(header, sizeof header);
  if (!source.read_error().empty()) return Error{source.read_error()};
  WebPBitstreamFeatures features;
  const VP8StatusCode status = WebPGetFeatures(header, got, &features);
  if (status != VP8_STATUS_OK) return Error{decoder_text(status)};
  if (features.has_animation) return Error{decoder_text(VP8_STATUS_UNSUPPORTED_FEATURE)};
  const auto width = static_cast<uint32_t>(features.width);
  const auto height = static_cast<uint32_t>(features.height);
  if (Status ok = sink.accept_decoded_bytes(
          packed_picture_bytes(width, height, features.has_alpha ? 4 : 3, 8));
      !ok) {
    return ok;
  }
  // The file itself is held whole while it is decoded.
  if (Status ok = sink.accept_decoded_bytes(source.size()); !ok) return ok;
  // Beside the sink's picture: the file, our own copy of the picture and,
  // for a lossless file or lossy alpha, the library's own pixels, as many.
  const uint64_t picture = rgba_bytes(width, height);
  const uint64_t library = features.format == 1 && !features.has_alpha ? 0 : picture;
  if (Status fits = sink.accept_working_bytes(
          budget_add(budget_add(budget_mul(picture, 2), library), source.size()));
      !fits) {
    return fits;
  }
  if (Status ok = sink.begin(width, height); !ok) return ok;

  if (!source.seek(0)) return Error{decoder_text(VP8_STATUS_NOT_ENOUGH_DATA)};
  auto file = read_all(source);
  if (!file) return Error{file.error()};
  std::vector<uint8_t> rgba(size_t{width} * height * 4);
  const size_t stride = size_t{width} * 4;
  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config)) return Error{decoder_text(VP8_STATUS_INVALID_PARAM)};
  config.output.colorspace = MODE_RGBA;
  config.output.is_external_memory = 1;
  config.output.u.RGBA.rgba = rgba.data();
  config.output.u.RGBA.stride = static_cast<int>(stride);
  config.output.u.RGBA.size = rgba.size();
  const std::vector<uint8_t>& bytes = *file;
  const VP8StatusCode decoded = WebPDecode(bytes.data(), bytes.size(), &config);
  WebPFreeDecBuffer(&config.output);
  if (decoded != VP8_STATUS_OK) return Error{decoder_text(decoded)};
  // The header seen first must describe the picture decoded.
  if (config.input.width != features.width || config.input.height != features.height) {
    return Error{decoder_text(VP8_STATUS_BITSTREAM_ERROR)};
  }
  for (uint32_t y = 0; y < height; ++y) sink.put_pixels(y, 0, 1, rgba.data() + y * stride, width);
  return Status::success();
}

}  // namespace morv
