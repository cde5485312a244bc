// Sections: writing · reading.
#include "io/codecs/gif_codec.hpp"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "base/i18n.hpp"
#include "io/codecs/gif_bytes.hpp"
#include "io/colour_quantise.hpp"

namespace morv {
namespace {

using gif_detail::gif_error;
using gif_detail::write_to_vector;

// ---------------------------------------------------------------------------
// Writing

// Closes the file and the colour map on every path.
class GifWriter {
 public:
  // Takes over `map` even when opening fails. `out` must outlive the writer, because closing the
  // file in the destructor may still write to it.
  GifWriter(std::vector<uint8_t>& out, ColorMapObject* map) : map_(map) {
    gif_ = EGifOpen(&out, write_to_vector, &open_error_);
  }
  ~GifWriter() {
    // Reached with an open file only when encode_gif leaves early; the error is dropped because a
    // failure is already being returned.
    if (gif_) EGifCloseFile(gif_, nullptr);
    GifFreeMapObject(map_);
  }
  GifWriter(const GifWriter&) = delete;
  GifWriter& operator=(const GifWriter&) = delete;

  GifFileType* gif() const { return gif_; }
  // When opening fails there is no GifFileType to hold the code, so it is kept in open_error_.
  // failure() reads it from the file instead and needs gif_ to be set.
  Error open_failure() const { return gif_error(open_error_); }
  Error failure() const { return gif_error(gif_->Error); }
  // Writes the trailer; giflib frees the file either way.
  Status close() {
    int error = 0;
    GifFileType* gif = gif_;
    // Cleared before the call so that the destructor does not close the file a second time, even
    // if this close fails.
    gif_ = nullptr;
    // The code comes back through `error`, since the file that would have held it is freed by the
    // call.
    if (EGifCloseFile(gif, &error) == GIF_ERROR) return gif_error(error);
    return Status::success();
  }

 private:
  GifFileType* gif_ = nullptr;
  ColorMapObject* map_;
  int open_error_ = 0;
};

}  // namespace

// Reduces the colours first, then writes in the order the format demands: screen description with
// the global table, the optional extension, image description, rows, trailer.
Result<std::vector<uint8_t>> encode_gif(const RgbaView& image, GifWriteOptions options) {
  if (image.width == 0 || image.height == 0 || !image.pixels) {
    return Error{std::string(tr("image vide", "empty image"))};
  }
  // GIF stores its sizes in 16-bit fields.
  if (image.width > 65535 || image.height > 65535) {
    return Error{std::string(tr("image trop grande pour GIF (max 65535 px de côté)",
                                "image too large for GIF (at most 65535 px per side)"))};
  }
  const QuantisedImage q = quantise_colours(
      image, 256,
      options.transparent_index ? QuantiseAlpha::TransparentIndex : QuantiseAlpha::Ignore);
  // giflib wants a power-of-two table of at least two entries; the padding
  // entries are black and unused.
  int bits = 1;
  while ((size_t{1} << bits) < q.palette.size()) ++bits;
  ColorMapObject* map = GifMakeMapObject(1 << bits, nullptr);
  if (!map) return gif_error(E_GIF_ERR_NOT_ENOUGH_MEM);
  for (int i = 0; i < (1 << bits); ++i) {
    const auto c = static_cast<size_t>(i) < q.palette.size() ? q.palette[static_cast<size_t>(i)]
                                                             : std::array<uint8_t, 3>{0, 0, 0};
    map->Colors[i] = {c[0], c[1], c[2]};
  }

  std::vector<uint8_t> out;
  // From here on the writer frees `map`, on every return. Being declared after `out`, it is also
  // destroyed before it.
  GifWriter writer(out, map);
  GifFileType* gif = writer.gif();
  if (!gif) return writer.open_failure();
  const bool with_gce = q.transparent_index >= 0;
  // Must come before the screen description, which writes the version stamp: the Graphic Control
  // Extension belongs to GIF89a.
  EGifSetGifVersion(gif, with_gce);
  if (EGifPutScreenDesc(gif, static_cast<int>(image.width), static_cast<int>(image.height), bits, 0,
                        map) == GIF_ERROR) {
    return writer.failure();
  }
  if (with_gce) {
    // Zeroed, so the delay is 0 and no user input is awaited; only the transparent index matters
    // here.
    GraphicsControlBlock gcb{};
    gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
    gcb.TransparentColor = q.transparent_index;
    GifByteType ext[4];
    const size_t len = EGifGCBToExtension(&gcb, ext);
    if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(len), ext) == GIF_ERROR) {
      return writer.failure();
    }
  }
  // No local table is given, so the indices refer to the global one. The rows are not interlaced
  // and can go out from top to bottom.
  if (EGifPutImageDesc(gif, 0, 0, static_cast<int>(image.width), static_cast<int>(image.height),
                       false, nullptr) == GIF_ERROR) {
    return writer.failure();
  }
  for (uint32_t y = 0; y < image.height; ++y) {
    // EGifPutLine takes a pointer to non-const pixels, hence the cast.
    auto* row = const_cast<GifPixelType*>(q.indices.data() + size_t{y} * image.width);
    if (EGifPutLine(gif, row, static_cast<int>(image.width)) == GIF_ERROR) return writer.failure();
  }
  // Closed by hand before returning: the trailer is written here, and the destructor would lose
  // its failure. It also means that nothing touches `out` after this.
  if (Status closed = writer.close(); !closed) return Error{closed.error()};
  return out;
}

