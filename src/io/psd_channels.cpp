#include "io/psd_channels.hpp"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/i18n.hpp"
#include "jobs/cancel_point.hpp"

namespace morv::psd {
namespace {

// The reader's descriptions, in the interface's language.
Error fault(std::string_view text) { return Error{std::string(text)}; }

// 16-bit samples (big-endian) to 8 bits, rounded to nearest.
void reduce_row(const uint8_t* in, uint32_t width, uint16_t depth, uint8_t* out) {
  if (depth == 8) {
    std::memcpy(out, in, width);
    return;
  }
  for (uint32_t x = 0; x < width; ++x) {
    const uint32_t v = (uint32_t{in[2 * x]} << 8) | in[2 * x + 1];
    out[x] = static_cast<uint8_t>((v * 255 + 32767) / 65535);
  }
}

// One PackBits row into exactly `out.size()` bytes. A run that would pass the
// row's end is cut there; a row left short is a fault.
bool unpack_row(std::span<const uint8_t> in, std::span<uint8_t> out) {
  size_t i = 0;
  size_t o = 0;
  while (o < out.size() && i < in.size()) {
    const int header = static_cast<int8_t>(in[i++]);
    if (header == -128) continue;
    if (header >= 0) {
      size_t count = static_cast<size_t>(header) + 1;
      if (count > in.size() - i) return false;
      const size_t kept = std::min(count, out.size() - o);
      std::memcpy(out.data() + o, in.data() + i, kept);
      i += count;
      o += kept;
    } else {
      if (i >= in.size()) return false;
      const size_t count = std::min<size_t>(static_cast<size_t>(1 - header), out.size() - o);
      std::memset(out.data() + o, in[i++], count);
      o += count;
    }
  }
  return o == out.size();
}

Status decode_raw(std::span<const uint8_t> data, PlaneShape shape, const RowSink& sink) {
  const uint64_t row_bytes = shape.row_bytes();
  if (data.size() / std::max<uint64_t>(row_bytes, 1) < shape.rows)
    return fault(tr("données brutes de canal tronquées", "truncated raw channel data"));
  std::vector<uint8_t> row(shape.width);
  for (uint32_t y = 0; y < shape.rows; ++y) {
    cancel_point();
    reduce_row(data.data() + y * row_bytes, shape.width, shape.depth, row.data());
    sink(y, row.data());
  }
  return Status::success();
}

Status decode_rle(std::span<const uint8_t> data, PlaneShape shape, const RowSink& sink) {
  const uint64_t counts_size = uint64_t{shape.rows} * 2;
  if (counts_size > data.size()) return fault(tr("compteurs de lignes PackBits tronqués", "truncated PackBits row counts"));
  std::span<const uint8_t> rest = data.subspan(counts_size);
  const uint64_t row_bytes = shape.row_bytes();
  std::vector<uint8_t> packed_row(row_bytes);
  std::vector<uint8_t> row(shape.width);
  for (uint32_t y = 0; y < shape.rows; ++y) {
    cancel_point();
    const size_t count = (size_t{data[2 * y]} << 8) | data[2 * y + 1];
    if (count > rest.size()) return fault(tr("ligne PackBits plus longue que ses données", "PackBits row longer than its data"));
    if (!unpack_row(rest.first(count), packed_row))
      return fault(tr("ligne PackBits qui ne remplit pas sa largeur", "PackBits row that does not fill its width"));
    rest = rest.subspan(count);
    reduce_row(packed_row.data(), shape.width, shape.depth, row.data());
    sink(y, row.data());
  }
  return Status::success();
}

// Inflates row by row, so that the plane is never held whole: a few
// kilobytes of deflate may claim gigabytes of rows, and the rows go straight
// to the sink. Exactly `rows` rows must come out; less is a fault, and so is
// any output past them.
class RowInflater {
 public:
  explicit RowInflater(std::span<const uint8_t> in) : in_(in) {
    ready_ = inflateInit(&stream_) == Z_OK;
  }
  ~RowInflater() {
    if (ready_) inflateEnd(&stream_);
  }
  RowInflater(const RowInflater&) = delete;
  RowInflater& operator=(const RowInflater&) = delete;

