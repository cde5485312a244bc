#include "io/base64.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "base/i18n.hpp"
#include "base/labelled.hpp"

#if defined(__x86_64__)
#include <immintrin.h>
#define MORV_BASE64_AVX2 1
#endif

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

#if defined(MORV_BASE64_AVX2)
// Eight groups (32 characters) per step, each character classified by two
// nibble lookups (it is in the alphabet exactly when the entries of its low
// and its high nibble share no bit) and turned into its six bits by adding
// the offset of its range. Each step stores 32 bytes of which 24 count, so it
// runs only while three more groups follow to own the other 8. Returns the
// groups done; `bad` is set when a character is outside the alphabet.
__attribute__((target("avx2"))) size_t decode_groups_avx2(const unsigned char* in, size_t groups,
                                                          uint8_t* out, bool& bad) {
  const __m256i lut_lo = _mm256_setr_epi8(
      0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x13, 0x1A, 0x1B, 0x1B, 0x1B,
      0x1A, 0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x13, 0x1A, 0x1B, 0x1B,
      0x1B, 0x1A);
  const __m256i lut_hi = _mm256_setr_epi8(
      0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10,
      0x10, 0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10,
      0x10, 0x10);
  // What a character adds to become its six bits, by its high nibble ("/"
  // looked up one place lower, since "+" shares its nibble).
  const __m256i lut_roll =
      _mm256_setr_epi8(0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16, 19, 4, -65,
                       -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0);
  const __m256i mask_2f = _mm256_set1_epi8(0x2F);
  const __m256i pack_bytes = _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1,
                                              -1, 2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1,
                                              -1, -1);
  const __m256i pack_lanes = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7);
  __m256i fault = _mm256_setzero_si256();
  size_t g = 0;
  for (; g + 11 <= groups; g += 8, in += 32, out += 24) {
    const __m256i text = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
    // The shift brings bits of the next byte above the nibble; the mask keeps
    // the top bit clear, and the lookups read only the low four.
    const __m256i hi_nibbles = _mm256_and_si256(_mm256_srli_epi32(text, 4), mask_2f);
    const __m256i lo_nibbles = _mm256_and_si256(text, mask_2f);
    const __m256i hi = _mm256_shuffle_epi8(lut_hi, hi_nibbles);
    const __m256i lo = _mm256_shuffle_epi8(lut_lo, lo_nibbles);
    fault = _mm256_or_si256(fault, _mm256_and_si256(lo, hi));
    const __m256i is_slash = _mm256_cmpeq_epi8(text, mask_2f);
    const __m256i roll = _mm256_shuffle_epi8(lut_roll, _mm256_add_epi8(is_slash, hi_nibbles));
    const __m256i sextets = _mm256_add_epi8(text, roll);
    // Pairs of sextets into 12 bits, pairs of those into 24, then the three
    // bytes of each group high first, the lanes' 12 bytes side by side.
    const __m256i twelve = _mm256_maddubs_epi16(sextets, _mm256_set1_epi32(0x01400140));
    const __m256i twenty_four = _mm256_madd_epi16(twelve, _mm256_set1_epi32(0x00011000));
    const __m256i packed = _mm256_permutevar8x32_epi32(
        _mm256_shuffle_epi8(twenty_four, pack_bytes), pack_lanes);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), packed);
  }
  bad = !_mm256_testz_si256(fault, fault);
  return g;
}

bool has_avx2() {
  static const bool yes = __builtin_cpu_supports("avx2");
  return yes;
}
#endif

