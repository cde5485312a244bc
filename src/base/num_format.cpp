#include "base/num_format.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace morv {

std::string format_fixed(double value, int decimals) {
  decimals = std::clamp(decimals, 0, 17);
  // 309 digits before the point at most, plus sign, point and decimals.
  char buffer[340];
  const int n = std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  if (n < 0) return {};
  return std::string(buffer, static_cast<size_t>(std::min<int>(n, sizeof buffer - 1)));
}

std::string format_shortest(float value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  // The fixed form of the shortest round-trip digits: 3.4e38 has 39 digits.
  char buffer[64];
  const auto res = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  return std::string(buffer, res.ptr);
}

}  // namespace morv
