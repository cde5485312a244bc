#include "io/svg/svg_path_data.hpp"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "jobs/cancel_point.hpp"

namespace morv::svg {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
// Commands are ASCII letters: no call into the locale's tables per command.
bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
bool is_letter(char c) { return is_lower(c) || (c >= 'A' && c <= 'Z'); }

Vec2 to_f(Vec2d p) { return {static_cast<float>(p.x), static_cast<float>(p.y)}; }

}  // namespace

void NumberScanner::skip_separators() {
  while (pos_ < text_.size() && is_space(text_[pos_])) ++pos_;
  if (pos_ < text_.size() && text_[pos_] == ',') {
    ++pos_;
    while (pos_ < text_.size() && is_space(text_[pos_])) ++pos_;
  }
}

bool NumberScanner::at_end() {
  while (pos_ < text_.size() && is_space(text_[pos_])) ++pos_;
  return pos_ >= text_.size();
}

namespace {

// 10^k for k = 0..15, each exact in a double.
constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// The number of `text` from `start` (its sign included) to `end` when it is
// too long for the quick reading or has an exponent; false when it does not
// read. Kept out of the reader of every number, whose registers it would
// otherwise take (six saved and restored per number).
[[gnu::noinline]] bool read_long_number(std::string_view text, size_t start, size_t end,
                                        bool negative, double& value) {
  // from_chars takes no '+' sign.
  if (text[start] == '+') ++start;
  value = 0.0;
  auto [stop, ec] = std::from_chars(text.data() + start, text.data() + end, value);
  // Out of range: the magnitude is too large or too small for a double.
  if (ec == std::errc::result_out_of_range) {
    const size_t e = text.find_first_of("eE", start);
    const bool tiny = e < end && text[e + 1] == '-';
    value = tiny ? 0.0 : (negative ? -HUGE_VAL : HUGE_VAL);
  } else if (ec != std::errc()) {
    return false;
  }
  return true;
}

}  // namespace

bool NumberScanner::read_number(double& value) {
  while (pos_ < text_.size() && is_space(text_[pos_])) ++pos_;
  size_t i = pos_;
  const size_t n = text_.size();
  const bool negative = i < n && text_[i] == '-';
  if (i < n && (text_[i] == '+' || text_[i] == '-')) ++i;
  // The digits as a whole number while they fit, and how many follow the point.
  uint64_t mantissa = 0;
  size_t digits = 0, fraction = 0;
  // One loop over the digits and the point: path data's numbers change
  // length from one to the next, and the end of one loop is mispredicted
  // less often than the ends of two.
  size_t point = 0;  // 1 once the point is passed
  for (; i < n; ++i) {
    const unsigned digit = static_cast<unsigned char>(text_[i]) - unsigned{'0'};
    if (digit < 10) {
      mantissa = mantissa * 10 + digit;
      ++digits;
      fraction += point;
    } else if (text_[i] == '.' && point == 0) {
      point = 1;
    } else {
      break;
    }
  }
  if (digits == 0) return false;
  // An exponent only when digits follow, so "1em" stays 1 then a unit.
  bool exponent = false;
  if (i < n && (text_[i] == 'e' || text_[i] == 'E')) {
    size_t j = i + 1;
    if (j < n && (text_[j] == '+' || text_[j] == '-')) ++j;
    if (j < n && is_digit(text_[j])) {
      while (j < n && is_digit(text_[j])) ++j;
      i = j;
      exponent = true;
    }
  }
  if (!exponent && digits <= 15) {
    // Both the digits (below 10^15 < 2^53) and the power of ten are exact,
    // so one division rounds once: the correctly rounded value, which is
    // what from_chars gives.
    // Whole numbers divide by 1, exactly: a branch on them would be
    // mispredicted as often as it saved a division.
    value = static_cast<double>(mantissa) / kPowersOfTen[fraction];
    // The sign as a bit: path data's signs come in no order a branch
    // could learn.
    value = std::bit_cast<double>(std::bit_cast<uint64_t>(value) ^ (uint64_t{negative} << 63));
  } else if (!read_long_number(text_, pos_, i, negative, value)) {
    return false;
  }
  // The separators after it, as skip_separators() passes them, without a
  // call per number.
  while (i < n && is_space(text_[i])) ++i;
  if (i < n && text_[i] == ',') {
    ++i;
    while (i < n && is_space(text_[i])) ++i;
  }
  pos_ = i;
  return true;
}

