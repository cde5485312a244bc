// Sections: header rules, masks and palette, uncompressed rows, run-length
// streams, the BMP file wrapper.
#include "io/codecs/dib_codec.hpp"

#include <array>
#include <bit>
#include <cstring>

#include "io/memory_budget.hpp"
#include "model/image_size.hpp"

namespace morv {
namespace {

// Reads two bytes, low byte first: 0x34 0x12 gives 0x1234. There is no bounds check, so the caller
// must know that `at + 1` lies inside `b`.
uint16_t u16(std::span<const uint8_t> b, size_t at) {
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}
// Unchecked like u16, for four bytes. Each byte is widened before its shift so that a top byte of
// 0x80 or more does not land in the sign bit of an int.
uint32_t u32(std::span<const uint8_t> b, size_t at) {
  return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
         (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

enum : uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3 };

// Sizes are kept as 64-bit signed values, so a negative height survives the reading and can be
// negated without overflow.
struct Header {
  uint32_t size = 0;
  int64_t width = 0;
  int64_t height = 0;  // positive: rows stored bottom-up
  uint32_t planes = 0;
  uint32_t bits = 0;
  uint32_t compression = kRgb;
  uint32_t colours_used = 0;
  std::array<uint32_t, 4> masks{};  // red, green, blue, alpha
};

DibReading refused() { return DibReading{}; }

bool accepted_pair(const Header& h) {
  // The 12-byte header has no compression field, so only the depth decides, and 2, 16 and 32 bits
  // are refused.
  if (h.size == 12) return h.bits == 1 || h.bits == 4 || h.bits == 8 || h.bits == 24;
  switch (h.compression) {
    case kRgb:
      return h.bits == 1 || h.bits == 2 || h.bits == 4 || h.bits == 8 || h.bits == 16 ||
             h.bits == 24 || h.bits == 32;
    case kRle8:
      return h.bits == 8;
    case kRle4:
      return h.bits == 4;
    case kBitFields:
      return h.bits == 16 || h.bits == 32;
    default:
      return false;  // JPEG, PNG, the CMYK kinds and anything unknown
  }
}

// One channel of a bit-field pixel scaled to 8 bits; `fallback` for no mask.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  uint64_t max = 0;
  uint8_t fallback = 0;
  // Mask 0x7c00 gives shift 10 and max 31. A zero mask returns first, since it has no lowest set
  // bit to shift to.
  explicit Channel(uint32_t m, uint8_t fb) : mask(m), fallback(fb) {
    if (m == 0) return;
    shift = std::countr_zero(m);
    max = (uint64_t{m} >> shift);
  }
  uint8_t operator()(uint32_t pixel) const {
    if (mask == 0) return fallback;
    const uint64_t v = (uint64_t{pixel} & mask) >> shift;
    // Rounds to nearest: v = 16 with max = 31 gives (4080 + 15) / 31 = 132. The bits of v are a
    // subset of those of max, so the result stays within 255, and 64 bits hold the product even
    // for a full 32-bit mask.
    return static_cast<uint8_t>((v * 255 + max / 2) / max);
  }
};

struct Layout {
  Header h;
  uint32_t width = 0;
  uint32_t height = 0;
  bool bottom_up = true;
  std::vector<std::array<uint8_t, 4>> palette;
  uint64_t pixels_at = 0;
};

// The header rules; on success the layout's palette and pixel position are
// not filled yet.
std::optional<Header> read_header(std::span<const uint8_t> dib) {
  Header h;
  // The fixed offsets below reach byte 55 and are not checked here; read_clipboard_dib has already
  // required kMinClipboardDibBytes.
  h.size = u32(dib, 0);
  if (h.size == 12) {
    // These two are unsigned 16-bit fields, so such a bitmap is never top-down.
    h.width = u16(dib, 4);
    h.height = u16(dib, 6);
    h.planes = u16(dib, 8);
    h.bits = u16(dib, 10);
    return h;
  }
  if (h.size != 40 && h.size != 52 && h.size != 56 && h.size != 108 && h.size != 124) {
    return std::nullopt;
  }
  // The cast to int32_t brings back the sign: 0xffffffff becomes -1, which for the height means
  // one row stored top-down.
  h.width = static_cast<int32_t>(u32(dib, 4));
  h.height = static_cast<int32_t>(u32(dib, 8));
  h.planes = u16(dib, 12);
  h.bits = u16(dib, 14);
  h.compression = u32(dib, 16);
  h.colours_used = u32(dib, 32);
  // Headers from 52 bytes on hold the masks themselves. With a 40-byte header they come after it,
  // and place_tables reads them.
  if (h.size >= 52) {
    h.masks = {u32(dib, 40), u32(dib, 44), u32(dib, 48), h.size >= 56 ? u32(dib, 52) : 0};
  }
  // A 32-bit picture whose header names an alpha mask carries alpha in its
  // fourth byte even when it says "uncompressed": read it as bit fields.
  if (h.bits == 32 && h.compression == kRgb && h.size >= 56 && h.masks[3] == 0xff000000u) {
    // Without this change place_tables would overwrite the masks with its 32-bit defaults, which
    // have no alpha, and every pixel would come out opaque.
    h.compression = kBitFields;
    if (h.masks[0] == 0 && h.masks[1] == 0 && h.masks[2] == 0) {
      h.masks[0] = 0xff0000;
      h.masks[1] = 0xff00;
      h.masks[2] = 0xff;
    }
  }
  return h;
}

bool valid_geometry(const Header& h) {
  if (h.width < 0 || h.width >= 65536) return false;
  if (h.height >= 65536 || h.height == INT32_MIN) return false;
  // Run-length rows cannot be stored top-down.
  if (h.height < 0 && h.compression != kRgb && h.compression != kBitFields) return false;
  return h.planes == 1 && accepted_pair(h);
}

// Masks after a 40-byte header, palette, and where the rows start.
bool place_tables(std::span<const uint8_t> dib, Layout& l, std::optional<uint64_t> offset_hint) {
  // `at` walks over header, masks and colour table in their stored order, and where it stops is
  // the default start of the rows.
  uint64_t at = l.h.size;
  if (l.h.compression == kBitFields) {
    if (l.h.size == 40) {
      if (dib.size() < at + 12) return false;
      l.h.masks = {u32(dib, at), u32(dib, at + 4), u32(dib, at + 8), 0};
      at += 12;
    }
  } else if (l.h.compression == kRgb && l.h.bits == 16) {
    // Five bits per channel with the top bit unused; the zero alpha mask makes Channel return its
    // fallback of 255.
    l.h.masks = {0x7c00, 0x3e0, 0x1f, 0};
  } else if (l.h.compression == kRgb && l.h.bits == 32) {
    l.h.masks = {0xff0000, 0xff00, 0xff, 0};
  }
  const uint64_t entry = l.h.size == 12 ? 3 : 4;
  const uint64_t listed = l.h.colours_used;
  if (l.h.bits <= 8) {
    const uint64_t most = uint64_t{1} << l.h.bits;
    // `count` entries are read but `stored` entries are stepped over. A 4-bit picture listing 20
    // colours gets a palette of 16, while its rows start after all 20; a listed 0 means the full
    // table.
    const uint64_t count = listed == 0 ? most : std::min(listed, most);
    const uint64_t stored = listed == 0 ? most : listed;
    if (at + count * entry > dib.size()) return false;
    l.palette.resize(count);
    for (uint64_t i = 0; i < count; ++i) {
      const uint8_t* p = dib.data() + at + i * entry;
      // Entries are stored blue, green, red. A fourth byte, where there is one, is ignored and the
      // colour made opaque.
      l.palette[i] = {p[2], p[1], p[0], 255};
    }
    at += stored * entry;
  } else {
    at += listed * entry;  // an optional colour table the rows come after
  }
  // Keeps pixels_at within the data, so the subtraction in decode_rows cannot wrap. The palette
  // check above covered only the entries that were read.
  if (at > dib.size()) return false;
  l.pixels_at = at;
  if (offset_hint && *offset_hint > at && *offset_hint < dib.size()) l.pixels_at = *offset_hint;
  return true;
}

uint8_t* out_row(DibReading& r, const Layout& l, uint32_t stored_row) {
  // With height 3 and bottom-up storage, stored row 0 goes to output row 2.
  const uint32_t y = l.bottom_up ? l.height - 1 - stored_row : stored_row;
  return r.rgba.data() + size_t{y} * l.width * 4;
}

// Uncompressed and bit-field rows; every row must be wholly present.
bool decode_rows(std::span<const uint8_t> dib, const Layout& l, DibReading& r) {
  // Rows are padded to four bytes: 5 pixels of 24 bits are 120 bits, and (120 + 31) / 32 * 4 = 16
  // bytes.
  const uint64_t stride = (uint64_t{l.width} * l.h.bits + 31) / 32 * 4;
  // Comes before the allocation and covers every later read from the rows, which are unchecked.
  if (stride * l.height > dib.size() - l.pixels_at) return false;
  r.rgba.assign(size_t{l.width} * l.height * 4, 0);
  const Channel red(l.h.masks[0], 0), green(l.h.masks[1], 0), blue(l.h.masks[2], 0);
  const Channel alpha(l.h.masks[3], 255);
  for (uint32_t row = 0; row < l.height; ++row) {
    const uint8_t* in = dib.data() + l.pixels_at + row * stride;
    uint8_t* out = out_row(r, l, row);
    for (uint32_t x = 0; x < l.width; ++x, out += 4) {
      if (l.h.bits <= 8) {
        // The leftmost pixel sits in the highest bits: at 4 bits, x = 1 gives bit 4 and a shift of
        // 0, the low half of the first byte.
        const uint32_t bit = x * l.h.bits;
        const uint32_t index =
            (in[bit / 8] >> (8 - l.h.bits - bit % 8)) & ((1u << l.h.bits) - 1);
        // The palette can be shorter than the depth allows when the header lists fewer colours.
        if (index >= l.palette.size()) return false;
        std::memcpy(out, l.palette[index].data(), 4);
      } else if (l.h.bits == 24) {
        const uint8_t* p = in + size_t{x} * 3;
        out[0] = p[2];
        out[1] = p[1];
        out[2] = p[0];
        out[3] = 255;
      } else {
        const uint32_t pixel = l.h.bits == 16 ? u16(dib, l.pixels_at + row * stride + x * 2)
                                              : u32(dib, l.pixels_at + row * stride + x * 4);
        out[0] = red(pixel);
        out[1] = green(pixel);
        out[2] = blue(pixel);
        out[3] = alpha(pixel);
      }
    }
  }
  return true;
}

// Run-length streams into palette indices; skipped pixels keep index 0.
// A row is as wide as its stored form, padding included: some writers encode
// the padding pixels too, and those are dropped here. Anything past that is
// damage.
bool decode_runs(std::span<const uint8_t> dib, const Layout& l, DibReading& r) {
  // Five 4-bit pixels take 20 bits, padded to 32, so the stored row is 8 pixels wide.
  const uint64_t row_pixels = (uint64_t{l.width} * l.h.bits + 31) / 32 * 32 / l.h.bits;
  std::vector<uint8_t> index(row_pixels * l.height, 0);
  const bool four = l.h.compression == kRle4;
  uint64_t at = l.pixels_at;
  uint64_t x = 0, y = 0;
  // Does no checking: each branch that calls it first makes sure the whole run fits in the row and
  // that y is inside the picture.
  auto put = [&](uint8_t value) { index[y * row_pixels + x++] = value; };
  for (;;) {
    // Every turn consumes at least two bytes, so the loop ends here at the latest.
    if (at + 2 > dib.size()) return false;  // cut short before the end of bitmap
    const uint8_t count = dib[at];
    const uint8_t code = dib[at + 1];
    at += 2;
    if (count > 0) {
      if (y >= l.height || x + count > row_pixels) return false;
      for (uint32_t i = 0; i < count; ++i) {
        // A 4-bit run alternates the two halves of the code: count 5 with code 0x1a writes 1, 10,
        // 1, 10, 1.
        put(four ? static_cast<uint8_t>(i % 2 == 0 ? code >> 4 : code & 15) : code);
      }
    } else if (code == 0) {
      x = 0;
      // y may reach the height here, as after the last row; only a run that then tries to write is
      // refused.
      ++y;
    } else if (code == 1) {
      break;
    } else if (code == 2) {
      if (at + 2 > dib.size()) return false;
      x += dib[at];
      y += dib[at + 1];
      at += 2;
      // Equality is allowed because the position may rest just past the last pixel; the next run
      // is checked again before it writes.
      if (x > row_pixels || y > l.height) return false;
    } else {
      // Here `code` is a number of literal pixels, 3 to 255. Five 4-bit pixels take 3 bytes, then
      // one byte of padding is skipped.
      const uint64_t bytes = four ? (code + 1) / 2 : code;
      if (y >= l.height || x + code > row_pixels || at + bytes > dib.size()) return false;
      for (uint32_t i = 0; i < code; ++i) {
        const uint8_t b = dib[at + (four ? i / 2 : i)];
        put(four ? static_cast<uint8_t>(i % 2 == 0 ? b >> 4 : b & 15) : b);
      }
      at += bytes + (bytes & 1);  // absolute runs end on a 16-bit boundary
    }
  }
  r.rgba.assign(size_t{l.width} * l.height * 4, 0);
  for (uint32_t row = 0; row < l.height; ++row) {
    uint8_t* out = out_row(r, l, row);
    for (uint32_t i = 0; i < l.width; ++i, out += 4) {
      const uint8_t v = index[row * row_pixels + i];
      // Only columns inside the width are looked up, so the index of a dropped padding pixel does
      // no harm.
      if (v >= l.palette.size()) return false;
      std::memcpy(out, l.palette[v].data(), 4);
    }
  }
  return true;
}

}  // namespace

DibReading read_clipboard_dib(std::span<const uint8_t> dib, std::optional<uint64_t> pixel_offset) {
  if (dib.size() < kMinClipboardDibBytes) return refused();
  const auto header = read_header(dib);
  if (!header || !valid_geometry(*header)) return refused();
  Layout l;
  l.h = *header;
  l.width = static_cast<uint32_t>(l.h.width);
  l.bottom_up = l.h.height > 0;
  l.height = static_cast<uint32_t>(l.h.height < 0 ? -l.h.height : l.h.height);
  DibReading r;
  // Size and budget are judged before the tables and rows, so a huge picture with short data is
  // TooLarge, not Refused.
  if (Status size_ok = check_image_size(l.width, l.height); !size_ok) {
    r.outcome = DibReading::Outcome::TooLarge;
    r.message = size_ok.error();
    return r;
  }
  // Run-length pictures are first read as one palette index per stored pixel.
  const bool runs = l.h.compression == kRle8 || l.h.compression == kRle4;
  // Must match the index buffer decode_runs allocates, one byte per stored pixel, or the budget is
  // asked for too little.
  const uint64_t indices =
      runs ? budget_mul((uint64_t{l.width} * l.h.bits + 31) / 32 * 32 / l.h.bits, l.height) : 0;
  if (Status fits = MemoryBudget::process().ask(budget_add(rgba_bytes(l.width, l.height), indices),
                                                picture_memory_text());
      !fits) {
    r.outcome = DibReading::Outcome::TooLarge;
    r.message = fits.error();
    return r;
  }
  if (!place_tables(dib, l, pixel_offset)) return refused();
  const bool ok = runs ? decode_runs(dib, l, r) : decode_rows(dib, l, r);
  // Returns a fresh reading, so rows written before the damage was found are not handed out.
  if (!ok) return refused();
  r.outcome = DibReading::Outcome::Decoded;
  r.width = l.width;
  r.height = l.height;
  return r;
}

DibReading read_clipboard_bmp_file(std::span<const uint8_t> file) {
  constexpr size_t kFileHeader = 14;
  if (file.size() < kFileHeader || file[0] != 'B' || file[1] != 'M') return refused();
  const uint32_t offset = u32(file, 10);
  std::optional<uint64_t> hint;
  // The file counts the offset from its own start, the bitmap from after the file header: 54
  // becomes 40. An offset of 14 or less leaves the hint empty, and the rows follow the tables.
  if (offset > kFileHeader) hint = offset - kFileHeader;
  return read_clipboard_dib(file.subspan(kFileHeader), hint);
}

}  // namespace morv
