// libpng reports errors by calling a function that must not return; ours
// longjmps back to the one function per direction that called setjmp
// (read_png, write_png). Those functions construct no C++ object themselves:
// everything they use after a jump lives in a state struct owned by their
// caller, and objects are built in small out-of-line helpers, so no value is
// cached across the jump and no destructor is skipped.
#include "io/codecs/png_codec.hpp"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "jobs/cancel_point.hpp"
#include "base/i18n.hpp"
#include "io/codecs/png_written_form.hpp"
#include "jobs/parallel_pipeline.hpp"

namespace morv {
namespace {

// The largest single chunk libpng may allocate (an ICC profile is the
// largest one it still reads).
constexpr png_alloc_size_t kMaxChunkBytes = 8u << 20;
// At most this many ancillary chunks kept per file.
constexpr png_uint_32 kMaxAncillaryChunks = 1000;
// The widest side any sink accepts (embedded rasters); the sinks give the
// user's message for anything between their own limit and this.
constexpr png_uint_32 kMaxPngSide = 1u << 20;
// Chunk names, each followed by a NUL, as libpng's list takes them.
constexpr png_byte kSkippedChunks[] = "tEXt\0zTXt\0iTXt\0sPLT\0eXIf\0pCAL\0sCAL\0iCCP";
// Rows decoded between two looks at the job's cancel: a few milliseconds of
// the widest picture.
constexpr uint32_t kRowsBetweenCancelLooks = 64;

struct PngState {
  char message[200] = {};
};

void on_png_error(png_structp png, png_const_charp message) {
  auto* state = static_cast<PngState*>(png_get_error_ptr(png));
  std::snprintf(state->message, sizeof state->message, "%s", message ? message : "");
  png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

void set_message(PngState& state, const char* message) {
  std::snprintf(state.message, sizeof state.message, "%s", message);
}

struct ReadState : PngState {
  ByteSource* source = nullptr;
  std::vector<uint8_t> row;
  Status refusal = Status::success();
};

void read_from_source(png_structp png, png_bytep out, size_t count) {
  auto* state = static_cast<ReadState*>(png_get_io_ptr(png));
  if (state->source->read(out, count) == count) return;
  if (!state->source->read_error().empty()) {
    set_message(*state, state->source->read_error().c_str());
    png_longjmp(png, 1);
  }
  png_error(png, tr("fichier tronqué", "truncated file").data());
}

struct WriteState : PngState {
  std::vector<uint8_t> out;
};

void write_to_memory(png_structp png, png_bytep data, size_t count) {
  auto* state = static_cast<WriteState*>(png_get_io_ptr(png));
  bool out_of_memory = false;
  try {
    state->out.insert(state->out.end(), data, data + count);
  } catch (const std::bad_alloc&) {
    out_of_memory = true;
  }
  // Jump only once the handler is left, never from inside it.
  if (out_of_memory) png_error(png, tr("mémoire insuffisante", "out of memory").data());
}

void flush_memory(png_structp) {}

// Asks libpng for straight 8-bit RGBA whatever the stored form.
void request_rgba8(png_structp png, png_infop info) {
  const int color_type = png_get_color_type(png, info);
  const int bit_depth = png_get_bit_depth(png, info);
  const bool has_trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  if (color_type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (color_type == PNG_COLOR_TYPE_GRAY && bit_depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (has_trns) png_set_tRNS_to_alpha(png);
  if (bit_depth == 16) png_set_scale_16(png);
  if (color_type == PNG_COLOR_TYPE_GRAY || color_type == PNG_COLOR_TYPE_GRAY_ALPHA) {
    png_set_gray_to_rgb(png);
  }
  if ((color_type & PNG_COLOR_MASK_ALPHA) == 0 && !has_trns) {
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
  }
}

enum class Outcome { Done, Failed, Refused, Cancelled };

// Out of line so that the Status and its text live in this frame, not in the
// frame that called setjmp.
[[gnu::noinline]] bool accept_size(ReadState& state, PixelRowSink& sink, uint32_t width,
                                   uint32_t height, int channels, int bit_depth) {
  state.refusal =
      sink.accept_decoded_bytes(packed_picture_bytes(width, height, channels, bit_depth));
  if (state.refusal.ok()) state.refusal = sink.begin(width, height);
  return state.refusal.ok();
}

[[gnu::noinline]] void allocate_row(ReadState& state, uint32_t width) {
  state.row.assign(size_t{width} * 4, 0);
}

Outcome read_png(ReadState& state, PixelRowSink& sink) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, static_cast<PngState*>(&state),
                                           on_png_error, on_png_warning);
  if (!png) {
    set_message(state, "libpng");
    return Outcome::Failed;
  }
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    set_message(state, "libpng");
    return Outcome::Failed;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return Outcome::Failed;
  }
  png_set_read_fn(png, &state, read_from_source);
  // Our own guards judge the picture's size, with the user's messages;
  // libpng's user limits only stop what passed them (the widest embedded
  // raster).
  png_set_user_limits(png, kMaxPngSide, kMaxPngSide);
  png_set_chunk_malloc_max(png, kMaxChunkBytes);
  png_set_chunk_cache_max(png, kMaxAncillaryChunks);
  // A chunk over the malloc limit only draws a warning from libpng, which
  // then allocates its full claimed length for text, palette suggestions,
  // Exif and calibration chunks: 2 GB from a 71-byte file. None of them is
  // of use here, so they are skipped unread, a few bytes at a time.
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kSkippedChunks,
                              static_cast<int>(sizeof kSkippedChunks / 5));
  png_read_info(png, info);
  const uint32_t width = png_get_image_width(png, info);
  const uint32_t height = png_get_image_height(png, info);
  // The size is judged from the header, before libpng sizes its own buffers.
  if (!accept_size(state, sink, width, height, png_get_channels(png, info),
                   png_get_bit_depth(png, info))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return Outcome::Refused;
  }
  request_rgba8(png, info);
  // Interlaced pictures are read pass by pass without libpng's own
  // de-interlacing, which would need the whole picture in one buffer.
  const bool interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != size_t{width} * 4) png_error(png, tr("taille de ligne inattendue", "unexpected row size").data());
  allocate_row(state, width);
  uint8_t* row = state.row.data();
  // A cancel ends the read here, never by a throw through this frame, which
  // would skip the destruction of libpng's structures.
  if (!interlaced) {
    for (uint32_t y = 0; y < height; ++y) {
      if (y % kRowsBetweenCancelLooks == 0 && work_cancelled()) {
        png_destroy_read_struct(&png, &info, nullptr);
        return Outcome::Cancelled;
      }
      png_read_row(png, row, nullptr);
      sink.put_pixels(y, 0, 1, row, width);
    }
  } else {
    for (int pass = 0; pass < 7; ++pass) {
      const uint32_t rows = PNG_PASS_ROWS(height, pass);
      const uint32_t cols = PNG_PASS_COLS(width, pass);
      if (rows == 0 || cols == 0) continue;  // libpng skips empty passes too
      for (uint32_t r = 0; r < rows; ++r) {
        if (r % kRowsBetweenCancelLooks == 0 && work_cancelled()) {
          png_destroy_read_struct(&png, &info, nullptr);
          return Outcome::Cancelled;
        }
        png_read_row(png, row, nullptr);
        const uint32_t y = PNG_PASS_START_ROW(pass) + (r << PNG_PASS_ROW_SHIFT(pass));
        sink.put_pixels(y, PNG_PASS_START_COL(pass), 1u << PNG_PASS_COL_SHIFT(pass), row, cols);
      }
    }
  }
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return Outcome::Done;
}

