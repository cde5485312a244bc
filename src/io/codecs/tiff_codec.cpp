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

#include "i18n.hpp"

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

}  // namespace

Result<std::vector<uint8_t>> encode_tiff(const RgbaView& image) {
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
  if (Status ok = sink.begin(width, height); !ok) return ok;
  char reason[1024] = {};
  if (!TIFFRGBAImageOK(tif.get(), reason)) {
    return Error{reason[0] ? std::string(reason) : std::string(unreadable())};
  }
  std::vector<uint32_t> abgr(size_t{width} * height);
  if (!TIFFReadRGBAImageOriented(tif.get(), width, height, abgr.data(), ORIENTATION_TOPLEFT, 1) ||
      !file.error.empty()) {
    return tiff_error(file, unreadable());
  }
  // The RGBA interface hands out premultiplied colours whatever the file
  // stores (it multiplies unassociated alpha itself); ours are straight.
  std::vector<uint8_t> rgba(size_t{width} * 4);
  for (uint32_t y = 0; y < height; ++y) {
    const uint32_t* src = abgr.data() + size_t{y} * width;
    for (uint32_t x = 0; x < width; ++x) {
      const uint8_t a = static_cast<uint8_t>(TIFFGetA(src[x]));
      rgba[x * 4] = unpremultiply(static_cast<uint8_t>(TIFFGetR(src[x])), a);
      rgba[x * 4 + 1] = unpremultiply(static_cast<uint8_t>(TIFFGetG(src[x])), a);
      rgba[x * 4 + 2] = unpremultiply(static_cast<uint8_t>(TIFFGetB(src[x])), a);
      rgba[x * 4 + 3] = a;
    }
    sink.put_pixels(y, 0, 1, rgba.data(), width);
  }
  return Status::success();
}

}  // namespace morv
