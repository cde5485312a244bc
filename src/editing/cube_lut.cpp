#include "editing/cube_lut.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "base/i18n.hpp"
#include "base/text_util.hpp"

namespace morv {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool equals_ignoring_case(std::string_view a, std::string_view lower) {
  if (a.size() != lower.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return true;
}

// Whether the unsigned decimal part of a number (no sign) would be above or
// below 1 in magnitude, judged from its digits and exponent: only used to
// place a value that the float conversion calls out of range.
bool magnitude_above_one(std::string_view body) {
  int64_t position = 0;  // decimal position of the first significant digit
  bool seen_point = false, found = false;
  int64_t integer_digits = 0, leading_fraction_zeros = 0;
  size_t i = 0;
  for (; i < body.size() && body[i] != 'e' && body[i] != 'E'; ++i) {
    const char c = body[i];
    if (c == '.') {
      seen_point = true;
      continue;
    }
    if (!found && c == '0') {
      if (seen_point) ++leading_fraction_zeros;
      continue;
    }
    if (!found) found = true;
    if (!seen_point) ++integer_digits;
  }
  if (!found) return false;
  position = integer_digits > 0 ? integer_digits : -leading_fraction_zeros;
  int64_t exponent = 0;
  if (i < body.size()) {
    ++i;
    bool negative = false;
    if (i < body.size() && (body[i] == '+' || body[i] == '-')) negative = body[i++] == '-';
    for (; i < body.size(); ++i) {
      exponent = std::min<int64_t>(exponent * 10 + (body[i] - '0'), int64_t{1} << 40);
    }
    if (negative) exponent = -exponent;
  }
  return position + exponent > 0;
}

// A whole token as a number: optional sign, digits with an optional point
// and fraction (or a fraction alone), an optional exponent; or inf, infinity
// and nan in any letter case. Nothing else (no hexadecimal, no "nan(…)").
std::optional<float> parse_number(std::string_view token) {
  bool negative = false;
  std::string_view body = token;
  if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
    negative = body[0] == '-';
    body.remove_prefix(1);
  }
  if (equals_ignoring_case(body, "inf") || equals_ignoring_case(body, "infinity")) {
    return negative ? -std::numeric_limits<float>::infinity()
                    : std::numeric_limits<float>::infinity();
  }
  if (equals_ignoring_case(body, "nan")) return std::numeric_limits<float>::quiet_NaN();
  size_t i = 0, digits = 0;
  while (i < body.size() && is_digit(body[i])) ++i, ++digits;
  if (i < body.size() && body[i] == '.') {
    ++i;
    while (i < body.size() && is_digit(body[i])) ++i, ++digits;
  }
  if (digits == 0) return std::nullopt;
  if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
    ++i;
    if (i < body.size() && (body[i] == '+' || body[i] == '-')) ++i;
    size_t exponent_digits = 0;
    while (i < body.size() && is_digit(body[i])) ++i, ++exponent_digits;
    if (exponent_digits == 0) return std::nullopt;
  }
  if (i != body.size()) return std::nullopt;
  float value = 0.0f;
  const auto [end, error] = std::from_chars(body.data(), body.data() + body.size(), value);
  if (error == std::errc::result_out_of_range) {
    value = magnitude_above_one(body) ? std::numeric_limits<float>::infinity() : 0.0f;
  } else if (error != std::errc() || end != body.data() + body.size()) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

// An optional "+" then decimal digits only, fitting 64 bits.
std::optional<uint64_t> parse_size(std::string_view text) {
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  for (char c : text) {
    if (!is_digit(c)) return std::nullopt;
  }
  uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

bool ascii_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The bytes of the white space that starts at `i`, 0 when none: tables are
// ASCII, so a byte below 0x80 is judged alone and only the others decoded.
size_t space_at(std::string_view text, size_t i) {
  if (static_cast<unsigned char>(text[i]) < 0x80) return ascii_space(text[i]) ? 1 : 0;
  size_t next = i;
  return is_unicode_space(next_scalar(text, next)) ? next - i : 0;
}

// The line without Unicode white space at either end.
std::string_view trim_line(std::string_view line) {
  while (!line.empty() && ascii_space(line.front())) line.remove_prefix(1);
  while (!line.empty() && ascii_space(line.back())) line.remove_suffix(1);
  if (!line.empty() && (static_cast<unsigned char>(line.front()) >= 0x80 ||
                        static_cast<unsigned char>(line.back()) >= 0x80)) {
    return trim_unicode(line);
  }
  return line;
}

// Adds a triplet when exactly three white-space separated tokens are numbers.
void read_data_line(std::string_view line, std::vector<LutColor>& samples) {
  std::array<float, 3> values{};
  int count = 0;
  size_t i = 0;
  while (i < line.size()) {
    const size_t start = i;
    while (i < line.size() && space_at(line, i) == 0) {
      if (static_cast<unsigned char>(line[i]) < 0x80) {
        ++i;
      } else {
        next_scalar(line, i);
      }
    }
    if (i > start) {
      if (const auto number = parse_number(line.substr(start, i - start))) {
        if (count < 3) values[count] = *number;
        if (++count > 3) return;
      }
    }
    while (i < line.size()) {
      const size_t n = space_at(line, i);
      if (n == 0) break;
      i += n;
    }
  }
  if (count == 3) samples.push_back({values[0], values[1], values[2]});
}

// n³ when it fits 64 bits.
std::optional<uint64_t> cube_of(uint64_t n) {
  uint64_t square = 0, cube = 0;
  if (__builtin_mul_overflow(n, n, &square) || __builtin_mul_overflow(square, n, &cube)) {
    return std::nullopt;
  }
  return cube;
}

}  // namespace

namespace {

// Calls `line` with every line that is neither blank nor a comment, trimmed;
// stops at the first line for which it returns false.
template <typename Visit>
void for_each_line(std::string_view text, Visit line_of) {
  while (!text.empty()) {
    const size_t lf = text.find('\n');
    std::string_view line = text.substr(0, lf);
    text = lf == std::string_view::npos ? std::string_view() : text.substr(lf + 1);
    if (lf != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = trim_line(line);
    if (line.empty() || line[0] == '#') continue;
    if (!line_of(line)) return;
  }
}

bool keyword_line(std::string_view line) {
  return line.starts_with("LUT_3D_SIZE") || line.starts_with("LUT_1D_SIZE") ||
         line.starts_with("TITLE") || line.starts_with("DOMAIN_MIN") ||
         line.starts_with("DOMAIN_MAX") || line.starts_with("LUT_3D_INPUT_RANGE");
}

std::string wrong_count(uint64_t expected) {
  return tr("nombre de triplets incorrect : attendu ", "wrong number of triplets : expected ")
             .data() +
         std::to_string(expected);
}

}  // namespace

std::variant<Lut3d, std::string> parse_cube_lut(std::string_view text, const SampleBudget& budget,
                                                ProgressSpan progress) {
  // Reported every so many lines, by the bytes read: a 256³ table is
  // sixteen million of them.
  constexpr uint64_t kLinesPerReport = 1 << 16;
  uint64_t lines = 0;
  bool stopped = false;
  const auto go_on = [&](std::string_view line, ProgressSpan span) {
    if (++lines % kLinesPerReport != 0) return true;
    stopped = !span.report(static_cast<uint64_t>(line.data() - text.data()), text.size());
    return !stopped;
  };
  const ProgressSpan keywords_part = progress.part(0.0, 0.3),
                     samples_part = progress.part(0.3, 1.0);
  // The keywords first, so that the declared count is known before any
  // sample is kept: a file may hold far more lines than it declares.
  std::optional<uint64_t> size;
  bool one_dimensional = false;
  for_each_line(text, [&](std::string_view line) {
    if (line.starts_with("LUT_3D_SIZE")) size = parse_size(trim_unicode(line.substr(11)));
    one_dimensional = line.starts_with("LUT_1D_SIZE");
    return !one_dimensional && go_on(line, keywords_part);
  });
  if (stopped) return std::string(tr("annulé", "cancelled"));
  if (one_dimensional) {
    return std::string(tr("LUT 1D non supportée (seules les LUT 3D le sont)",
                          "1D LUT not supported (only 3D LUTs are)"));
  }
  if (!size) return std::string(tr("LUT_3D_SIZE manquant", "LUT_3D_SIZE missing"));
  const std::optional<uint64_t> expected = cube_of(*size);
  if (*size < 2 || !expected) {
    return tr("LUT_3D_SIZE invalide : ", "invalid LUT_3D_SIZE : ").data() + std::to_string(*size);
  }
  // What will be kept at most: the declared count, and no more triplets than
  // the text can hold (each takes at least "0 0 0" and a line break).
  const uint64_t most = std::min<uint64_t>(*expected, (text.size() + 1) / 6);
  if (budget) {
    if (Status fits = budget(most * sizeof(LutColor)); !fits) return fits.error();
  }
  std::vector<LutColor> samples;
  samples.reserve(static_cast<size_t>(most));
  bool too_many = false;
  lines = 0;
  for_each_line(text, [&](std::string_view line) {
    if (keyword_line(line)) return true;
    read_data_line(line, samples);
    too_many = samples.size() > *expected;
    return !too_many && go_on(line, samples_part);
  });
  if (stopped) return std::string(tr("annulé", "cancelled"));
  samples_part.report(1, 1);
  if (too_many) {
    return wrong_count(*expected) + tr(", trouvé plus de ", ", found more than ").data() +
           std::to_string(*expected);
  }
  if (samples.size() != *expected) {
    return wrong_count(*expected) + tr(", trouvé ", ", found ").data() +
           std::to_string(samples.size());
  }
  return Lut3d{*size, std::move(samples)};
}

namespace {

uint8_t to_byte(float value) {
  if (std::isnan(value)) return 0;
  const float rounded = std::round(value);
  return static_cast<uint8_t>(std::clamp(rounded, 0.0f, 255.0f));
}

struct Axis {
  uint64_t i0 = 0, i1 = 0;
  float t = 0.0f;
};

Axis axis(float c, float scale, uint64_t n) {
  const float p = c * scale;
  const float floor_p = std::floor(p);
  Axis a;
  a.i0 = std::min<uint64_t>(static_cast<uint64_t>(floor_p), n - 1);
  a.i1 = std::min<uint64_t>(a.i0 + 1, n - 1);
  a.t = p - floor_p;
  return a;
}

float lerp(float a, float b, float t) {
  // Two rounded steps: the x86-64 baseline the project builds for has no
  // fused multiply-add, so every build gives the same bytes.
  return a + (b - a) * t;
}

LutColor lerp(const LutColor& a, const LutColor& b, float t) {
  return {lerp(a.r, b.r, t), lerp(a.g, b.g, t), lerp(a.b, b.b, t)};
}

}  // namespace

void apply_lut(std::span<uint8_t> rgba, const Lut3d& lut, float intensity, ProgressSpan progress) {
  const uint64_t n = lut.n;
  const std::optional<uint64_t> cube = cube_of(n);
  if (n < 2 || !cube || lut.samples.size() != *cube) return;
  const float k = intensity >= 0.0f ? std::min(intensity, 1.0f) : 0.0f;
  const float keep = 1.0f - k;
  const float scale = static_cast<float>(n - 1);
  const LutColor* samples = lut.samples.data();
  auto at = [&](uint64_t r, uint64_t g, uint64_t b) -> const LutColor& {
    return samples[r + g * n + b * n * n];
  };
  // The result depends only on R, G, B: photos repeat colours, so a small
  // direct-mapped memory of colours already turned saves most lookups.
  constexpr size_t kMemory = 4096;
  std::vector<uint32_t> memory_key(kMemory, 0xFFFFFFFFu), memory_value(kMemory, 0);
  const size_t pixels = rgba.size() / 4;
  for (size_t p = 0; p < pixels; ++p) {
    if (p % 65536 == 0 && !progress.report(p, pixels)) return;
    uint8_t* px = rgba.data() + p * 4;
    const uint32_t key = uint32_t{px[0]} | uint32_t{px[1]} << 8 | uint32_t{px[2]} << 16;
    const size_t slot = (key * 2654435761u) >> 20 & (kMemory - 1);
    if (memory_key[slot] == key) {
      const uint32_t v = memory_value[slot];
      px[0] = static_cast<uint8_t>(v), px[1] = static_cast<uint8_t>(v >> 8);
      px[2] = static_cast<uint8_t>(v >> 16);
      continue;
    }
    const float c[3] = {px[0] / 255.0f, px[1] / 255.0f, px[2] / 255.0f};
    const Axis ar = axis(c[0], scale, n), ag = axis(c[1], scale, n), ab = axis(c[2], scale, n);
    LutColor w[2];
    for (int bi = 0; bi < 2; ++bi) {
      const uint64_t b = bi ? ab.i1 : ab.i0;
      const LutColor v0 = lerp(at(ar.i0, ag.i0, b), at(ar.i1, ag.i0, b), ar.t);
      const LutColor v1 = lerp(at(ar.i0, ag.i1, b), at(ar.i1, ag.i1, b), ar.t);
      w[bi] = lerp(v0, v1, ag.t);
    }
    const LutColor out = lerp(w[0], w[1], ab.t);
    const float mixed[3] = {out.r * k + c[0] * keep, out.g * k + c[1] * keep,
                            out.b * k + c[2] * keep};
    for (int ch = 0; ch < 3; ++ch) px[ch] = to_byte(mixed[ch] * 255.0f);
    memory_key[slot] = key;
    memory_value[slot] = uint32_t{px[0]} | uint32_t{px[1]} << 8 | uint32_t{px[2]} << 16;
  }
}

}  // namespace morv
