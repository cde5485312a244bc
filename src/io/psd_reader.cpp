// Sections: byte cursor; header; layer names; layer records; channel data of
// the layers; merged image; the body's walk through the file's sections.
#include "io/psd_reader.hpp"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "io/psd_channels.hpp"
#include "base/i18n.hpp"
#include "jobs/cancel_point.hpp"
#include "model/image_size.hpp"
#include "base/text_util.hpp"

namespace morv {
namespace {

// The reader's descriptions, in the interface's language.
Error fault(std::string_view text) { return Error{std::string(text)}; }

// Big-endian reads that never pass the end: a short read sets `failed` and
// yields zeros or an empty span, so callers check once per section.
class Cursor {
 public:
  explicit Cursor(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  // pos_ stays at or below the size, so this subtraction cannot wrap.
  size_t left() const { return bytes_.size() - pos_; }
  bool failed() const { return failed_; }

  // The position moves only here. The length is 64 bits wide so that a sum of channel lengths can
  // be passed without narrowing, and the comparison with left() avoids adding to pos_, which could
  // overflow on a huge length.
  std::span<const uint8_t> take(uint64_t n) {
    if (n > left()) {
      // Jumping to the end makes later non-empty reads fail too, and `failed_` is not reset. One
      // check after a group of reads therefore covers them together.
      failed_ = true;
      pos_ = bytes_.size();
      return {};
    }
    auto out = bytes_.subspan(pos_, static_cast<size_t>(n));
    pos_ += static_cast<size_t>(n);
    return out;
  }
  // Bytes 01 02 give (0x01 << 8) | 0x02 = 258. After a short read the span is empty, the loop does
  // not run and the result is 0.
  uint32_t be(size_t n) {
    auto b = take(n);
    uint32_t v = 0;
    for (uint8_t byte : b) v = (v << 8) | byte;
    return v;
  }
  uint8_t u8() { return static_cast<uint8_t>(be(1)); }
  uint16_t u16() { return static_cast<uint16_t>(be(2)); }
  uint32_t u32() { return be(4); }
  // The two bytes are reread as signed: 0xFFFF becomes -1, the channel id of transparency.
  int16_t i16() { return static_cast<int16_t>(u16()); }
  int32_t i32() { return static_cast<int32_t>(u32()); }
  // The view points into the file's bytes, so it must not outlive them. After a short read it is
  // empty rather than `n` characters long.
  std::string_view text(size_t n) {
    auto b = take(n);
    return {reinterpret_cast<const char*>(b.data()), b.size()};
  }

 private:
  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
  bool failed_ = false;
};

// ---- layer names

// The 32 characters Windows-1252 puts in 0x80–0x9F (0 where it has none).
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

// Bytes that form valid UTF-8 are kept as they are; otherwise each byte is taken as one
// Windows-1252 character. 63 61 66 E9 is not valid UTF-8 and becomes "café".
std::string pascal_name(std::string_view raw) {
  if (is_valid_utf8(raw)) return std::string(raw);
  std::string out;
  for (unsigned char c : raw) {
    char32_t scalar = c;
    // Only 0x80–0x9F needs the table; from 0xA0 up the byte equals its code point. 0x80 gives
    // U+20AC, while 0x81 has a zero entry and gives U+FFFD.
    if (c >= 0x80 && c < 0xA0) scalar = kCp1252High[c - 0x80] ? kCp1252High[c - 0x80] : 0xFFFD;
    append_utf8(out, scalar);
  }
  return out;
}

std::string utf16_name(Cursor& block) {
  const uint32_t units = block.u32();
  // Compared in 64 bits, since doubling a 32-bit count could wrap. Past this test the loop's reads
  // cannot run short.
  if (uint64_t{units} * 2 > block.left()) return {};
  std::string out;
  for (uint32_t i = 0; i < units; ++i) {
    char32_t c = block.u16();
    // A high surrogate joins the unit after it: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
    // 0x1F600. If the second unit is not a low surrogate, the two together become one U+FFFD.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < units) {
      const char32_t low = block.u16();
      ++i;
      c = (low >= 0xDC00 && low < 0xE000) ? 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00)
                                          : 0xFFFD;
    } else if (c >= 0xD800 && c < 0xE000) {
      // Reached by a low surrogate with no high one before it, or by a high one in the last
      // position.
      c = 0xFFFD;
    }
    if (c == 0 && i + 1 == units) break;  // writers often end the name with a NUL
    append_utf8(out, c);
  }
  return out;
}

// ---- layer records

struct ChannelInfo {
  int16_t id = 0;
  uint32_t length = 0;  // includes the 2-byte compression field
};

// What one layer record says before its pixels are decoded. The channels stay in file order,
// because their data is found by adding up the lengths of those before. A group's channels are
// kept as well, since their bytes must still be stepped over.
struct Record {
  PsdLayer layer;
  std::vector<ChannelInfo> channels;
  bool group = false;  // a group's opening or closing record: left out
};

// Mask data, blending ranges, Pascal name, then tagged blocks up to the end.
void read_extra(std::span<const uint8_t> extra, Record& record) {
  // The cursor sees only this record's extra data, so a wrong length in it cannot reach into the
  // next record.
  Cursor c(extra);
  c.take(c.u32());  // layer mask
  c.take(c.u32());  // blending ranges
  const uint8_t name_length = c.u8();
  std::string_view name = c.text(name_length);
  // The length byte and the name together are padded to a multiple of 4: a name of 5 bytes takes 6
  // and skips 2, a name of 3 takes 4 and skips none.
  c.take((4 - (1 + name_length) % 4) % 4);
  // Damage in the extra data is not a fault of the file: the record goes on with whatever was read
  // up to that point.
  if (c.failed()) return;
  record.layer.name = pascal_name(name);
  // A block's signature, key and length take 12 bytes; fewer than that cannot start another block.
  while (c.left() >= 12) {
    std::string_view signature = c.text(4);
    if (signature != "8BIM" && signature != "8B64") break;
    std::string_view key = c.text(4);
    const uint32_t length = c.u32();
    // Each block gets its own cursor, so a short read inside it does not mark `c` as failed or
    // shift the walk to the next block.
    Cursor block(c.take(length));
    if (c.failed()) break;
    // Blocks are padded to an even length, so 7 bytes occupy 8. The last block may lack its
    // padding, hence the test on what is left.
    if (length % 2 && c.left() > 0) c.take(1);
    if (key == "luni") {
      std::string name16 = utf16_name(block);
      // The Unicode name replaces the Pascal one read earlier. A block too short to hold its count
      // leaves the Pascal name in place.
      if (!block.failed()) record.layer.name = std::move(name16);
    } else if (key == "lsct" || key == "lsdk") {
      const uint32_t type = block.u32();
      // Type 0, or a block too short to hold a type, leaves an ordinary layer.
      record.group = !block.failed() && type >= 1 && type <= 3;
    }
  }
}

Result<Record> read_record(Cursor& c) {
  Record record;
  // The corners are widened to 64 bits so that the differences cannot overflow: from -2147483648
  // to 2147483647 is 4294967295, too large for an int32_t.
  const int64_t top = c.i32();
  const int64_t left = c.i32();
  const int64_t bottom = c.i32();
  const int64_t right = c.i32();
  const uint16_t channel_count = c.u16();
  if (c.failed()) return fault(tr("enregistrement de calque tronqué", "truncated layer record"));
  const int64_t width = right - left;
  const int64_t height = bottom - top;
  if (width < 0 || height < 0) return fault(tr("rectangle de calque inversé", "inverted layer rectangle"));
  // Checked before the loop, which does not look at failed(): the bound limits how many entries a
  // truncated record can add.
  if (channel_count > kMaxPsdChannels) return fault(tr("trop de canaux dans un calque", "too many channels in a layer"));
  for (uint16_t i = 0; i < channel_count; ++i) {
    const int16_t id = c.i16();
    record.channels.push_back({id, c.u32()});
  }
  std::string_view signature = c.text(4);
  std::string_view key = c.text(4);
  record.layer.opacity = c.u8();
  c.u8();  // clipping: not carried over
  const uint8_t flags = c.u8();
  c.u8();
  std::span<const uint8_t> extra = c.take(c.u32());
  // This one test covers the reads since the channel list. It comes before the signature test so
  // that a cut file is reported as truncated, and it ensures that `key` holds its 4 characters for
  // the copy below.
  if (c.failed()) return fault(tr("enregistrement de calque tronqué", "truncated layer record"));
  if (signature != "8BIM") return fault(tr("signature de mode de fusion absente", "missing blend mode signature"));
  std::copy(key.begin(), key.end(), record.layer.blend_key.begin());
  // Bit 1 means hidden: flags of 2 hide the layer, flags of 8 leave it visible.
  record.layer.visible = (flags & 2) == 0;
  record.layer.left = static_cast<int32_t>(left);
  record.layer.top = static_cast<int32_t>(top);
  read_extra(extra, record);
  // Groups and empty boxes keep a width and height of 0, which later code takes to mean that there
  // are no pixels to decode.
  if (!record.group && width > 0 && height > 0) {
    // Sides past 32 bits are clamped: the guard refuses them all the same.
    const auto side = [](int64_t v) { return static_cast<uint32_t>(std::min<int64_t>(v, UINT32_MAX)); };
    Status size = check_image_size(side(width), side(height));
    if (!size) return fault(size.error());
    record.layer.width = static_cast<uint32_t>(width);
    record.layer.height = static_cast<uint32_t>(height);
  }
  return record;
}

// ---- channel data of the layers

// width × height pixels of `pixel`, made row by row: the first touch of a
// large layer's memory is a long step, which a job's cancel interrupts.
std::vector<uint8_t> blank_rows(uint32_t width, uint32_t height, std::array<uint8_t, 4> pixel) {
  std::vector<uint8_t> rgba;
  const size_t row_bytes = size_t{width} * 4;
  // The whole size is reserved first, so that growing by rows does not move the pixels and a lack
  // of memory shows before any row is written.
  rgba.reserve(row_bytes * height);
  for (uint32_t y = 0; y < height; ++y) {
    cancel_point();
    const size_t at = rgba.size();
    rgba.resize(at + row_bytes);
    for (size_t i = at; i < rgba.size(); i += 4) std::memcpy(rgba.data() + i, pixel.data(), 4);
  }
  return rgba;
}

bool used_channel(int16_t id, uint16_t colour_mode) {
  // Both passes of decode_layer and its indexing of `has` rely on this answer: only ids -1 to 2
  // get through, and 1 and 2 only in RGB. Other channels, such as masks, are stepped over.
  return id == -1 || id == 0 || (colour_mode == 3 && (id == 1 || id == 2));
}

// Writes each decoded row into the components listed in `targets`.
psd::RowSink component_sink(std::vector<uint8_t>& rgba, uint32_t width,
                            std::array<int, 3> targets, int count) {
  // The pixels are captured by reference, so the vector must outlive the sink and keep its size
  // while rows arrive. With a width of 10, sample 1 of row 2 for component 3 lands at 2 * 10 * 4 +
  // 3 + 4 = 87.
  return [&rgba, width, targets, count](uint32_t y, const uint8_t* samples) {
    uint8_t* row = rgba.data() + size_t{y} * width * 4;
    for (int t = 0; t < count; ++t) {
      uint8_t* out = row + targets[t];
      for (uint32_t x = 0; x < width; ++x) out[size_t{x} * 4] = samples[x];
    }
  };
}

// The components a channel fills: grey and a lone red also fill the missing
// green and blue.
int channel_targets(int16_t id, uint16_t colour_mode, bool has_green, bool has_blue,
                    std::array<int, 3>& targets) {
  if (id == -1) {
    targets[0] = 3;
    return 1;
  }
  // Grey gives components 0, 1 and 2. In RGB, a red channel with blue present but no green gives 0
  // and 1. At most three are listed, which is what `targets` holds.
  int count = 0;
  targets[count++] = id;
  if (id == 0 && (colour_mode == 1 || !has_green)) targets[count++] = 1;
  if (id == 0 && (colour_mode == 1 || !has_blue)) targets[count++] = 2;
  return count;
}

// Goes through the channels twice: first to check them and note which exist, then to decode. The
// second pass needs the first one's result, since red can only stand in for green or blue once
// their absence is known. `data` must be as long as the channel lengths added up, as read_layers
// takes it.
Status decode_layer(Record& record, std::span<const uint8_t> data, const PsdHeader& header) {
  PsdLayer& layer = record.layer;
  const psd::PlaneShape shape{layer.width, layer.height, header.depth};
  bool has[4] = {false, false, false, false};  // red, green, blue, transparency
  size_t offset = 0;
  // Every used channel is checked before the layer's pixels are allocated.
  for (const ChannelInfo& channel : record.channels) {
    std::span<const uint8_t> bytes = data.subspan(offset, channel.length);
    // Advanced before the skip below, or the channels after an unused one would be read from the
    // wrong place.
    offset += channel.length;
    if (!used_channel(channel.id, header.colour_mode)) continue;
    if (bytes.size() < 2) return fault(tr("canal sans champ de compression", "channel without a compression field"));
    const uint16_t compression = static_cast<uint16_t>((bytes[0] << 8) | bytes[1]);
    if (compression > psd::kZipPredicted) return fault(tr("compression de canal inconnue", "unknown channel compression"));
    if (!psd::plane_size_plausible(compression, bytes.size() - 2, shape))
      return fault(tr("données de canal trop courtes pour leur rectangle", "channel data too short for its rectangle"));
    has[channel.id == -1 ? 3 : channel.id] = true;
  }
  if (!has[0] && !has[1] && !has[2] && !has[3]) return fault(tr("calque sans canal de couleur", "layer without a colour channel"));
  // Components without a channel keep this value: black for colour, and opaque when the layer has
  // no transparency channel.
  layer.rgba = blank_rows(layer.width, layer.height, {0, 0, 0, has[3] ? uint8_t{0} : uint8_t{255}});
  offset = 0;
  for (const ChannelInfo& channel : record.channels) {
    std::span<const uint8_t> bytes = data.subspan(offset, channel.length);
    offset += channel.length;
    if (!used_channel(channel.id, header.colour_mode)) continue;
    std::array<int, 3> targets{};
    const int count = channel_targets(channel.id, header.colour_mode, has[1], has[2], targets);
    // The first pass made sure that used channels have these two bytes, so they are read here
    // without another test.
    const uint16_t compression = static_cast<uint16_t>((bytes[0] << 8) | bytes[1]);
    Status decoded = psd::decode_plane(compression, bytes.subspan(2), shape,
                                       component_sink(layer.rgba, layer.width, targets, count));
    if (!decoded) return decoded;
  }
  return Status::success();
}

// The layer records, checked against the section that holds them and the
// format's pixel bound; `c` is left at the start of the channel data.
Result<std::vector<Record>> read_records(Cursor& c) {
  // The count may be negative, with its absolute value as the number of layers: -3 means 3.
  // Widening to int first keeps -32768 representable once its sign is dropped.
  const int count = std::abs(int{c.i16()});
  std::vector<Record> records;
  uint64_t channel_bytes = 0;
  uint64_t pixels = 0;
  for (int i = 0; i < count; ++i) {
    Result<Record> record = read_record(c);
    if (!record) return Error{record.error()};
    for (const ChannelInfo& channel : record->channels) channel_bytes += channel.length;
    if (!record->group) pixels += uint64_t{record->layer.width} * record->layer.height;
    records.push_back(std::move(*record));
  }
  // The cursor now stands at the channel data, so left() is what the channels can use. Groups
  // count too. This test is what lets read_layers take each layer's bytes without checking for a
  // short read.
  if (channel_bytes > c.left()) return fault(tr("données de canaux plus longues que leur section", "channel data longer than its section"));
  // Each layer has passed the size guard alone; this bounds their sum.
  if (pixels > kMaxPsdLayerPixels) {
    return fault(std::string(tr("calques trop grands (", "layers too large (")) +
                 std::to_string(pixels) + " pixels, max " + std::to_string(kMaxPsdLayerPixels) +
                 ")");
  }
  return records;
}

Result<std::vector<PsdLayer>> read_layers(std::span<const uint8_t> info, const PsdHeader& header) {
  Cursor c(info);
  Result<std::vector<Record>> read = read_records(c);
  if (!read) return Error{read.error()};
  std::vector<Record>& records = *read;
  std::vector<PsdLayer> layers;
  for (Record& record : records) {
    // Thousands of small layers add up to seconds as surely as a large one.
    cancel_point();
    uint64_t length = 0;
    for (const ChannelInfo& channel : record.channels) length += channel.length;
    // Taken before groups are skipped, because a group's channel bytes also lie between those of
    // its neighbours.
    std::span<const uint8_t> data = c.take(length);
    if (record.group) continue;
    // A layer with an empty box is still returned, without pixels, so its name and settings are
    // kept.
    if (record.layer.width > 0 && record.layer.height > 0) {
      Status decoded = decode_layer(record, data, header);
      if (!decoded) return Error{decoded.error()};
    }
    layers.push_back(std::move(record.layer));
  }
  return layers;
}

// ---- merged image

Result<std::vector<uint8_t>> read_merged(std::span<const uint8_t> data, const PsdHeader& header) {
  if (data.size() < 2) return fault(tr("image fusionnée absente", "missing merged image"));
  const uint16_t compression = static_cast<uint16_t>((data[0] << 8) | data[1]);
  if (compression > psd::kZipPredicted) return fault(tr("compression de l'image fusionnée inconnue", "unknown compression of the merged image"));
  // Every channel's rows follow one another, as one tall plane.
  const psd::PlaneShape shape{header.width, header.height * uint32_t{header.channels},
                              header.depth};
  // With 3 channels of 100 rows the plane has 300 rows. The header's bounds keep that product
  // within 32 bits: 30000 * 56 = 1680000.
  if (!psd::plane_size_plausible(compression, data.size() - 2, shape))
    return fault(tr("image fusionnée tronquée", "truncated merged image"));
  const int colours = header.colour_mode == 3 ? 3 : 1;
  // The first channel after the colours is taken as transparency: the fourth in RGB, the second in
  // grey.
  const bool has_alpha = header.channels > colours;
  std::vector<uint8_t> rgba = blank_rows(header.width, header.height, {255, 255, 255, 255});
  const uint32_t height = header.height;
  const uint32_t width = header.width;
  Status decoded = psd::decode_plane(
      compression, data.subspan(2), shape, [&](uint32_t row, const uint8_t* samples) {
        const uint32_t channel = row / height;
        // Channels past the transparency are decoded along with the rest of the plane, but their
        // rows are dropped here.
        if (channel > uint32_t(colours) || (channel == uint32_t(colours) && !has_alpha)) return;
        uint8_t* out = rgba.data() + size_t{row % height} * width * 4;
        const bool grey = colours == 1 && channel == 0;
        const uint32_t component = channel == uint32_t(colours) ? 3 : channel;
        for (uint32_t x = 0; x < width; ++x) {
          if (grey) {
            out[4 * x] = out[4 * x + 1] = out[4 * x + 2] = samples[x];
          } else {
            out[4 * x + component] = samples[x];
          }
        }
      });
  if (!decoded) return Error{decoded.error()};
  return rgba;
}

// Some writers keep the layers of a 16-bit file in an 'Lr16' block after the
// global mask data instead of the layer info, which they leave empty.
std::span<const uint8_t> deep_layer_info(Cursor& section) {
  // The cursor must stand just after the layer info, where the global mask begins.
  section.take(section.u32());  // global layer mask
  while (section.left() >= 12) {
    std::string_view signature = section.text(4);
    if (signature != "8BIM" && signature != "8B64") break;
    std::string_view key = section.text(4);
    std::span<const uint8_t> data = section.take(section.u32());
    if (section.failed()) break;
    if (key == "Lr16") return data;
    if (data.size() % 2 && section.left() > 0) section.take(1);
  }
  // An empty span means no layers, and the merged image is used instead.
  return {};
}

// Both spans point into the file's bytes, which must stay in memory while they are used.
struct Sections {
  std::span<const uint8_t> layer_info;
  std::span<const uint8_t> merged;
};

// The layer info and the merged image data.
Result<Sections> read_sections(std::span<const uint8_t> bytes, const PsdHeader& header) {
  Cursor c(bytes);
  // The header read by read_psd_header: 4 + 2 + 6 + 2 + 4 + 4 + 2 + 2 = 26 bytes.
  c.take(26);
  c.take(c.u32());  // colour mode data
  c.take(c.u32());  // image resources
  std::span<const uint8_t> layer_section = c.take(c.u32());
  if (c.failed()) return fault(tr("sections tronquées", "truncated sections"));
  Cursor section(layer_section);
  Sections out;
  out.layer_info = section.take(section.u32());
  // An empty section also fails to yield a length, but that only means a file without layers. A
  // section that has bytes and still runs short is truncated.
  if (section.failed() && !layer_section.empty())
    return fault(tr("informations de calques tronquées", "truncated layer information"));
  if (out.layer_info.empty() && header.depth == 16) out.layer_info = deep_layer_info(section);
  // The rest of the file, possibly empty; that becomes a fault only if read_merged is called on
  // it.
  out.merged = c.take(c.left());
  return out;
}

}  // namespace