// Decodes `groups` full groups (no padding) from `in` into `out`, which does
// not overlap it. False when a character is outside the alphabet.
bool decode_full_groups(const unsigned char* in, size_t groups, uint8_t* out) {
  uint32_t bad = 0;
  size_t g = 0;
#if defined(MORV_BASE64_AVX2)
  if (has_avx2()) {
    bool wide_bad = false;
    g = decode_groups_avx2(in, groups, out, wide_bad);
    if (wide_bad) bad = kBadBit;
    in += g * 4;
    out += g * 3;
  }
#endif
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
  return Error{labelled(tr("base64 invalide", "invalid base64"), tr(why_fr, why_en))};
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

// The last group, read apart from the others: it alone may end in "=" filler,
// which sets the decoded size.
struct LastGroup {
  size_t padding = 0;
  bool in_alphabet = true;
  bool zero_fill = true;  // the bits under the "=" filler
  uint32_t bits = 0;
};

LastGroup check_last_group(std::string_view text) {
  LastGroup last;
  if (text.empty()) return last;
  last.padding = text.back() != '=' ? 0 : text[text.size() - 2] == '=' ? 2 : 1;
  const auto* in = reinterpret_cast<const unsigned char*>(text.data() + text.size() - 4);
  for (size_t k = 0; k < 4 - last.padding; ++k) {
    const uint8_t d = kDecode[in[k]];
    if (d == kInvalid) last.in_alphabet = false;
    last.bits |= (uint32_t{d} & 63) << (18 - 6 * k);
  }
  // An encoder never writes bits under the filler.
  last.zero_fill = !((last.padding == 1 && (last.bits & 0xff) != 0) ||
                     (last.padding == 2 && (last.bits & 0xffff) != 0));
  return last;
}

Error outside_alphabet() {
  return invalid("caractère hors alphabet", "character outside the alphabet");
}

// Checked after every other group, as the refusals have always been ordered:
// a character outside the alphabet anywhere comes before the filler bits.
Error last_group_refusal(const LastGroup& last) {
  if (!last.in_alphabet) return outside_alphabet();
  return invalid("bits de remplissage non nuls", "non-zero padding bits");
}

void put_last_group(const LastGroup& last, uint8_t* out, size_t rest) {
  out[0] = static_cast<uint8_t>(last.bits >> 16);
  if (rest > 1) out[1] = static_cast<uint8_t>(last.bits >> 8);
  if (rest > 2) out[2] = static_cast<uint8_t>(last.bits);
}

// Groups decoded per step in place: the step's bytes go through a buffer on
// the stack (still in the first-level cache) and are copied over the text
// only once the whole step is known to be in the alphabet.
constexpr size_t kStepGroups = 1024;

}  // namespace

Result<std::vector<uint8_t>> base64_decode(std::string_view text) {
  if (text.size() % 4 != 0) {
    return invalid("longueur non multiple de 4", "length is not a multiple of 4");
  }
  if (text.empty()) return std::vector<uint8_t>();
  const LastGroup last = check_last_group(text);
  const size_t groups = text.size() / 4;
  const size_t decoded = groups * 3 - last.padding;
  std::vector<uint8_t> out;
  out.reserve(decoded);
  out.resize(decoded);
  // One pass: the bytes of a refused text are dropped with it.
  if (!decode_full_groups(reinterpret_cast<const unsigned char*>(text.data()), groups - 1,
                          out.data())) {
    return outside_alphabet();
  }
  if (!last.in_alphabet || !last.zero_fill) return last_group_refusal(last);
  put_last_group(last, out.data() + (groups - 1) * 3, decoded - (groups - 1) * 3);
  return out;
}

Result<size_t> base64_decode_in_place(std::span<char> text) {
  if (text.size() % 4 != 0) {
    return invalid("longueur non multiple de 4", "length is not a multiple of 4");
  }
  if (text.empty()) return size_t{0};
  const LastGroup last = check_last_group(std::string_view(text.data(), text.size()));
  const size_t groups = text.size() / 4;
  const size_t decoded = groups * 3 - last.padding;
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  auto* out = reinterpret_cast<uint8_t*>(text.data());
  uint8_t step[kStepGroups * 3];
  for (size_t g = 0; g + 1 < groups; g += kStepGroups) {
    const size_t n = std::min(kStepGroups, groups - 1 - g);
    if (!decode_full_groups(in + g * 4, n, step)) {
      // The steps before this one are decoded already: strict decoding
      // encodes them back to the same characters.
      base64_encode_back_in_place(text, g * 3);
      return outside_alphabet();
    }
    std::memcpy(out + g * 3, step, n * 3);
  }
  if (!last.in_alphabet || !last.zero_fill) {
    base64_encode_back_in_place(text, (groups - 1) * 3);
    return last_group_refusal(last);
  }
  put_last_group(last, out + (groups - 1) * 3, decoded - (groups - 1) * 3);
  return decoded;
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
