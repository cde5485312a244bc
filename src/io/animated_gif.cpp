/*
 * Turns equal-sized RGBA pictures into the bytes of one looping GIF through giflib.
 * encode_animated_gif checks the pictures, quantises each one and hands both lists to
 * write_animated_gif, which can also be called directly and so checks again. A frame quantised to
 * nothing repeats the picture before it, and the writer carries the last palette and indices
 * forward. The output is complete only once close has succeeded.
 */
#include "io/animated_gif.hpp"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "base/i18n.hpp"
#include "io/codecs/gif_bytes.hpp"

namespace morv {
namespace {

using gif_detail::gif_error;
using gif_detail::write_to_vector;

// Closes the file on every path; close() writes the trailer.
class AnimatedGifFile {
 public:
  // giflib keeps the address of out for its write callback, so the vector must outlive this
  // object.
  explicit AnimatedGifFile(std::vector<uint8_t>& out) {
    gif_ = EGifOpen(&out, write_to_vector, &open_error_);
  }
  ~AnimatedGifFile() {
    if (gif_) EGifCloseFile(gif_, nullptr);
  }
  AnimatedGifFile(const AnimatedGifFile&) = delete;
  AnimatedGifFile& operator=(const AnimatedGifFile&) = delete;

  GifFileType* gif() const { return gif_; }
  Error open_failure() const { return gif_error(open_error_); }
  // Reads the open handle, so it is valid only after a successful open and before close;
  // open_failure covers the other case.
  Error failure() const { return gif_error(gif_->Error); }
  // gif_ is cleared before the call, so the destructor does not close the file again whatever the
  // result. The error comes back through a local because the handle is no longer usable by then.
  Status close() {
    int error = 0;
    GifFileType* gif = gif_;
    gif_ = nullptr;
    if (EGifCloseFile(gif, &error) == GIF_ERROR) return gif_error(error);
    return Status::success();
  }

 private:
  GifFileType* gif_ = nullptr;
  int open_error_ = 0;
};

struct ColourMapDeleter {
  void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};
using ColourMap = std::unique_ptr<ColorMapObject, ColourMapDeleter>;

// giflib wants a power-of-two table of at least two entries; the padding
// entries are black and unused.
ColourMap local_table(const QuantisedImage& q) {
  // Finds the smallest sufficient power of two: 1 colour gives 1 bit and 2 entries, 5 colours give
  // 3 bits and 8 entries, 256 give 8 bits.
  int bits = 1;
  while ((size_t{1} << bits) < q.palette.size()) ++bits;
  ColourMap map(GifMakeMapObject(1 << bits, nullptr));
  if (!map) return map;
  for (size_t i = 0; i < (size_t{1} << bits); ++i) {
    const auto c = i < q.palette.size() ? q.palette[i] : std::array<uint8_t, 3>{0, 0, 0};
    map->Colors[i] = {c[0], c[1], c[2]};
  }
  return map;
}

bool put_loop_extension(GifFileType* gif) {
  static const GifByteType kApplication[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
  // Sub-block id 1, then the loop count in two bytes, where 0 means without end.
  static const GifByteType kLoopForever[] = {1, 0, 0};
  return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) != GIF_ERROR &&
         EGifPutExtensionBlock(gif, sizeof kApplication, kApplication) != GIF_ERROR &&
         EGifPutExtensionBlock(gif, sizeof kLoopForever, kLoopForever) != GIF_ERROR &&
         EGifPutExtensionTrailer(gif) != GIF_ERROR;
}

bool put_frame(GifFileType* gif, const RgbaView& image, uint32_t delay_ms,
               const QuantisedImage& q) {
  GraphicsControlBlock gcb{};
  gcb.DisposalMode = DISPOSE_BACKGROUND;
  gcb.UserInputFlag = false;
  gcb.TransparentColor = NO_TRANSPARENT_COLOR;
  // GIF counts delays in hundredths of a second in a 16-bit field: 45 ms becomes 4, and anything
  // under 10 ms becomes 0.
  gcb.DelayTime = static_cast<int>(std::min<uint32_t>(delay_ms / 10, 65535));
  GifByteType ext[4];
  const size_t len = EGifGCBToExtension(&gcb, ext);
  // The control extension applies to the image after it, so it has to precede the image
  // descriptor.
  if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(len), ext) == GIF_ERROR) {
    return false;
  }
  const ColourMap map = local_table(q);
  if (!map) {
    // The failed allocation is reported only by the null map, so the code is set by hand for
    // failure() to read.
    gif->Error = E_GIF_ERR_NOT_ENOUGH_MEM;
    return false;
  }
  if (EGifPutImageDesc(gif, 0, 0, static_cast<int>(image.width), static_cast<int>(image.height),
                       false, map.get()) == GIF_ERROR) {
    return false;
  }
  for (uint32_t y = 0; y < image.height; ++y) {
    // EGifPutLine takes a non-const pointer, hence the cast. Indices are packed without gaps: at
    // width 10, row 3 starts at index 30.
    auto* row = const_cast<GifPixelType*>(q.indices.data() + size_t{y} * image.width);
    if (EGifPutLine(gif, row, static_cast<int>(image.width)) == GIF_ERROR) return false;
  }
  return true;
}

