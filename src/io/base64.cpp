#include "io/base64.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "i18n.hpp"

namespace morv {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr uint8_t kInvalid = 0xff;

constexpr std::array<uint8_t, 256> make_decode_table() {
  std::array<uint8_t, 256> table{};
  for (auto& v : table) v = kInvalid;
  for (uint8_t i = 0; i < 64; ++i) table[static_cast<uint8_t>(kAlphabet[i])] = i;
  return table;
}
constexpr std::array<uint8_t, 256> kDecode = make_decode_table();

// One table per place in a group of four: the character's six bits already
// shifted to their place in the group's 24 bits, or bit 24 for a character
// outside the alphabet, so that a group is four loads and three ORs and a
// whole run is checked once at its end.
constexpr uint32_t kBadBit = uint32_t{1} << 24;
using PlaceTable = std::array<uint32_t, 256>;
constexpr PlaceTable make_place_table(int shift) {
  PlaceTable table{};
  for (size_t c = 0; c < 256; ++c) {
    table[c] = kDecode[c] == kInvalid ? kBadBit : uint32_t{kDecode[c]} << shift;
  }
  return table;
}
constexpr PlaceTable kPlace0 = make_place_table(18);
constexpr PlaceTable kPlace1 = make_place_table(12);
constexpr PlaceTable kPlace2 = make_place_table(6);
constexpr PlaceTable kPlace3 = make_place_table(0);

inline uint32_t group_bits(const unsigned char* in) {
  return kPlace0[in[0]] | kPlace1[in[1]] | kPlace2[in[2]] | kPlace3[in[3]];
}

// The bits of a last group, its "=" filler read as zero bits.
inline uint32_t group_bits_or_zero(const unsigned char* in) {
  uint32_t v = 0;
  for (int k = 0; k < 4; ++k) {
    if (in[k] != '=') v |= uint32_t{kDecode[in[k]]} << (18 - 6 * k);
  }
  return v;
}

// Decodes `groups` full groups (no padding) from `in` into `out`, which may
// be `in` itself. False when a character is outside the alphabet.
bool decode_full_groups(const unsigned char* in, size_t groups, uint8_t* out) {
  uint32_t bad = 0;
  size_t g = 0;
  // Two groups per step, written as one 8-byte store of which 6 count: a
  // third group always follows, so the 2 extra bytes are its own.
  for (; std::endian::native == std::endian::little && g + 3 <= groups; g += 2, in += 8, out += 6) {
    const uint32_t a = group_bits(in);
    const uint32_t b = group_bits(in + 4);
    bad |= a | b;
    const uint64_t six =
        uint64_t{__builtin_bswap32(a << 8)} | (uint64_t{__builtin_bswap32(b << 8)} << 24);
    std::memcpy(out, &six, 8);
  }
  for (; g < groups; ++g, in += 4, out += 3) {
    const uint32_t v = group_bits(in);
    bad |= v;
    out[0] = static_cast<uint8_t>(v >> 16);
    out[1] = static_cast<uint8_t>(v >> 8);
    out[2] = static_cast<uint8_t>(v);
  }
  return (bad & kBadBit) == 0;
}

Error invalid(std::string_view why_fr, std::string_view why_en) {
  return Error{std::string(tr("base64 invalide", "invalid base64")) + " : " +
               std::string(tr(why_fr, why_en))};
}

}  // namespace

std::string base64_encode(std::span<const uint8_t> bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const uint32_t v = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  const size_t rest = bytes.size() - i;
  if (rest == 1) {
    const uint32_t v = uint32_t{bytes[i]} << 16;
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += "==";
  } else if (rest == 2) {
    const uint32_t v = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8);
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

namespace {

// The decoded size of a text that passes every check, or the message.
Result<size_t> checked_size(std::string_view text) {
  if (text.size() % 4 != 0) {
    return invalid("longueur non multiple de 4", "length is not a multiple of 4");
  }
  if (text.empty()) return size_t{0};
  const size_t padding = text.back() != '=' ? 0 : text[text.size() - 2] == '=' ? 2 : 1;
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  // Every group but the last holds four alphabet characters; a stray "=" in
  // them is outside the alphabet like any other.
  uint32_t bad = 0;
  for (size_t g = 0; g + 1 < text.size() / 4; ++g, in += 4) bad |= group_bits(in);
  if ((bad & kBadBit) != 0) {
    return invalid("caractère hors alphabet", "character outside the alphabet");
  }
  uint32_t v = 0;
  for (size_t k = 0; k < 4 - padding; ++k) {
    const uint8_t d = kDecode[in[k]];
    if (d == kInvalid) return invalid("caractère hors alphabet", "character outside the alphabet");
    v |= uint32_t{d} << (18 - 6 * k);
  }
  // Bits under the filler must be zero, or the text is not one an encoder
  // writes.
  if ((padding == 1 && (v & 0xff) != 0) || (padding == 2 && (v & 0xffff) != 0)) {
    return invalid("bits de remplissage non nuls", "non-zero padding bits");
  }
  return text.size() / 4 * 3 - padding;
}

// Decodes a text that passed checked_size into `out` (`decoded` bytes). The
// output never runs ahead of the input, so `out` may be the text itself.
void decode_checked(const char* text, size_t size, size_t decoded, uint8_t* out) {
  if (size == 0) return;
  const size_t groups = size / 4;
  const auto* in = reinterpret_cast<const unsigned char*>(text);
  (void)decode_full_groups(in, groups - 1, out);
  const uint32_t v = group_bits_or_zero(in + (groups - 1) * 4);
  uint8_t* last = out + (groups - 1) * 3;
  const size_t rest = decoded - (groups - 1) * 3;
  last[0] = static_cast<uint8_t>(v >> 16);
  if (rest > 1) last[1] = static_cast<uint8_t>(v >> 8);
  if (rest > 2) last[2] = static_cast<uint8_t>(v);
}

}  // namespace

Result<std::vector<uint8_t>> base64_decode(std::string_view text) {
  Result<size_t> size = checked_size(text);
  if (!size) return Error{size.error()};
  std::vector<uint8_t> out(*size);
  decode_checked(text.data(), text.size(), *size, out.data());
  return out;
}

Result<size_t> base64_decode_in_place(std::span<char> text) {
  Result<size_t> size = checked_size(std::string_view(text.data(), text.size()));
  if (!size) return size;
  decode_checked(text.data(), text.size(), *size, reinterpret_cast<uint8_t*>(text.data()));
  return size;
}

void base64_encode_back_in_place(std::span<char> text, size_t decoded) {
  auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const size_t groups = (decoded + 2) / 3;
  // From the last group down: group g reads bytes [3g, 3g + 3) before writing
  // characters [4g, 4g + 4), and 4g >= 3g leaves every byte still to read
  // below the writes.
  for (size_t g = groups; g-- > 0;) {
    const size_t n = std::min<size_t>(3, decoded - g * 3);
    uint32_t v = uint32_t{bytes[g * 3]} << 16;
    if (n > 1) v |= uint32_t{bytes[g * 3 + 1]} << 8;
    if (n > 2) v |= bytes[g * 3 + 2];
    char* out = text.data() + g * 4;
    out[0] = kAlphabet[v >> 18];
    out[1] = kAlphabet[(v >> 12) & 63];
    out[2] = n > 1 ? kAlphabet[(v >> 6) & 63] : '=';
    out[3] = n > 2 ? kAlphabet[v & 63] : '=';
  }
}

}  // namespace morv