Outcome write_png(WriteState& state, uint32_t width, uint32_t height, const PngRowSource& rows) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, static_cast<PngState*>(&state),
                                            on_png_error, on_png_warning);
  if (!png) {
    set_message(state, "libpng");
    return Outcome::Failed;
  }
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    set_message(state, "libpng");
    return Outcome::Failed;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return Outcome::Failed;
  }
  png_set_write_fn(png, &state, write_to_memory, flush_memory);
  png_set_compression_level(png, Z_BEST_SPEED);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* row = rows(y);
    if (!row) png_error(png, tr("ligne manquante", "missing row").data());
    png_write_row(png, row);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return Outcome::Done;
}

Error encode_error(const char* detail) { return Error{detail}; }

// --- The written form, read in two overlapping stages ---

uint32_t be32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

struct PngChunk {
  const uint8_t* type;
  const uint8_t* data;
  uint32_t length;
  bool is(const char* name) const { return std::memcmp(type, name, 4) == 0; }
  bool crc_ok() const { return crc32_z(0, type, size_t{length} + 4) == be32(data + length); }
};

// The chunk at `at` when it lies wholly within the bytes with a length libpng
// accepts, moving `at` past it.
bool take_chunk(std::span<const uint8_t> bytes, size_t& at, PngChunk& chunk) {
  if (bytes.size() - at < 12) return false;
  const uint32_t length = be32(bytes.data() + at);
  if (length > PNG_UINT_31_MAX || bytes.size() - at - 12 < length) return false;
  chunk = {bytes.data() + at + 4, bytes.data() + at + 8, length};
  at += size_t{length} + 12;
  return true;
}

