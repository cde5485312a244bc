#include "io/base64.hpp"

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

// Decodes `groups` full groups (no padding) from `in` into `out`. False when
// a character is outside the alphabet.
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

Result<std::vector<uint8_t>> base64_decode(std::string_view text) {
  if (text.size() % 4 != 0) {
    return invalid("longueur non multiple de 4", "length is not a multiple of 4");
  }
  if (text.empty()) return std::vector<uint8_t>();
  const size_t padding = text.back() != '=' ? 0 : text[text.size() - 2] == '=' ? 2 : 1;
  const size_t groups = text.size() / 4;
  std::vector<uint8_t> out(groups * 3 - padding);
  // Every group but the last holds four alphabet characters; a stray "=" in
  // them is outside the alphabet like any other.
  if (!decode_full_groups(reinterpret_cast<const unsigned char*>(text.data()), groups - 1,
                          out.data())) {
    return invalid("caractère hors alphabet", "character outside the alphabet");
  }
  const size_t i = text.size() - 4;
  uint32_t v = 0;
  for (size_t k = 0; k < 4 - padding; ++k) {
    const uint8_t d = kDecode[static_cast<uint8_t>(text[i + k])];
    if (d == kInvalid) return invalid("caractère hors alphabet", "character outside the alphabet");
    v |= uint32_t{d} << (18 - 6 * k);
  }
  // Bits under the filler must be zero, or the text is not one an encoder
  // writes.
  if ((padding == 1 && (v & 0xff) != 0) || (padding == 2 && (v & 0xffff) != 0)) {
    return invalid("bits de remplissage non nuls", "non-zero padding bits");
  }
  uint8_t* last = out.data() + (groups - 1) * 3;
  last[0] = static_cast<uint8_t>(v >> 16);
  if (padding < 2) last[1] = static_cast<uint8_t>(v >> 8);
  if (padding < 1) last[2] = static_cast<uint8_t>(v);
  return out;
}

}  // namespace morv