// ---------------------------------------------------------------------------
// Reading

namespace {

// giflib's input function. A count shorter than asked, whether from the end of the data or a read
// error, is passed on as it is, and giflib treats it as a failed read.
int read_from_source(GifFileType* gif, GifByteType* out, int length) {
  auto* source = static_cast<ByteSource*>(gif->UserData);
  return static_cast<int>(source->read(out, static_cast<size_t>(std::max(length, 0))));
}

class GifReader {
 public:
  // Keeps only the address of the source as giflib's user data, so the source must outlive the
  // reader.
  explicit GifReader(ByteSource& source) {
    gif_ = DGifOpen(&source, read_from_source, &open_error_);
  }
  ~GifReader() {
    if (gif_) DGifCloseFile(gif_, nullptr);
  }
  GifReader(const GifReader&) = delete;
  GifReader& operator=(const GifReader&) = delete;

  GifFileType* gif() const { return gif_; }
  Error open_failure() const { return gif_error(open_error_); }
  Error failure() const { return gif_error(gif_->Error); }

 private:
  GifFileType* gif_ = nullptr;
  int open_error_ = 0;
};

// Reads extension blocks up to the first image descriptor, keeping the
// transparent index of the last Graphic Control Extension.
Status find_first_image(GifReader& reader, int& transparent) {
  GifFileType* gif = reader.gif();
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) return reader.failure();
    if (type == IMAGE_DESC_RECORD_TYPE) {
      // Fills gif->Image and leaves giflib at the start of the pixel data, which is what
      // decode_gif goes on with.
      if (DGifGetImageDesc(gif) == GIF_ERROR) return reader.failure();
      return Status::success();
    }
    if (type == TERMINATE_RECORD_TYPE) {
      return Error{std::string(tr("GIF sans image", "GIF without an image"))};
    }
    if (type != EXTENSION_RECORD_TYPE) return gif_error(D_GIF_ERR_WRONG_RECORD);
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return reader.failure();
    // block[0] is the length of the data after it, and a Graphic Control Extension holds exactly 4
    // bytes.
    if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] == 4) {
      GraphicsControlBlock gcb{};
      if (DGifExtensionToGCB(block[0], block + 1, &gcb) == GIF_OK) {
        // A later extension replaces an earlier one; if it declares no transparency, giflib gives
        // NO_TRANSPARENT_COLOR and the earlier index is forgotten.
        transparent = gcb.TransparentColor;
      }
    }
    // The remaining sub-blocks must be read up to the null block, or the next record type would be
    // taken from inside this extension.
    while (block) {
      if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return reader.failure();
    }
  }
}

}  // namespace

