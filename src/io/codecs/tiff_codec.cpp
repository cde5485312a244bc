#include "io/codecs/tiff_codec.hpp"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

namespace morv {
namespace {

// A growable in-memory file for libtiff's client procedures.
struct MemoryFile {
  std::string bytes;
  toff_t pos = 0;
};

tsize_t mem_read(thandle_t, tdata_t, tsize_t) { return 0; }

tsize_t mem_write(thandle_t h, tdata_t data, tsize_t size) {
  auto* f = static_cast<MemoryFile*>(h);
  const size_t end = static_cast<size_t>(f->pos) + static_cast<size_t>(size);
  if (end > f->bytes.size()) f->bytes.resize(end);
  std::memcpy(f->bytes.data() + f->pos, data, static_cast<size_t>(size));
  f->pos = end;
  return size;
}

toff_t mem_seek(thandle_t h, toff_t off, int whence) {
  auto* f = static_cast<MemoryFile*>(h);
  const toff_t base = whence == SEEK_CUR ? f->pos : whence == SEEK_END ? f->bytes.size() : 0;
  f->pos = base + off;
  return f->pos;
}

int mem_close(thandle_t) { return 0; }
toff_t mem_size(thandle_t h) { return static_cast<MemoryFile*>(h)->bytes.size(); }
int mem_map(thandle_t, tdata_t*, toff_t*) { return 0; }
void mem_unmap(thandle_t, tdata_t, toff_t) {}

// libtiff reports through process-wide handlers; the last message of this
// thread becomes the error text.
thread_local std::string t_last_error;
void on_tiff_error(const char*, const char* fmt, va_list args) {
  char text[512];
  std::vsnprintf(text, sizeof text, fmt, args);
  t_last_error = text;
}

}  // namespace

Result<std::string> encode_tiff(const RgbaView& image) {
  if (image.width == 0 || image.height == 0 || !image.pixels) return Error{"empty image"};
  TIFFSetErrorHandler(on_tiff_error);
  TIFFSetWarningHandler(nullptr);
  t_last_error.clear();
  MemoryFile file;
  TIFF* tif = TIFFClientOpen("memory", "w", &file, mem_read, mem_write, mem_seek, mem_close,
                             mem_size, mem_map, mem_unmap);
  if (!tif) return Error{t_last_error.empty() ? "TIFF encoding failed" : t_last_error};
  const uint16_t extra[1] = {EXTRASAMPLE_UNASSALPHA};
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, image.width);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, image.height);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 4);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
  TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
  std::vector<uint8_t> row(size_t{image.width} * 4);
  for (uint32_t y = 0; y < image.height; ++y) {
    std::memcpy(row.data(), image.pixels + size_t{y} * image.width * 4, row.size());
    if (TIFFWriteScanline(tif, row.data(), y, 0) < 0) {
      TIFFClose(tif);
      return Error{t_last_error.empty() ? "TIFF encoding failed" : t_last_error};
    }
  }
  TIFFClose(tif);
  if (!t_last_error.empty()) return Error{t_last_error};
  return std::move(file.bytes);
}

}  // namespace morv