// Reads the fields first and judges them afterwards, so that a cut header is reported as truncated
// and not as a bad value. The functions that take a PsdHeader count on these checks: sides of at
// least 1, a depth of 8 or 16, and three channels or more in RGB.
Result<PsdHeader> read_psd_header(std::span<const uint8_t> bytes) {
  Cursor c(bytes);
  std::string_view signature = c.text(4);
  const uint16_t version = c.u16();
  std::span<const uint8_t> reserved = c.take(6);
  PsdHeader header;
  header.channels = c.u16();
  header.height = c.u32();
  header.width = c.u32();
  header.depth = c.u16();
  header.colour_mode = c.u16();
  if (c.failed()) return fault(tr("en-tête tronqué", "truncated header"));
  if (signature != "8BPS") return fault(tr("signature 8BPS absente", "missing 8BPS signature"));
  if (version == 2) return fault(tr("fichier PSB (version 2) non pris en charge", "PSB file (version 2) not supported"));
  if (version != 1) return fault(std::string(tr("version ", "unknown version ")) + std::to_string(version) +
                 std::string(tr(" inconnue", "")));
  if (std::any_of(reserved.begin(), reserved.end(), [](uint8_t b) { return b != 0; }))
    return fault(tr("octets réservés non nuls", "non-zero reserved bytes"));
  if (header.channels < 1 || header.channels > kMaxPsdChannels)
    return fault(tr("nombre de canaux hors de 1 à 56", "channel count outside 1 to 56"));
  if (header.width < 1 || header.width > kMaxPsdSide || header.height < 1 ||
      header.height > kMaxPsdSide)
    return fault(tr("dimensions hors de 1 à 30000 pixels", "dimensions outside 1 to 30000 pixels"));
  if (header.depth != 8 && header.depth != 16)
    return fault(std::string(tr("profondeur de ", "depth of ")) + std::to_string(header.depth) +
                 std::string(tr(" bits non prise en charge", " bits not supported")));
  if (header.colour_mode != 1 && header.colour_mode != 3)
    return fault(std::string(tr("mode de couleur ", "colour mode ")) +
                 std::to_string(header.colour_mode) +
                 std::string(tr(" non pris en charge", " not supported")));
  if (header.colour_mode == 3 && header.channels < 3) return fault(tr("image RVB de moins de 3 canaux", "RGB image with fewer than 3 channels"));
  return header;
}