struct WrittenPng {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<PngChunk> idat;  // CRCs checked as they are inflated
};

// The chunks of the written form, found from their lengths alone, with the
// header checked whole before any pixel is asked for.
std::optional<WrittenPng> find_written_form(std::span<const uint8_t> bytes) {
  if (!is_png(bytes)) return std::nullopt;
  size_t at = 8;
  PngChunk chunk{};
  if (!take_chunk(bytes, at, chunk) || !chunk.is("IHDR") || chunk.length != 13 || !chunk.crc_ok()) {
    return std::nullopt;
  }
  const uint8_t* h = chunk.data;
  WrittenPng png{be32(h), be32(h + 4), {}};
  if (png.width == 0 || png.height == 0 || png.width > kMaxPngSide || png.height > kMaxPngSide) {
    return std::nullopt;
  }
  // 8 bits, RGBA, deflate, adaptive filters, not interlaced.
  if (h[8] != 8 || h[9] != 6 || h[10] != 0 || h[11] != 0 || h[12] != 0) return std::nullopt;
  for (;;) {
    if (!take_chunk(bytes, at, chunk)) return std::nullopt;
    if (!chunk.is("IDAT")) break;
    png.idat.push_back(chunk);
  }
  if (png.idat.empty() || !chunk.is("IEND") || chunk.length != 0 || !chunk.crc_ok()) {
    return std::nullopt;
  }
  return png;
}

// Undoes one row's filter in place (4 bytes per pixel); `prev` is the row
// above, already unfiltered, zeros for the first.
void unfilter_row(uint8_t filter, uint8_t* cur, const uint8_t* prev, size_t n) {
  switch (filter) {
    case 1:
      for (size_t i = 4; i < n; ++i) cur[i] = static_cast<uint8_t>(cur[i] + cur[i - 4]);
      break;
    case 2:
      for (size_t i = 0; i < n; ++i) cur[i] = static_cast<uint8_t>(cur[i] + prev[i]);
      break;
    case 3:
      for (size_t i = 0; i < 4; ++i) cur[i] = static_cast<uint8_t>(cur[i] + (prev[i] >> 1));
      for (size_t i = 4; i < n; ++i) {
        cur[i] = static_cast<uint8_t>(cur[i] + ((cur[i - 4] + prev[i]) >> 1));
      }
      break;
    case 4:
      // Left and upper-left are 0 for the first pixel, so the up byte wins.
      for (size_t i = 0; i < 4; ++i) cur[i] = static_cast<uint8_t>(cur[i] + prev[i]);
      for (size_t i = 4; i < n; ++i) {
        const int a = cur[i - 4], b = prev[i], c = prev[i - 4];
        const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
        const int predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
        cur[i] = static_cast<uint8_t>(cur[i] + predicted);
      }
      break;
    default:
      break;
  }
}