  // Fills `row` whole (rows are at most a few tens of kilobytes).
  bool next_row(std::span<uint8_t> row) {
    if (!ready_) return false;
    size_t filled = 0;
    while (filled < row.size()) {
      if (ended_) return false;
      refill();
      stream_.next_out = row.data() + filled;
      stream_.avail_out = static_cast<uInt>(row.size() - filled);
      const uInt in_before = stream_.avail_in;
      const int code = inflate(&stream_, Z_NO_FLUSH);
      const size_t produced = row.size() - filled - stream_.avail_out;
      in_done_ += in_before - stream_.avail_in;
      filled += produced;
      if (code == Z_STREAM_END) {
        ended_ = true;
      } else if (code != Z_OK && code != Z_BUF_ERROR) {
        return false;
      } else if (produced == 0 && in_before == stream_.avail_in) {
        return false;
      }
    }
    return true;
  }

  // After the last row: nothing more may come out.
  bool finished() {
    if (!ready_) return false;
    if (ended_) return true;
    refill();
    uint8_t spare = 0;
    stream_.next_out = &spare;
    stream_.avail_out = 1;
    const int code = inflate(&stream_, Z_NO_FLUSH);
    return stream_.avail_out == 1 && code != Z_DATA_ERROR && code != Z_MEM_ERROR;
  }

 private:
  // zlib counts in 32 bits: feed in slices.
  void refill() {
    if (stream_.avail_in > 0 || in_done_ >= in_.size()) return;
    stream_.next_in = const_cast<Bytef*>(in_.data() + in_done_);
    stream_.avail_in = static_cast<uInt>(std::min<size_t>(in_.size() - in_done_, size_t{1} << 30));
  }

  std::span<const uint8_t> in_;
  z_stream stream_{};
  size_t in_done_ = 0;
  bool ready_ = false;
  bool ended_ = false;
};

Status decode_zip(std::span<const uint8_t> data, PlaneShape shape, bool predicted,
                  const RowSink& sink) {
  const Error invalid = fault(tr("données zip de canal invalides", "invalid channel zip data"));
  RowInflater inflater(data);
  std::vector<uint8_t> packed(shape.row_bytes());
  std::vector<uint8_t> row(shape.width);
  for (uint32_t y = 0; y < shape.rows; ++y) {
    // Between two calls into zlib, which holds none of its state on our
    // stack: the inflater's destructor ends the stream.
    cancel_point();
    if (!inflater.next_row(packed)) return invalid;
    uint8_t* in = packed.data();
    if (predicted && shape.depth == 8) {
      for (uint32_t x = 1; x < shape.width; ++x) in[x] = static_cast<uint8_t>(in[x] + in[x - 1]);
    } else if (predicted) {
      // Differences of big-endian 16-bit samples, modulo 65536.
      for (uint32_t x = 1; x < shape.width; ++x) {
        const uint32_t prev = (uint32_t{in[2 * x - 2]} << 8) | in[2 * x - 1];
        const uint32_t sum = (prev + ((uint32_t{in[2 * x]} << 8) | in[2 * x + 1])) & 0xffff;
        in[2 * x] = static_cast<uint8_t>(sum >> 8);
        in[2 * x + 1] = static_cast<uint8_t>(sum);
      }
    }
    reduce_row(in, shape.width, shape.depth, row.data());
    sink(y, row.data());
  }
  if (!inflater.finished()) return invalid;
  return Status::success();
}

}  // namespace

bool plane_size_plausible(uint16_t compression, uint64_t size, PlaneShape shape) {
  const uint64_t decoded = shape.row_bytes() * shape.rows;
  switch (compression) {
    case kRaw:
      return size >= decoded;
    case kRle: {
      const uint64_t min_row = 2 * ((shape.row_bytes() + 127) / 128);
      return size >= uint64_t{shape.rows} * (2 + min_row);
    }
    case kZip:
    case kZipPredicted:
      return size * 1032 + 64 >= decoded;
    default:
      return false;
  }
}

Status decode_plane(uint16_t compression, std::span<const uint8_t> data, PlaneShape shape,
                    const RowSink& sink) {
  if (!plane_size_plausible(compression, data.size(), shape))
    return fault(tr("données de canal trop courtes pour leur rectangle", "channel data too short for its rectangle"));
  switch (compression) {
    case kRaw:
      return decode_raw(data, shape, sink);
    case kRle:
      return decode_rle(data, shape, sink);
    case kZip:
      return decode_zip(data, shape, false, sink);
    case kZipPredicted:
      return decode_zip(data, shape, true, sink);
    default:
      return fault(tr("compression de canal inconnue", "unknown channel compression"));
  }
}

}  // namespace morv::psd