// Follows the same sections and records as read_psd_body but decodes no channel, so the memory
// needed can be judged first. The two must agree on which pictures get decoded, or that estimate
// is wrong.
Result<std::vector<PsdPictureSize>> psd_picture_sizes(std::span<const uint8_t> bytes,
                                                      const PsdHeader& header) {
  Result<Sections> sections = read_sections(bytes, header);
  if (!sections) return Error{sections.error()};
  std::vector<PsdPictureSize> sizes;
  // Kept apart from `sizes`, because a file with only empty layers has layers but no picture, and
  // its merged image is not decoded either.
  bool any_layer = false;
  if (!sections->layer_info.empty()) {
    Cursor c(sections->layer_info);
    Result<std::vector<Record>> records = read_records(c);
    if (!records) return Error{records.error()};
    for (const Record& record : *records) {
      if (record.group) continue;
      any_layer = true;
      if (record.layer.width > 0 && record.layer.height > 0) {
        const PsdLayer& layer = record.layer;
        sizes.push_back({layer.width, layer.height, layer.visible, layer.opacity, layer.blend_key});
      }
    }
  }
  if (!any_layer) sizes.push_back({header.width, header.height});
  return sizes;
}

// `header` must be the one read_psd_header accepted for these same bytes.
Result<PsdImage> read_psd_body(std::span<const uint8_t> bytes, const PsdHeader& header) {
  Result<Sections> sections = read_sections(bytes, header);
  if (!sections) return Error{sections.error()};
  PsdImage image;
  image.header = header;
  if (!sections->layer_info.empty()) {
    Result<std::vector<PsdLayer>> layers = read_layers(sections->layer_info, header);
    if (!layers) return Error{layers.error()};
    image.layers = std::move(*layers);
  }
  // Also true when the records were groups only, since read_layers leaves those out.
  if (image.layers.empty()) {
    Result<std::vector<uint8_t>> merged = read_merged(sections->merged, header);
    if (!merged) return Error{merged.error()};
    image.merged = std::move(*merged);
  }
  return image;
}

}  // namespace morv
