#include "num_format.hpp"

#include <algorithm>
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

}  // namespace morv