// Inflates bands of rows on one side and unfilters them into the sink on the
// other; the zlib stream is serial, the rows need only the row above.
class WrittenPngRows {
 public:
  WrittenPngRows(const WrittenPng& png, PixelRowSink& sink)
      : png_(png),
        sink_(sink),
        row_bytes_(size_t{png.width} * 4),
        band_rows_(static_cast<uint32_t>(std::max<size_t>(1, kBandBytes / (row_bytes_ + 1)))),
        above_(row_bytes_, 0),
        work_(current_work()) {
    for (auto& band : bands_) band.resize(size_t{band_rows_} * (row_bytes_ + 1));
  }
  ~WrittenPngRows() {
    if (zlib_ready_) inflateEnd(&zlib_);
  }
  WrittenPngRows(const WrittenPngRows&) = delete;
  WrittenPngRows& operator=(const WrittenPngRows&) = delete;

  // True when every row reached the sink and the stream and chunks ended
  // exactly with them.
  bool run() {
    if (inflateInit(&zlib_) != Z_OK) return false;
    zlib_ready_ = true;
    const uint32_t band_count = (png_.height + band_rows_ - 1) / band_rows_;
    pipeline_in_order(
        kSlots,
        [&](size_t i) {
          if (i >= band_count || failed_.load(std::memory_order_relaxed)) return false;
          // The stages run on other threads than the caller's, whose work
          // this is.
          if (work_ && work_->cancelled()) {
            failed_.store(true, std::memory_order_relaxed);
            return false;
          }
          if (!inflate_band(static_cast<uint32_t>(i))) {
            failed_.store(true, std::memory_order_relaxed);
            return false;
          }
          return true;
        },
        [&](size_t i) {
          if (!failed_.load(std::memory_order_relaxed)) unfilter_band(static_cast<uint32_t>(i));
        });
    return !failed_.load(std::memory_order_relaxed) && finished_;
  }

 private:
  // Small enough that the allocator serves the bands from memory it already
  // touched (pictures are opened by the dozen), large enough that handing a
  // band over costs nothing beside inflating it.
  static constexpr size_t kBandBytes = size_t{256} << 10;
  static constexpr size_t kSlots = 3;

  uint32_t rows_of(uint32_t band) const {
    return std::min(band_rows_, png_.height - band * band_rows_);
  }

  // Feeds the next IDAT chunks with bytes, each once its CRC is checked;
  // false on a wrong CRC. Without chunks left zlib still runs on the bits
  // it holds, and says when it lacks input.
  bool feed() {
    while (zlib_.avail_in == 0 && next_chunk_ < png_.idat.size()) {
      const PngChunk& chunk = png_.idat[next_chunk_++];
      if (!chunk.crc_ok()) return false;
      zlib_.next_in = const_cast<Bytef*>(chunk.data);
      zlib_.avail_in = chunk.length;
    }
    return true;
  }

  // Fills `out` wholly; the stream may end only on its last byte.
  bool inflate_into(uint8_t* out, size_t bytes) {
    zlib_.next_out = out;
    zlib_.avail_out = static_cast<uInt>(bytes);
    while (zlib_.avail_out > 0) {
      if (stream_ended_ || !feed()) return false;
      const int rc = inflate(&zlib_, Z_NO_FLUSH);
      if (rc == Z_STREAM_END) {
        stream_ended_ = true;
      } else if (rc != Z_OK) {
        return false;
      }
    }
    return true;
  }

  bool inflate_band(uint32_t band) {
    const size_t bytes = size_t{rows_of(band)} * (row_bytes_ + 1);
    if (!inflate_into(bands_[band % kSlots].data(), bytes)) return false;
    if (band_rows_ * (band + 1) < png_.height) return true;
    // After the last row: the stream's end (its check value included) and
    // no byte of any chunk left over.
    uint8_t extra = 0;
    while (!stream_ended_) {
      zlib_.next_out = &extra;
      zlib_.avail_out = 1;
      if (!feed()) return false;
      const int rc = inflate(&zlib_, Z_NO_FLUSH);
      if (zlib_.avail_out == 0 || (rc != Z_OK && rc != Z_STREAM_END)) return false;
      stream_ended_ = rc == Z_STREAM_END;
    }
    // Empty chunks after the stream hold nothing left over.
    while (next_chunk_ < png_.idat.size() && png_.idat[next_chunk_].length == 0 &&
           png_.idat[next_chunk_].crc_ok()) {
      ++next_chunk_;
    }
    finished_ = zlib_.avail_in == 0 && next_chunk_ == png_.idat.size();
    return finished_;
  }

