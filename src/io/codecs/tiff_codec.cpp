// libtiff's process-wide handlers print to stderr; every file here is opened
// with its own handlers (TIFFOpenOptions), which keep the text of the first
// error for the caller, and the process-wide ones are silenced for the few
// messages the library still sends there.
#include "io/codecs/tiff_codec.hpp"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "base/i18n.hpp"
#include "io/memory_budget.hpp"

namespace morv {
namespace {

// What libtiff's client procedures work on: memory being written, or a
// source being read.
struct TiffFile {
  std::vector<uint8_t>* out = nullptr;
  ByteSource* source = nullptr;
  uint64_t pos = 0;  // write position
  std::string error;
};

tsize_t file_read(thandle_t h, tdata_t data, tsize_t size) {
  auto* f = static_cast<TiffFile*>(h);
  if (!f->source || size <= 0) return 0;
  return static_cast<tsize_t>(
      f->source->read(static_cast<uint8_t*>(data), static_cast<size_t>(size)));
}

tsize_t file_write(thandle_t h, tdata_t data, tsize_t size) {
  auto* f = static_cast<TiffFile*>(h);
  if (!f->out || size < 0) return 0;
  const size_t end = static_cast<size_t>(f->pos) + static_cast<size_t>(size);
  if (end > f->out->size()) f->out->resize(end);
  std::memcpy(f->out->data() + f->pos, data, static_cast<size_t>(size));
  f->pos = end;
  return size;
}

uint64_t file_size(const TiffFile& f) { return f.source ? f.source->size() : f.out->size(); }

toff_t file_seek(thandle_t h, toff_t off, int whence) {
  auto* f = static_cast<TiffFile*>(h);
  const uint64_t here = f->source ? f->source->position() : f->pos;
  const uint64_t base = whence == SEEK_CUR ? here : whence == SEEK_END ? file_size(*f) : 0;
  const uint64_t target = base + off;
  if (f->source) {
    if (!f->source->seek(target)) return static_cast<toff_t>(-1);
  } else {
    f->pos = target;
  }
  return target;
}

int file_close(thandle_t) { return 0; }
toff_t file_size_proc(thandle_t h) { return file_size(*static_cast<TiffFile*>(h)); }
int file_map(thandle_t, tdata_t*, toff_t*) { return 0; }
void file_unmap(thandle_t, tdata_t, toff_t) {}

int on_error(TIFF*, void* user, const char*, const char* fmt, va_list args) {
  auto* f = static_cast<TiffFile*>(user);
  if (f->error.empty()) {
    char text[512];
    std::vsnprintf(text, sizeof text, fmt, args);
    f->error = text;
  }
  return 1;
}

int on_warning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

void silence_global_handlers() {
  static std::once_flag once;
  std::call_once(once, [] {
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
  });
}

// The biggest single allocation libtiff may make for one file.
constexpr tmsize_t kMaxTiffAllocation = tmsize_t{512} << 20;

TIFF* open_tiff(TiffFile& file, const char* mode) {
  silence_global_handlers();
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (!options) return nullptr;
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxTiffAllocation);
  TIFFOpenOptionsSetErrorHandlerExtR(options, on_error, &file);
  TIFFOpenOptionsSetWarningHandlerExtR(options, on_warning, &file);
  TIFF* tif = TIFFClientOpenExt("image", mode, &file, file_read, file_write, file_seek, file_close,
                                file_size_proc, file_map, file_unmap, options);
  TIFFOpenOptionsFree(options);
  return tif;
}

Error tiff_error(const TiffFile& file, std::string_view fallback) {
  return Error{file.error.empty() ? std::string(fallback) : file.error};
}

std::string_view unreadable() { return tr("TIFF illisible", "unreadable TIFF"); }

class TiffHandle {
 public:
  explicit TiffHandle(TIFF* tif) : tif_(tif) {}
  ~TiffHandle() {
    if (tif_) TIFFClose(tif_);
  }
  TiffHandle(const TiffHandle&) = delete;
  TiffHandle& operator=(const TiffHandle&) = delete;
  TIFF* get() const { return tif_; }
  // Closing writes the directory; its errors go to the file's handler.
  void close() {
    TIFFClose(tif_);
    tif_ = nullptr;
  }