std::optional<bool> NumberScanner::flag() {
  while (pos_ < text_.size() && is_space(text_[pos_])) ++pos_;
  if (pos_ >= text_.size() || (text_[pos_] != '0' && text_[pos_] != '1')) return std::nullopt;
  bool value = text_[pos_] == '1';
  ++pos_;
  skip_separators();
  return value;
}

std::vector<double> parse_number_list(std::string_view text) {
  std::vector<double> values;
  NumberScanner scan(text);
  while (auto v = scan.number()) values.push_back(*v);
  return values;
}

void append_arc(std::vector<Segment>& out, Vec2d from, double rx, double ry, double angle_deg,
                bool large_arc, bool sweep, Vec2d to) {
  if (from.x == to.x && from.y == to.y) return;
  rx = std::fabs(rx);
  ry = std::fabs(ry);
  if (rx == 0.0 || ry == 0.0 || !std::isfinite(rx) || !std::isfinite(ry)) {
    out.push_back({SegmentKind::Line, {to_f(to)}});
    return;
  }
  // Centre parameterisation after the SVG implementation notes.
  const double phi = angle_deg * M_PI / 180.0;
  const double cs = std::cos(phi), sn = std::sin(phi);
  const double dx = (from.x - to.x) / 2.0, dy = (from.y - to.y) / 2.0;
  const double x1p = cs * dx + sn * dy, y1p = -sn * dx + cs * dy;
  double lambda = (x1p * x1p) / (rx * rx) + (y1p * y1p) / (ry * ry);
  if (lambda > 1.0) {
    const double s = std::sqrt(lambda);
    rx *= s;
    ry *= s;
  }
  const double num = rx * rx * ry * ry - rx * rx * y1p * y1p - ry * ry * x1p * x1p;
  const double den = rx * rx * y1p * y1p + ry * ry * x1p * x1p;
  double coef = den > 0.0 ? std::sqrt(std::fmax(0.0, num / den)) : 0.0;
  if (large_arc == sweep) coef = -coef;
  const double cxp = coef * rx * y1p / ry, cyp = -coef * ry * x1p / rx;
  const double cx = cs * cxp - sn * cyp + (from.x + to.x) / 2.0;
  const double cy = sn * cxp + cs * cyp + (from.y + to.y) / 2.0;
  auto angle = [](double ux, double uy, double vx, double vy) {
    return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
  };
  const double ux = (x1p - cxp) / rx, uy = (y1p - cyp) / ry;
  const double vx = (-x1p - cxp) / rx, vy = (-y1p - cyp) / ry;
  const double theta1 = angle(1.0, 0.0, ux, uy);
  double delta = angle(ux, uy, vx, vy);
  if (!sweep && delta > 0.0) delta -= 2.0 * M_PI;
  if (sweep && delta < 0.0) delta += 2.0 * M_PI;
  if (!std::isfinite(delta) || !std::isfinite(theta1)) {
    out.push_back({SegmentKind::Line, {to_f(to)}});
    return;
  }
  // At most a quarter turn per cubic keeps the approximation within 0.03 %.
  const int pieces = static_cast<int>(std::ceil(std::fabs(delta) / (M_PI / 2.0) - 1e-9));
  const int count = pieces < 1 ? 1 : pieces;
  const double step = delta / count;
  const double k = 4.0 / 3.0 * std::tan(step / 4.0);
  auto point = [&](double t) {
    const double ex = rx * std::cos(t), ey = ry * std::sin(t);
    return Vec2d{cs * ex - sn * ey + cx, sn * ex + cs * ey + cy};
  };
  auto deriv = [&](double t) {
    const double ex = -rx * std::sin(t), ey = ry * std::cos(t);
    return Vec2d{cs * ex - sn * ey, sn * ex + cs * ey};
  };
  double t0 = theta1;
  for (int i = 0; i < count; ++i) {
    const double t1 = t0 + step;
    const Vec2d p0 = point(t0), d0 = deriv(t0);
    const Vec2d p3 = i + 1 == count ? to : point(t1), d1 = deriv(t1);
    const Vec2d c1{p0.x + k * d0.x, p0.y + k * d0.y};
    const Vec2d c2{p3.x - k * d1.x, p3.y - k * d1.y};
    out.push_back({SegmentKind::Cubic, {to_f(c1), to_f(c2), to_f(p3)}});
    t0 = t1;
  }
}

