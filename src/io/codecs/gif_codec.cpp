#include "io/codecs/gif_codec.hpp"

#include <gif_lib.h>

#include "io/colour_quantise.hpp"

namespace morv {
namespace {

int write_to_string(GifFileType* gif, const GifByteType* data, int length) {
  static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
  return length;
}

Error gif_error(int code) {
  const char* text = GifErrorString(code);
  return Error{text ? text : "GIF encoding failed"};
}

}  // namespace

Result<std::string> encode_gif(const RgbaView& image) {
  if (image.width == 0 || image.height == 0 || !image.pixels) return Error{"empty image"};
  if (image.width > 65535 || image.height > 65535) return Error{"image too large for GIF"};
  const QuantisedImage q = quantise_colours(image, 256);

  int bits = 1;
  while ((1 << bits) < static_cast<int>(q.palette.size())) ++bits;
  ColorMapObject* map = GifMakeMapObject(1 << bits, nullptr);
  if (!map) return Error{"out of memory"};
  for (int i = 0; i < (1 << bits); ++i) {
    const auto& c = i < static_cast<int>(q.palette.size()) ? q.palette[i] : q.palette[0];
    map->Colors[i] = {c[0], c[1], c[2]};
  }

  std::string out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, write_to_string, &error);
  if (!gif) {
    GifFreeMapObject(map);
    return gif_error(error);
  }
  EGifSetGifVersion(gif, true);
  auto fail = [&]() -> Error {
    const int code = gif->Error;
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return gif_error(code);
  };
  if (EGifPutScreenDesc(gif, static_cast<int>(image.width), static_cast<int>(image.height), bits, 0,
                        map) == GIF_ERROR) {
    return fail();
  }
  if (q.transparent_index >= 0) {
    GraphicsControlBlock gcb{};
    gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
    gcb.TransparentColor = q.transparent_index;
    GifByteType ext[4];
    const size_t len = EGifGCBToExtension(&gcb, ext);
    if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(len), ext) == GIF_ERROR) {
      return fail();
    }
  }
  if (EGifPutImageDesc(gif, 0, 0, static_cast<int>(image.width), static_cast<int>(image.height),
                       false, nullptr) == GIF_ERROR) {
    return fail();
  }
  for (uint32_t y = 0; y < image.height; ++y) {
    auto* row = const_cast<GifPixelType*>(q.indices.data() + size_t{y} * image.width);
    if (EGifPutLine(gif, row, static_cast<int>(image.width)) == GIF_ERROR) return fail();
  }
  if (EGifCloseFile(gif, &error) == GIF_ERROR) {
    GifFreeMapObject(map);
    return gif_error(error);
  }
  GifFreeMapObject(map);
  return out;
}

}  // namespace morv