 private:
  TIFF* tif_;
};

uint8_t unpremultiply(uint8_t c, uint8_t a) {
  if (a == 0 || a == 255) return c;
  return static_cast<uint8_t>(std::min<unsigned>(255, (unsigned{c} * 255 + a / 2) / a));
}

// The RGBA reader's state, released on every path.
class RgbaImageHandle {
 public:
  explicit RgbaImageHandle(TIFFRGBAImage* img) : img_(img) {}
  ~RgbaImageHandle() { TIFFRGBAImageEnd(img_); }
  RgbaImageHandle(const RgbaImageHandle&) = delete;
  RgbaImageHandle& operator=(const RgbaImageHandle&) = delete;

 private:
  TIFFRGBAImage* img_;
};

// Orientations whose first stored row is the picture's bottom row, which the
// RGBA reader flips to our top-left order.
bool stored_bottom_up(TIFF* tif) {
  uint16_t orientation = ORIENTATION_TOPLEFT;
  TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation);
  return orientation == ORIENTATION_BOTLEFT || orientation == ORIENTATION_BOTRIGHT ||
         orientation == ORIENTATION_LEFTBOT || orientation == ORIENTATION_RIGHTBOT;
}

// The most memory one band of converted rows may take.
constexpr uint64_t kMaxBandBytes = uint64_t{64} << 20;

// Rows per band: a whole strip or row of tiles, so that each is decoded
// once; a band over kMaxBandBytes is cut into slices of a multiple of 16 rows
// (whole chroma blocks), at the cost of decoding its strip's start again.
uint32_t tiff_band_rows(TIFF* tif, uint32_t width, uint32_t height) {
  uint32_t rows = height;
  if (TIFFIsTiled(tif)) {
    uint32_t tile_rows = 0;
    if (TIFFGetField(tif, TIFFTAG_TILELENGTH, &tile_rows) && tile_rows > 0) rows = tile_rows;
  } else {
    uint32_t strip_rows = 0;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &strip_rows);
    if (strip_rows > 0) rows = strip_rows;
  }
  rows = std::min(rows, height);
  const uint64_t row_bytes = uint64_t{width} * 4;
  if (uint64_t{rows} * row_bytes > kMaxBandBytes) {
    rows = static_cast<uint32_t>(std::max<uint64_t>(16, kMaxBandBytes / row_bytes / 16 * 16));
    rows = std::min(rows, height);
  }
  return std::max<uint32_t>(rows, 1);
}

// What reading holds beside the picture: our band and row, the library's
// decoded strip or tile (one per plane when planes are stored apart) and
// its compressed bytes, read whole and never more than the file.
uint64_t tiff_working_bytes(TIFF* tif, uint32_t width, uint32_t band_rows, uint64_t file_bytes) {
  uint64_t piece = TIFFIsTiled(tif) ? TIFFTileSize64(tif) : TIFFStripSize64(tif);
  uint16_t planar = PLANARCONFIG_CONTIG, samples = 1;
  TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
  if (planar == PLANARCONFIG_SEPARATE) piece = budget_mul(piece, samples);
  const uint64_t ours = budget_add(rgba_bytes(width, band_rows), rgba_bytes(width, 1));
  return budget_add(ours, budget_add(piece, std::min(piece, file_bytes)));
}

}  // namespace

