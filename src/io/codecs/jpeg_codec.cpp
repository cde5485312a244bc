// libjpeg reports errors through error_exit, which must not return; ours
// longjmps back to the one function per direction that called setjmp
// (write_jpeg, read_jpeg). Those functions construct no C++ object: what they
// use after a jump lives in a state struct owned by their caller, and objects
// are built in small out-of-line helpers, so no destructor is ever skipped.
#include "io/codecs/jpeg_codec.hpp"

// jpeglib.h needs size_t and FILE declared before it.
#include <cstddef>
#include <cstdio>
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include "jobs/cancel_point.hpp"
#include "base/i18n.hpp"
#include "io/memory_budget.hpp"

namespace morv {
namespace {

struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void on_error(j_common_ptr info) {
  auto* err = reinterpret_cast<ErrorManager*>(info->err);
  info->err->format_message(info, err->message);
  std::longjmp(err->jump, 1);
}

// Warnings (corrupt-data notes the library recovers from) are not printed.
void on_message(j_common_ptr) {}

void install_errors(jpeg_error_mgr& base) {
  jpeg_std_error(&base);
  base.error_exit = on_error;
  base.output_message = on_message;
}

enum class Outcome { Done, Failed, Refused, Cancelled };

// ---------------------------------------------------------------------------
// Writing

struct WriteState {
  jpeg_compress_struct cinfo{};
  ErrorManager err{};
  unsigned char* buffer = nullptr;  // filled by the library (malloc)
  unsigned long size = 0;
  std::vector<uint8_t> row;
};

[[gnu::noinline]] void allocate(std::vector<uint8_t>& row, size_t bytes) { row.assign(bytes, 0); }

Outcome write_jpeg(WriteState& st, const RgbaView& image, int quality, ProgressSpan progress) {
  st.cinfo.err = &st.err.base;
  install_errors(st.err.base);
  if (setjmp(st.err.jump)) {
    jpeg_destroy_compress(&st.cinfo);
    return Outcome::Failed;
  }
  jpeg_create_compress(&st.cinfo);
  jpeg_mem_dest(&st.cinfo, &st.buffer, &st.size);
  st.cinfo.image_width = image.width;
  st.cinfo.image_height = image.height;
  st.cinfo.input_components = 3;
  st.cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&st.cinfo);
  jpeg_set_quality(&st.cinfo, quality, TRUE);
  allocate(st.row, size_t{image.width} * 3);
  jpeg_start_compress(&st.cinfo, TRUE);
  while (st.cinfo.next_scanline < st.cinfo.image_height) {
    // A cancelled encode stops at its next report, with an error nobody shows.
    if (st.cinfo.next_scanline % 64 == 0 &&
        !progress.report(st.cinfo.next_scanline, image.height)) {
      jpeg_destroy_compress(&st.cinfo);
      std::snprintf(st.err.message, sizeof st.err.message, "%s", tr("annulé", "cancelled").data());
      return Outcome::Cancelled;
    }
    const uint8_t* src = image.pixels + size_t{st.cinfo.next_scanline} * image.width * 4;
    uint8_t* dst = st.row.data();
    for (uint32_t x = 0; x < image.width; ++x) {
      dst[x * 3] = src[x * 4];
      dst[x * 3 + 1] = src[x * 4 + 1];
      dst[x * 3 + 2] = src[x * 4 + 2];
    }
    JSAMPROW rows[1] = {dst};
    jpeg_write_scanlines(&st.cinfo, rows, 1);
  }
  jpeg_finish_compress(&st.cinfo);
  jpeg_destroy_compress(&st.cinfo);
  return Outcome::Done;
}

// ---------------------------------------------------------------------------
// Reading

constexpr size_t kInputChunk = 4096;
// Rows decoded between two looks at the job's cancel.
constexpr uint32_t kRowsBetweenCancelLooks = 64;

struct SourceManager {
  jpeg_source_mgr base;
  ByteSource* source;
  ErrorManager* err;
  bool started;
  JOCTET buffer[kInputChunk];
};

void init_source(j_decompress_ptr) {}
void term_source(j_decompress_ptr) {}

boolean fill_input(j_decompress_ptr cinfo) {
  auto* src = reinterpret_cast<SourceManager*>(cinfo->src);
  const size_t n = src->source->read(src->buffer, kInputChunk);
  if (n == 0) {
    if (!src->source->read_error().empty()) {
      std::snprintf(src->err->message, sizeof src->err->message, "%s",
                    src->source->read_error().c_str());
      std::longjmp(src->err->jump, 1);
    }
    // The library would invent an end marker and return a partly grey
    // picture; a file cut short is refused instead.
    if (!src->started) ERREXIT(cinfo, JERR_INPUT_EMPTY);
    ERREXIT(cinfo, JERR_INPUT_EOF);
  }
  src->started = true;
  src->base.next_input_byte = src->buffer;
  src->base.bytes_in_buffer = n;
  return TRUE;
}

void skip_input(j_decompress_ptr cinfo, long count) {
  auto* src = reinterpret_cast<SourceManager*>(cinfo->src);
  while (count > 0) {
    if (src->base.bytes_in_buffer == 0) fill_input(cinfo);
    const size_t n = std::min(static_cast<size_t>(count), src->base.bytes_in_buffer);
    src->base.next_input_byte += n;
    src->base.bytes_in_buffer -= n;
    count -= static_cast<long>(n);
  }
}

struct ReadState {
  jpeg_decompress_struct cinfo{};
  ErrorManager err{};
  SourceManager src{};
  std::vector<uint8_t> row;   // one decoded row as the library gives it
  std::vector<uint8_t> rgba;  // the same row converted, for CMYK input
  bool cmyk = false;
  Status refusal = Status::success();
};

// What decoding holds beside the picture: the library's whole-image
// coefficients when the file has several scans (a progressive file: 128
// bytes a block of each component, whole MCUs), its bands of sample rows
// (a few rows of MCUs of every component, counted as four) and our two rows.
uint64_t jpeg_working_bytes(jpeg_decompress_struct& c) {
  uint64_t bytes = budget_mul(uint64_t{c.image_width}, 8);
  const bool whole_image = jpeg_has_multiple_scans(&c) != 0;
  for (int ci = 0; ci < c.num_components; ++ci) {
    const jpeg_component_info& comp = c.comp_info[ci];
    const uint64_t h = static_cast<uint64_t>(std::max(comp.h_samp_factor, 1));
    const uint64_t v = static_cast<uint64_t>(std::max(comp.v_samp_factor, 1));
    const uint64_t across = (uint64_t{comp.width_in_blocks} + h - 1) / h * h;
    const uint64_t down = (uint64_t{comp.height_in_blocks} + v - 1) / v * v;
    if (whole_image) bytes = budget_add(bytes, budget_mul(budget_mul(across, down), 128));
    bytes = budget_add(bytes, budget_mul(budget_mul(across, 64), budget_mul(v, 4)));
  }
  return bytes;
}

[[gnu::noinline]] bool accept_size(ReadState& st, PixelRowSink& sink) {
  const auto& c = st.cinfo;
  st.refusal = sink.accept_decoded_bytes(packed_picture_bytes(
      c.image_width, c.image_height, static_cast<uint64_t>(c.num_components), 8));
  if (st.refusal.ok()) {
    st.refusal = sink.accept_working_bytes(
        budget_add(rgba_bytes(c.image_width, c.image_height), jpeg_working_bytes(st.cinfo)));
  }
  if (st.refusal.ok()) st.refusal = sink.begin(c.image_width, c.image_height);
  return st.refusal.ok();
}

uint8_t mul255(unsigned a, unsigned b) { return static_cast<uint8_t>((a * b + 127) / 255); }

// Adobe's writers store CMYK inverted (0 = full ink) and mark the file with
// their APP14 segment; other files store ink amounts directly.
void cmyk_to_rgba(const uint8_t* cmyk, uint8_t* rgba, uint32_t width, bool inverted) {
  for (uint32_t x = 0; x < width; ++x) {
    unsigned c = cmyk[x * 4], m = cmyk[x * 4 + 1], y = cmyk[x * 4 + 2], k = cmyk[x * 4 + 3];
    if (!inverted) {
      c = 255 - c;
      m = 255 - m;
      y = 255 - y;
      k = 255 - k;
    }
    rgba[x * 4] = mul255(c, k);
    rgba[x * 4 + 1] = mul255(m, k);
    rgba[x * 4 + 2] = mul255(y, k);
    rgba[x * 4 + 3] = 255;
  }
}

Outcome read_jpeg(ReadState& st, ByteSource& source, PixelRowSink& sink) {
  st.cinfo.err = &st.err.base;
  install_errors(st.err.base);
  if (setjmp(st.err.jump)) {
    jpeg_destroy_decompress(&st.cinfo);
    return Outcome::Failed;
  }
  jpeg_create_decompress(&st.cinfo);
  st.src.base.init_source = init_source;
  st.src.base.fill_input_buffer = fill_input;
  st.src.base.skip_input_data = skip_input;
  st.src.base.resync_to_restart = jpeg_resync_to_restart;
  st.src.base.term_source = term_source;
  st.src.source = &source;
  st.src.err = &st.err;
  st.cinfo.src = &st.src.base;
  if (jpeg_read_header(&st.cinfo, TRUE) != JPEG_HEADER_OK) ERREXIT(&st.cinfo, JERR_NO_IMAGE);
  if (!accept_size(st, sink)) {
    jpeg_destroy_decompress(&st.cinfo);
    return Outcome::Refused;
  }
  st.cmyk = st.cinfo.jpeg_color_space == JCS_CMYK || st.cinfo.jpeg_color_space == JCS_YCCK;
  st.cinfo.out_color_space = st.cmyk ? JCS_CMYK : JCS_EXT_RGBA;
  jpeg_start_decompress(&st.cinfo);
  const uint32_t width = st.cinfo.output_width;
  allocate(st.row, size_t{width} * 4);
  if (st.cmyk) allocate(st.rgba, size_t{width} * 4);
  // A cancel ends the read here, never by a throw through this frame, which
  // would skip the destruction of the library's structures.
  while (st.cinfo.output_scanline < st.cinfo.output_height) {
    const uint32_t y = st.cinfo.output_scanline;
    if (y % kRowsBetweenCancelLooks == 0 && work_cancelled()) {
      jpeg_destroy_decompress(&st.cinfo);
      return Outcome::Cancelled;
    }
    JSAMPROW rows[1] = {st.row.data()};
    jpeg_read_scanlines(&st.cinfo, rows, 1);
    if (st.cmyk) {
      cmyk_to_rgba(st.row.data(), st.rgba.data(), width, st.cinfo.saw_Adobe_marker);
      sink.put_pixels(y, 0, 1, st.rgba.data(), width);
    } else {
      sink.put_pixels(y, 0, 1, st.row.data(), width);
    }
  }
  jpeg_finish_decompress(&st.cinfo);
  jpeg_destroy_decompress(&st.cinfo);
  return Outcome::Done;
}

}  // namespace

Result<std::vector<uint8_t>> encode_jpeg(const RgbaView& image, int quality,
                                         ProgressSpan progress) {
  if (image.width == 0 || image.height == 0 || !image.pixels) {
    return Error{std::string(tr("image vide", "empty image"))};
  }
  WriteState st;
  const Outcome outcome =
      write_jpeg(st, image, quality < 1 ? 1 : (quality > 100 ? 100 : quality), progress);
  Result<std::vector<uint8_t>> result = Error{st.err.message};
  if (outcome == Outcome::Done) result = std::vector<uint8_t>(st.buffer, st.buffer + st.size);
  std::free(st.buffer);
  return result;
}

Status decode_jpeg(ByteSource& source, PixelRowSink& sink) {
  ReadState st;
  switch (read_jpeg(st, source, sink)) {
    case Outcome::Done:
      return Status::success();
    case Outcome::Refused:
      return st.refusal;
    case Outcome::Cancelled:
      throw WorkCancelled();
    case Outcome::Failed:
      break;
  }
  return Error{st.err.message};
}

}  // namespace morv
