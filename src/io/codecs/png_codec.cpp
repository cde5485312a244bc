// libpng reports errors by calling a function that must not return; ours
// longjmps back to the one function per direction that called setjmp
// (read_png, write_png). Those functions construct no C++ object themselves:
// everything they use after a jump lives in a state struct owned by their
// caller, and objects are built in small out-of-line helpers, so no value is
// cached across the jump and no destructor is skipped.
#include "io/codecs/png_codec.hpp"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "i18n.hpp"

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

enum class Outcome { Done, Failed, Refused };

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
  if (!interlaced) {
    for (uint32_t y = 0; y < height; ++y) {
      png_read_row(png, row, nullptr);
      sink.put_pixels(y, 0, 1, row, width);
    }
  } else {
    for (int pass = 0; pass < 7; ++pass) {
      const uint32_t rows = PNG_PASS_ROWS(height, pass);
      const uint32_t cols = PNG_PASS_COLS(width, pass);
      if (rows == 0 || cols == 0) continue;  // libpng skips empty passes too
      for (uint32_t r = 0; r < rows; ++r) {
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

}  // namespace

bool is_png(std::span<const uint8_t> bytes) {
  return bytes.size() >= 8 && png_sig_cmp(bytes.data(), 0, 8) == 0;
}

Status decode_png(ByteSource& source, PixelRowSink& sink) {
  ReadState state;
  state.source = &source;
  switch (read_png(state, sink)) {
    case Outcome::Done:
      return Status::success();
    case Outcome::Refused:
      return state.refusal;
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
  return encode_png_rgba(width, height, [&](uint32_t y) {
    if (y % 64 == 0) progress.report(y, height);
    return rgba.data() + size_t{y} * stride;
  });
}

}  // namespace morv