Result<std::vector<uint8_t>> encode_tiff(const RgbaView& image, ProgressSpan progress) {
  if (image.width == 0 || image.height == 0 || !image.pixels) {
    return Error{std::string(tr("image vide", "empty image"))};
  }
  std::vector<uint8_t> out;
  TiffFile file;
  file.out = &out;
  TiffHandle tif(open_tiff(file, "w"));
  if (!tif.get()) return tiff_error(file, tr("écriture TIFF impossible", "TIFF writing failed"));
  const uint16_t extra[1] = {EXTRASAMPLE_UNASSALPHA};
  TIFFSetField(tif.get(), TIFFTAG_IMAGEWIDTH, image.width);
  TIFFSetField(tif.get(), TIFFTAG_IMAGELENGTH, image.height);
  TIFFSetField(tif.get(), TIFFTAG_SAMPLESPERPIXEL, 4);
  TIFFSetField(tif.get(), TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif.get(), TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tif.get(), TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif.get(), TIFFTAG_EXTRASAMPLES, 1, extra);
  TIFFSetField(tif.get(), TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
  TIFFSetField(tif.get(), TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  TIFFSetField(tif.get(), TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif.get(), 0));
  std::vector<uint8_t> row(size_t{image.width} * 4);
  for (uint32_t y = 0; y < image.height; ++y) {
    // A cancelled encode stops at its next report, with an error nobody shows.
    if (y % 64 == 0 && !progress.report(y, image.height)) {
      return Error{std::string(tr("annulé", "cancelled"))};
    }
    std::memcpy(row.data(), image.pixels + size_t{y} * image.width * 4, row.size());
    if (TIFFWriteScanline(tif.get(), row.data(), y, 0) < 0) {
      return tiff_error(file, tr("écriture TIFF impossible", "TIFF writing failed"));
    }
  }
  tif.close();
  if (!file.error.empty()) return Error{file.error};
  return out;
}

Status decode_tiff(ByteSource& source, PixelRowSink& sink) {
  TiffFile file;
  file.source = &source;
  TiffHandle tif(open_tiff(file, "rm"));
  if (!tif.get()) return tiff_error(file, unreadable());
  uint32_t width = 0, height = 0;
  uint16_t samples = 1, bits = 1;
  if (!TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width) ||
      !TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height)) {
    return tiff_error(file, unreadable());
  }
  TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetFieldDefaulted(tif.get(), TIFFTAG_BITSPERSAMPLE, &bits);
  if (Status ok = sink.accept_decoded_bytes(packed_picture_bytes(width, height, samples, bits));
      !ok) {
    return ok;
  }
  const uint32_t band_rows = tiff_band_rows(tif.get(), width, height);
  if (Status fits = sink.accept_working_bytes(budget_add(
          rgba_bytes(width, height),
          tiff_working_bytes(tif.get(), width, band_rows, source.size())));
      !fits) {
    return fits;
  }
  if (Status ok = sink.begin(width, height); !ok) return ok;
  char reason[1024] = {};
  TIFFRGBAImage img;
  if (!TIFFRGBAImageOK(tif.get(), reason) ||
      !TIFFRGBAImageBegin(&img, tif.get(), /*stop_on_error=*/1, reason)) {
    return Error{reason[0] ? std::string(reason) : std::string(unreadable())};
  }
  RgbaImageHandle image_end(&img);
  img.req_orientation = ORIENTATION_TOPLEFT;
  // Read band by band in the file's row order: the sink holds the only
  // picture-sized buffer. A picture stored bottom-up comes out of each band
  // already flipped; the band then lands at the mirrored rows.
  const bool bottom_up = stored_bottom_up(tif.get());
  std::vector<uint32_t> abgr(size_t{width} * band_rows);
  // The RGBA interface hands out premultiplied colours whatever the file
  // stores (it multiplies unassociated alpha itself); ours are straight.
  std::vector<uint8_t> rgba(size_t{width} * 4);
  for (uint32_t first = 0; first < height; first += band_rows) {
    const uint32_t rows = std::min(band_rows, height - first);
    img.row_offset = static_cast<int>(first);
    img.col_offset = 0;
    if (!TIFFRGBAImageGet(&img, abgr.data(), width, rows) || !file.error.empty()) {
      return tiff_error(file, unreadable());
    }
    const uint32_t out_first = bottom_up ? height - first - rows : first;
    for (uint32_t r = 0; r < rows; ++r) {
      const uint32_t* src = abgr.data() + size_t{r} * width;
      for (uint32_t x = 0; x < width; ++x) {
        const uint8_t a = static_cast<uint8_t>(TIFFGetA(src[x]));
        rgba[x * 4] = unpremultiply(static_cast<uint8_t>(TIFFGetR(src[x])), a);
        rgba[x * 4 + 1] = unpremultiply(static_cast<uint8_t>(TIFFGetG(src[x])), a);
        rgba[x * 4 + 2] = unpremultiply(static_cast<uint8_t>(TIFFGetB(src[x])), a);
        rgba[x * 4 + 3] = a;
      }
      sink.put_pixels(out_first + r, 0, 1, rgba.data(), width);
    }
  }
  return Status::success();
}

}  // namespace morv