Status decode_gif(ByteSource& source, PixelRowSink& sink) {
  GifReader reader(source);
  GifFileType* gif = reader.gif();
  if (!gif) return reader.open_failure();
  // A negative value, so without an extension no pixel index can equal it.
  int transparent = NO_TRANSPARENT_COLOR;
  if (Status found = find_first_image(reader, transparent); !found) return found;

  const GifImageDesc& frame = gif->Image;
  if (frame.Left < 0 || frame.Top < 0 || frame.Width <= 0 || frame.Height <= 0) {
    return gif_error(D_GIF_ERR_WRONG_RECORD);
  }
  // The frame's own table wins over the global one.
  const ColorMapObject* map = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
  if (!map) return gif_error(D_GIF_ERR_NO_COLOR_MAP);
  const auto frame_w = static_cast<uint32_t>(frame.Width);
  const auto frame_h = static_cast<uint32_t>(frame.Height);
  const auto left = static_cast<uint32_t>(frame.Left);
  const auto top = static_cast<uint32_t>(frame.Top);
  // A screen 100 wide with a frame 20 wide at left 90 becomes 110 wide. The sums cannot overflow,
  // since the file stores these values in 16 bits.
  const uint32_t width = std::max(static_cast<uint32_t>(std::max(gif->SWidth, 0)), left + frame_w);
  const uint32_t height = std::max(static_cast<uint32_t>(std::max(gif->SHeight, 0)), top + frame_h);
  // giflib holds one index per pixel.
  if (Status ok = sink.accept_decoded_bytes(packed_picture_bytes(width, height, 1, 8)); !ok) {
    return ok;
  }
  if (Status ok = sink.begin(width, height); !ok) return ok;

  std::vector<uint8_t> indices(frame_w);
  // Only the frame is handed on: the logical screen around it is
  // transparent, and a 150-byte file may claim a screen of 200 million
  // pixels.
  std::vector<uint8_t> rgba(size_t{frame_w} * 4, 0);
  // Interlaced frames come in four passes: every 8th row from 0, every 8th
  // from 4, every 4th from 2, every 2nd from 1.
  static constexpr uint32_t kStart[4] = {0, 4, 2, 1};
  static constexpr uint32_t kStep[4] = {8, 8, 4, 2};
  const int passes = frame.Interlace ? 4 : 1;
  // For a frame 10 rows high the passes give rows 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9. A
  // pass whose start lies past the frame reads nothing.
  for (int pass = 0; pass < passes; ++pass) {
    const uint32_t start = frame.Interlace ? kStart[pass] : 0;
    const uint32_t step = frame.Interlace ? kStep[pass] : 1;
    for (uint32_t row = start; row < frame_h; row += step) {
      if (DGifGetLine(gif, indices.data(), frame.Width) == GIF_ERROR) return reader.failure();
      // The buffer is reused for each row and transparent pixels are skipped below, so without
      // this they would keep the colours of the row read before.
      std::fill(rgba.begin(), rgba.end(), uint8_t{0});
      for (uint32_t x = 0; x < frame_w; ++x) {
        const int index = indices[x];
        uint8_t* px = rgba.data() + size_t{x} * 4;
        if (index == transparent) continue;
        if (index < map->ColorCount) {
          px[0] = map->Colors[index].Red;
          px[1] = map->Colors[index].Green;
          px[2] = map->Colors[index].Blue;
        }
        // An index past the table reads as opaque black.
        px[3] = 255;
      }
      // Rows are handed on in file order, each placed by its position on the screen, so the sink
      // must take them in any order.
      sink.put_pixels(top + row, left, 1, rgba.data(), frame_w);
    }
  }
  // Stops after the first frame; whatever follows it in the file is not read.
  return Status::success();
}

}  // namespace morv