// Compares alpha too, so pictures that differ only in alpha count as different although the
// quantiser ignores it. Rows must be packed without padding.
bool same_pixels(const RgbaView& a, const RgbaView& b) {
  return a.width == b.width && a.height == b.height &&
         std::memcmp(a.pixels, b.pixels, size_t{a.width} * a.height * 4) == 0;
}

// At least one picture, all of the first one's size, 1 to 65,535 per side.
Status check_gif_pictures(std::span<const AnimationPicture> pictures) {
  if (pictures.empty()) return Error{std::string(tr("aucune image", "no picture"))};
  const uint32_t width = pictures[0].image.width, height = pictures[0].image.height;
  if (width == 0 || height == 0) return Error{std::string(tr("image vide", "empty image"))};
  if (width > 65535 || height > 65535) {
    return Error{std::string(tr("image trop grande pour GIF (max 65535 px de côté)",
                                "image too large for GIF (at most 65535 px per side)"))};
  }
  for (const AnimationPicture& p : pictures) {
    if (p.image.width != width || p.image.height != height || !p.image.pixels) {
      return Error{std::string(tr("les images n'ont pas toutes la même taille",
                                  "the pictures do not all have the same size"))};
    }
  }
  return Status::success();
}

}  // namespace

QuantisedGifFrame quantise_gif_frame(std::span<const AnimationPicture> pictures, size_t index) {
  const RgbaView& image = pictures[index].image;
  // Picture 0 is never skipped, which gives the writer its first palette. Pictures A, A, B, A
  // yield a palette, none, a palette and a palette, since only the direct neighbour is compared.
  if (index > 0 && same_pixels(pictures[index - 1].image, image)) return std::nullopt;
  return quantise_colours(image, 256, QuantiseAlpha::Ignore);
}

Result<std::vector<uint8_t>> write_animated_gif(std::span<const AnimationPicture> pictures,
                                                std::span<const QuantisedGifFrame> quantised) {
  if (Status fit = check_gif_pictures(pictures); !fit) return Error{fit.error()};
  // With an entry for picture 0, last is set in the first round of the loop and cannot be null
  // when a later entry is empty.
  if (quantised.size() != pictures.size() || !quantised[0]) {
    return Error{std::string(tr("palettes manquantes", "missing palettes"))};
  }
  const uint32_t width = pictures[0].image.width, height = pictures[0].image.height;
  std::vector<uint8_t> out;
  AnimatedGifFile file(out);
  GifFileType* gif = file.gif();
  if (!gif) return file.open_failure();
  // Has to come before EGifPutScreenDesc, which writes the header holding the version.
  EGifSetGifVersion(gif, true);
  if (EGifPutScreenDesc(gif, static_cast<int>(width), static_cast<int>(height), 8, 0, nullptr) ==
          GIF_ERROR ||
      !put_loop_extension(gif)) {
    return file.failure();
  }
  const QuantisedImage* last = nullptr;
  for (size_t i = 0; i < pictures.size(); ++i) {
    if (quantised[i]) last = &*quantised[i];
    if (!put_frame(gif, pictures[i].image, pictures[i].delay_ms, *last)) return file.failure();
  }
  // Closing before the return gets the trailer into out, and leaves the destructor nothing to
  // write once out has been moved into the result.
  if (Status closed = file.close(); !closed) return Error{closed.error()};
  return out;
}

Result<std::vector<uint8_t>> encode_animated_gif(std::span<const AnimationPicture> pictures) {
  // Checked before quantising, which already reads the pixels.
  if (Status fit = check_gif_pictures(pictures); !fit) return Error{fit.error()};
  std::vector<QuantisedGifFrame> quantised(pictures.size());
  // Each frame on its own: the loop may run on worker threads unchanged.
  for (size_t i = 0; i < pictures.size(); ++i) quantised[i] = quantise_gif_frame(pictures, i);
  return write_animated_gif(pictures, quantised);
}

}  // namespace morv