void parse_path_data(std::string_view data, size_t max_segments, bool& truncated,
                     std::vector<Segment>& out) {
  out.clear();
  truncated = false;
  NumberScanner scan(data);
  Vec2d cur, start, last_ctrl;
  char prev = 0;  // the previous command, upper case, for smooth curves
  char cmd = 0;
  bool first = true;
  // Megabytes of path data read for a good part of a second.
  size_t commands = 0;
  while (!scan.at_end()) {
    if (++commands % 4096 == 0) cancel_point();
    if (out.size() >= max_segments) {
      truncated = true;
      return;
    }
    const char c = scan.peek();
    if (is_letter(c)) {
      cmd = c;
      scan.advance();
    } else if (cmd == 0) {
      return;
    } else if (cmd == 'z' || cmd == 'Z') {
      return;  // numbers after a close without a command
    }
    if (first && cmd != 'M' && cmd != 'm') return;
    first = false;
    const bool rel = is_lower(cmd);
    const char up = rel ? static_cast<char>(cmd - 'a' + 'A') : cmd;
    const Vec2d base = rel ? cur : Vec2d{};
    auto num = [&]() { return scan.number(); };
    auto pt = [&](std::optional<double> x, std::optional<double> y) {
      return Vec2d{*x + base.x, *y + base.y};
    };
    switch (up) {
      case 'M': {
        auto x = num(), y = num();
        if (!x || !y) return;
        cur = start = pt(x, y);
        out.push_back({SegmentKind::Move, {to_f(cur)}});
        // Further pairs are implicit line-tos.
        cmd = rel ? 'l' : 'L';
        break;
      }
      case 'L': {
        auto x = num(), y = num();
        if (!x || !y) return;
        cur = pt(x, y);
        out.push_back({SegmentKind::Line, {to_f(cur)}});
        break;
      }
      case 'H': {
        auto x = num();
        if (!x) return;
        cur.x = *x + base.x;
        out.push_back({SegmentKind::Line, {to_f(cur)}});
        break;
      }
      case 'V': {
        auto y = num();
        if (!y) return;
        cur.y = *y + base.y;
        out.push_back({SegmentKind::Line, {to_f(cur)}});
        break;
      }
      case 'C':
      case 'S': {
        Vec2d c1;
        if (up == 'C') {
          auto x1 = num(), y1 = num();
          if (!x1 || !y1) return;
          c1 = pt(x1, y1);
        } else {
          c1 = (prev == 'C' || prev == 'S') ? Vec2d{2 * cur.x - last_ctrl.x, 2 * cur.y - last_ctrl.y}
                                            : cur;
        }
        auto x2 = num(), y2 = num(), x = num(), y = num();
        if (!x2 || !y2 || !x || !y) return;
        const Vec2d c2 = pt(x2, y2), end = pt(x, y);
        out.push_back({SegmentKind::Cubic, {to_f(c1), to_f(c2), to_f(end)}});
        last_ctrl = c2;
        cur = end;
        break;
      }
      case 'Q':
      case 'T': {
        Vec2d c1;
        if (up == 'Q') {
          auto x1 = num(), y1 = num();
          if (!x1 || !y1) return;
          c1 = pt(x1, y1);
        } else {
          c1 = (prev == 'Q' || prev == 'T') ? Vec2d{2 * cur.x - last_ctrl.x, 2 * cur.y - last_ctrl.y}
                                            : cur;
        }
        auto x = num(), y = num();
        if (!x || !y) return;
        const Vec2d end = pt(x, y);
        out.push_back({SegmentKind::Quad, {to_f(c1), to_f(end)}});
        last_ctrl = c1;
        cur = end;
        break;
      }
      case 'A': {
        auto rx = num(), ry = num(), angle = num();
        if (!rx || !ry || !angle) return;
        auto large = scan.flag();
        if (!large) return;
        auto sweep = scan.flag();
        if (!sweep) return;
        auto x = num(), y = num();
        if (!x || !y) return;
        const Vec2d end = pt(x, y);
        append_arc(out, cur, *rx, *ry, *angle, *large, *sweep, end);
        cur = end;
        break;
      }
      case 'Z': {
        out.push_back({SegmentKind::Close, {}});
        // A relative command after a close starts from the sub-path's start.
        cur = start;
        scan.skip_separators();
        break;
      }
      default:
        return;
    }
    prev = up;
  }
}

std::vector<Segment> parse_path_data(std::string_view data, size_t max_segments, bool& truncated) {
  std::vector<Segment> out;
  parse_path_data(data, max_segments, truncated, out);
  return out;
}

}  // namespace morv::svg