  void unfilter_band(uint32_t band) {
    uint8_t* row = bands_[band % kSlots].data();
    const uint8_t* above = above_.data();
    const uint32_t rows = rows_of(band);
    for (uint32_t r = 0; r < rows; ++r, row += row_bytes_ + 1) {
      if (row[0] > 4) {
        failed_.store(true, std::memory_order_relaxed);
        return;
      }
      unfilter_row(row[0], row + 1, above, row_bytes_);
      sink_.put_pixels(band * band_rows_ + r, 0, 1, row + 1, png_.width);
      above = row + 1;
    }
    // The next band's slot is refilled while this one is given back.
    std::memcpy(above_.data(), above, row_bytes_);
  }

  const WrittenPng& png_;
  PixelRowSink& sink_;
  const size_t row_bytes_;
  const uint32_t band_rows_;
  std::vector<uint8_t> bands_[kSlots];
  std::vector<uint8_t> above_;
  z_stream zlib_{};
  bool zlib_ready_ = false;
  size_t next_chunk_ = 0;
  bool stream_ended_ = false;
  bool finished_ = false;
  std::atomic<bool> failed_{false};
  const WorkProgress* work_;
};


}  // namespace

bool is_png(std::span<const uint8_t> bytes) {
  return bytes.size() >= 8 && png_sig_cmp(bytes.data(), 0, 8) == 0;
}

std::optional<Status> decode_written_png(std::span<const uint8_t> bytes, PixelRowSink& sink) {
  const std::optional<WrittenPng> png = find_written_form(bytes);
  if (!png) return std::nullopt;
  Status accepted = sink.accept_decoded_bytes(packed_picture_bytes(png->width, png->height, 4, 8));
  if (accepted.ok()) accepted = sink.begin(png->width, png->height);
  if (!accepted.ok()) return accepted;
  WrittenPngRows rows(*png, sink);
  if (!rows.run()) {
    cancel_point();
    return std::nullopt;
  }
  return Status::success();
}

Status decode_png(ByteSource& source, PixelRowSink& sink) {
  ReadState state;
  state.source = &source;
  switch (read_png(state, sink)) {
    case Outcome::Done:
      return Status::success();
    case Outcome::Refused:
      return state.refusal;
    case Outcome::Cancelled:
      throw WorkCancelled();
    case Outcome::Failed:
      break;
  }
  return Error{state.message};
}

Result<std::vector<uint8_t>> encode_png_rgba(uint32_t width, uint32_t height,
                                             const PngRowSource& rows) {
  if (width == 0 || height == 0) return encode_error(tr("image vide", "empty image").data());
  WriteState state;
  if (write_png(state, width, height, rows) != Outcome::Done) return encode_error(state.message);
  return std::move(state.out);
}

Result<std::vector<uint8_t>> encode_png_rgba(uint32_t width, uint32_t height,
                                             std::span<const uint8_t> rgba, ProgressSpan progress) {
  if (rgba.size() != size_t{width} * height * 4) {
    return encode_error(tr("taille de tampon incorrecte", "wrong buffer size").data());
  }
  const size_t stride = size_t{width} * 4;
  // A cancelled encode stops at its next report, with an error nobody shows.
  Result<std::vector<uint8_t>> encoded =
      encode_png_rgba(width, height, [&](uint32_t y) -> const uint8_t* {
        if (y % 64 == 0 && !progress.report(y, height)) return nullptr;
        return rgba.data() + size_t{y} * stride;
      });
  if (!encoded && progress.stopped()) return encode_error(tr("annulé", "cancelled").data());
  return encoded;
}

}  // namespace morv
