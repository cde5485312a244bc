// Sections: chunks · compression · the file.
#include "io/apng_writer.hpp"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "base/i18n.hpp"

namespace morv {
namespace {

// ---------------------------------------------------------------------------
// Chunks

void put_u32(std::vector<uint8_t>& out, uint32_t v) {
  // Big-endian, as PNG stores integers: 258 goes out as 0, 0, 1, 2.
  out.push_back(static_cast<uint8_t>(v >> 24));
  out.push_back(static_cast<uint8_t>(v >> 16));
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

void put_u16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

// zlib's lengths are 32-bit: long spans go in pieces.
uLong crc_of(uLong crc, const uint8_t* data, size_t size) {
  while (size > 0) {
    const auto piece = static_cast<uInt>(std::min<size_t>(size, 1u << 30));
    crc = crc32(crc, data, piece);
    data += piece;
    size -= piece;
  }
  return crc;
}

// Length, type, `head` then `data` as the chunk's data, and the CRC over type
// and data.
void append_chunk(std::vector<uint8_t>& out, const char (&type)[5], std::span<const uint8_t> head,
                  std::span<const uint8_t> data) {
  // The length counts head and data only, without type or CRC: an fcTL chunk states 26 and takes
  // 38 bytes.
  put_u32(out, static_cast<uint32_t>(head.size() + data.size()));
  // An offset, not a pointer, because the inserts may reallocate out.
  const size_t type_at = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), head.begin(), head.end());
  out.insert(out.end(), data.begin(), data.end());
  const uLong crc = crc_of(crc32(0, nullptr, 0), out.data() + type_at, out.size() - type_at);
  put_u32(out, static_cast<uint32_t>(crc));
}

void append_chunk(std::vector<uint8_t>& out, const char (&type)[5], std::span<const uint8_t> data) {
  append_chunk(out, type, {}, data);
}

std::array<uint8_t, 4> be32(uint32_t v) {
  return {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
          static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
}

// ---------------------------------------------------------------------------
// Compression

size_t row_bytes(const RgbaView& image) { return size_t{image.width} * 4; }

// The deflated Sub-filtered rows at level 1, or none once the stream would
// exceed `give_up_above` bytes (the stored form is then the smaller one).
std::optional<std::vector<uint8_t>> deflate_sub_rows(const RgbaView& image,
                                                     uint64_t give_up_above) {
  z_stream z{};
  // A failed start is no error for the caller: compress_apng_picture then uses the stored form,
  // which needs no compressor state.
  if (deflateInit(&z, 1) != Z_OK) return std::nullopt;
  const size_t stride = row_bytes(image);
  std::vector<uint8_t> row(stride + 1);
  row[0] = 1;  // Sub
  // Starts near half the filtered size, capped one byte above the limit so that a stream that is
  // too long can show itself. A 100 × 100 picture has 40,100 filtered bytes and a limit of 40,111:
  // the buffer starts at 21,074 and grows once, to 40,112.
  std::vector<uint8_t> out(static_cast<size_t>(
      std::min<uint64_t>(give_up_above + 1, uint64_t{image.height} * (stride + 1) / 2 + 1024)));
  size_t used = 0;
  bool ok = true;
  // Runs deflate until the current row is taken in or, with Z_FINISH, the stream has ended,
  // growing out on the way. False means a zlib error or a stream over the limit.
  auto pump = [&](int flush) {
    for (;;) {
      if (used == out.size()) {
        if (out.size() > give_up_above) return false;
        out.resize(static_cast<size_t>(std::min<uint64_t>(give_up_above + 1, out.size() * 2)));
      }
      z.next_out = out.data() + used;
      z.avail_out = static_cast<uInt>(std::min<size_t>(out.size() - used, 1u << 30));
      const uInt before = z.avail_out;
      const int rc = deflate(&z, flush);
      used += before - z.avail_out;
      if (rc == Z_STREAM_END) return true;
      // Z_BUF_ERROR only says that no progress was possible, which can happen when a row's last
      // byte went in just as the buffer filled.
      if (rc != Z_OK && rc != Z_BUF_ERROR) return false;
      // Without flushing, a row is taken once all of it went in and the
      // output still had room.
      if (flush == Z_NO_FLUSH && z.avail_in == 0 && z.avail_out != 0) return true;
    }
  };
  for (uint32_t y = 0; y < image.height && ok; ++y) {
    const uint8_t* src = image.pixels + y * stride;
    uint8_t* dst = row.data() + 1;
    // The first pixel has no left neighbour and is copied as it is.
    std::copy(src, src + std::min<size_t>(stride, 4), dst);
    // Each byte becomes its difference from the same channel one pixel to the left, modulo 256: 10
    // after 250 gives 16.
    for (size_t i = 4; i < stride; ++i) dst[i] = static_cast<uint8_t>(src[i] - src[i - 4]);
    z.next_in = row.data();
    z.avail_in = static_cast<uInt>(row.size());
    ok = pump(Z_NO_FLUSH);
  }
  if (ok) ok = pump(Z_FINISH);
  deflateEnd(&z);
  // The stream can end exactly as the spare byte is filled. pump then returns true, so the size is
  // tested again here.
  if (!ok || used > give_up_above) return std::nullopt;
  out.resize(used);
  return out;
}

// A stored deflate block gives its length in 16 bits, so this is the most one can hold.
constexpr size_t kStoredBlock = 65535;

// The unfiltered rows in stored deflate blocks, inside a zlib wrapper.
std::vector<uint8_t> stored_rows(const RgbaView& image) {
  std::vector<uint8_t> out;
  out.reserve(static_cast<size_t>(stored_zlib_size(image.width, image.height)));
  out.push_back(0x78);
  out.push_back(0x01);
  const size_t stride = row_bytes(image) + 1;
  const size_t total = stride * image.height;
  uLong adler = adler32(0, nullptr, 0);
  const uint8_t zero = 0;
  size_t pos = 0;
  while (pos < total) {
    const size_t block = std::min(kStoredBlock, total - pos);
    // Bit 0 marks the last block and the type bits stay 0 for stored; the rest pads to a byte
    // boundary.
    out.push_back(pos + block == total ? 1 : 0);
    // The length goes low byte first, followed by its complement: 65,535 is written as FF FF 00
    // 00.
    const auto len = static_cast<uint16_t>(block);
    out.push_back(static_cast<uint8_t>(len));
    out.push_back(static_cast<uint8_t>(len >> 8));
    out.push_back(static_cast<uint8_t>(~len));
    out.push_back(static_cast<uint8_t>(~len >> 8));
    // The block's bytes, taken from the rows with a 0 filter byte before each.
    for (size_t end = pos + block; pos < end;) {
      // pos counts the filter bytes, the source does not. At width 2 a row has 9 bytes, so pos 12
      // is row 1, x 3, and source byte 8 + 2 = 10. Blocks may end inside a row; the next one
      // resumes there.
      const size_t y = pos / stride, x = pos % stride;
      if (x == 0) {
        out.push_back(0);
        adler = adler32(adler, &zero, 1);
        ++pos;
        continue;
      }
      const size_t take = std::min(stride - x, end - pos);
      const uint8_t* src = image.pixels + y * row_bytes(image) + (x - 1);
      out.insert(out.end(), src, src + take);
      // The checksum covers the filter and pixel bytes but not the block headers. adler32_z takes
      // a size_t length.
      adler = adler32_z(adler, src, take);
      pos += take;
    }
  }
  put_u32(out, static_cast<uint32_t>(adler));
  return out;
}

Error apng_error(const char* fr, const char* en) { return Error{std::string(tr(fr, en))}; }

}  // namespace

uint64_t stored_zlib_size(uint32_t width, uint32_t height) {
  // Two header bytes, 5 per block, the rows with their filter bytes, and 4 for the checksum, in
  // step with stored_rows. For 1000 × 1000, 4,001,000 raw bytes need 62 blocks, 4,001,316 bytes in
  // all.
  const uint64_t raw = uint64_t{height} * (uint64_t{width} * 4 + 1);
  const uint64_t blocks = std::max<uint64_t>((raw + kStoredBlock - 1) / kStoredBlock, 1);
  return 2 + 5 * blocks + raw + 4;
}

std::vector<uint8_t> compress_apng_picture(const RgbaView& image) {
  const uint64_t stored = stored_zlib_size(image.width, image.height);
  if (auto deflated = deflate_sub_rows(image, stored)) return std::move(*deflated);
  return stored_rows(image);
}

void append_frame_data_chunks(std::vector<uint8_t>& out, std::span<const uint8_t> data,
                              uint32_t& sequence, uint64_t limit) {
  // A limit of 0 would never advance pos, so at least one byte is taken per chunk.
  limit = std::clamp<uint64_t>(limit, 1, kMaxFrameDataBytes);
  size_t pos = 0;
  // Empty data still produces one chunk.
  do {
    const auto take = static_cast<size_t>(std::min<uint64_t>(limit, data.size() - pos));
    append_chunk(out, "fdAT", be32(sequence++), data.subspan(pos, take));
    pos += take;
  } while (pos < data.size());
}

Result<std::vector<uint8_t>> encode_apng(std::span<const AnimationPicture> pictures) {
  if (pictures.empty()) return apng_error("aucune image", "no picture");
  const uint32_t width = pictures[0].image.width, height = pictures[0].image.height;
  if (width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu) {
    return apng_error("taille d'image invalide", "invalid picture size");
  }
  for (const AnimationPicture& p : pictures) {
    if (p.image.width != width || p.image.height != height || !p.image.pixels) {
      return apng_error("les images n'ont pas toutes la même taille",
                        "the pictures do not all have the same size");
    }
  }
  std::vector<uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> data;
  put_u32(data, width);
  put_u32(data, height);
  // 8 bits per channel, RGBA, and no interlacing, matching the 4 bytes per pixel that row_bytes
  // assumes.
  data.insert(data.end(), {8, 6, 0, 0, 0});
  append_chunk(out, "IHDR", data);
  data.clear();
  put_u32(data, static_cast<uint32_t>(pictures.size()));
  // A play count of 0 repeats the animation without end.
  put_u32(data, 0);
  append_chunk(out, "acTL", data);

  // fcTL and fdAT share this counter, IDAT has no number. With one fdAT per picture, the first has
  // fcTL 0, the second fcTL 1 and fdAT 2, the third fcTL 3.
  uint32_t sequence = 0;
  for (size_t i = 0; i < pictures.size(); ++i) {
    data.clear();
    put_u32(data, sequence++);
    put_u32(data, width);
    put_u32(data, height);
    put_u32(data, 0);
    put_u32(data, 0);
    // The field is 16 bits; delays reach the encoder within 20 to 5000 ms.
    put_u16(data, static_cast<uint16_t>(std::min<uint32_t>(pictures[i].delay_ms, 65535)));
    // The delay is a fraction of a second, so 1000 here lets the numerator be milliseconds.
    put_u16(data, 1000);
    data.push_back(0);  // dispose: none
    data.push_back(0);  // blend: source
    append_chunk(out, "fcTL", data);
    const std::vector<uint8_t> compressed = compress_apng_picture(pictures[i].image);
    // The first picture goes into IDAT, so a decoder without animation support still shows it.
    if (i == 0) {
      std::span<const uint8_t> rest(compressed);
      do {
        // The 4 extra bytes match the sequence number inside an fdAT, so both kinds of chunk have
        // the same largest length.
        const auto take =
            static_cast<size_t>(std::min<uint64_t>(kMaxFrameDataBytes + 4, rest.size()));
        append_chunk(out, "IDAT", rest.first(take));
        rest = rest.subspan(take);
      } while (!rest.empty());
    } else {
      append_frame_data_chunks(out, compressed, sequence);
    }
  }
  append_chunk(out, "IEND", {});
  return out;
}

}  // namespace morv
