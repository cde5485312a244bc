#include "format/json_float.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <system_error>

namespace morv {
namespace {

// Lays out the shortest digits of `sci` (to_chars scientific form, e.g.
// "-1.2345e+02") in plain notation when lo <= E <= hi, else as d.ddde±X.
void relay(std::string& out, std::string_view sci, int lo, int hi) {
  size_t i = 0;
  if (sci[i] == '-') {
    out += '-';
    ++i;
  }
  char digits[32];
  int n = 0;
  for (; i < sci.size() && sci[i] != 'e'; ++i) {
    if (sci[i] != '.') digits[n++] = sci[i];
  }
  // The exponent: sign and at least two digits ("e-07").
  int exp = 0;
  const bool neg_exp = sci[i + 1] == '-';
  for (size_t k = i + 2; k < sci.size(); ++k) exp = exp * 10 + (sci[k] - '0');
  if (neg_exp) exp = -exp;

  if (exp >= lo && exp <= hi) {
    if (exp >= n - 1) {
      out.append(digits, n);
      out.append(static_cast<size_t>(exp - n + 1), '0');
      out += ".0";
    } else if (exp >= 0) {
      out.append(digits, exp + 1);
      out += '.';
      out.append(digits + exp + 1, n - exp - 1);
    } else {
      out += "0.";
      out.append(static_cast<size_t>(-exp - 1), '0');
      out.append(digits, n);
    }
    return;
  }
  out += digits[0];
  if (n > 1) {
    out += '.';
    out.append(digits + 1, n - 1);
  }
  out += neg_exp ? "e-" : "e+";
  char buf[8];
  auto res = std::to_chars(buf, buf + sizeof buf, std::abs(exp));
  out.append(buf, res.ptr);
}

template <class F>
void append_float(std::string& out, F value, int lo, int hi) {
  if (!std::isfinite(value)) {
    out += "0.0";
    return;
  }
  if (value == 0) {
    out += std::signbit(value) ? "-0.0" : "0.0";
    return;
  }
  char buf[64];
  // The float overload for f32 fields: going through double would print the
  // binary expansion of the float (0.1f as 0.10000000149011612).
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  relay(out, std::string_view(buf, static_cast<size_t>(res.ptr - buf)), lo, hi);
}

}  // namespace

void append_json_f32(std::string& out, float value) { append_float(out, value, -6, 12); }
void append_json_f64(std::string& out, double value) { append_float(out, value, -5, 15); }

std::string json_f32(float value) {
  std::string s;
  append_json_f32(s, value);
  return s;
}

std::string json_f64(double value) {
  std::string s;
  append_json_f64(s, value);
  return s;
}

}  // namespace morv
