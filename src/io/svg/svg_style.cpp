/*
 * Reads CSS and attribute text into colours, paints, lengths, transforms and the fields of a
 * ComputedStyle. A style sheet enters through StyleSheet::add, which stores each declaration block
 * once and files every accepted selector under one index key. For an element, collect looks up
 * those keys, checks the rest of each selector and appends the matching declarations from weakest
 * to strongest. apply_property then writes one declaration at a time over the style, so the
 * declarations must be applied in the order collected for the strongest to win.
 */
#include "io/svg/svg_style.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "io/svg/svg_path_data.hpp"

namespace morv::svg {
namespace {

struct NamedColor {
  const char* name;
  uint32_t rgb;
};
// Must be sorted by name in byte order, with names in lower case: parse_color searches it by
// halves with a lowered name. Each rgb holds red in bits 16 to 23, green in 8 to 15 and blue in 0
// to 7.
constexpr NamedColor kNamedColors[] = {
#include "io/svg/svg_colors.inc"
};

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// The result is a view into the same characters, so it lives only as long as they do.
std::string_view trim(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

// Changes ASCII capitals only, so the bytes of multi-byte UTF-8 characters pass through as they
// are.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Whether `text` with its capitals lowered is `lowered`, without a copy:
// every element's paint is compared so.
bool equals_lowered(std::string_view text, std::string_view lowered) {
  // Only `text` is lowered here: a capital in `lowered` could never match.
  if (text.size() != lowered.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
    if (c != lowered[i]) return false;
  }
  return true;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Limits the value before the cast, since converting an out-of-range double to uint8_t is
// undefined. 50% becomes 127.5 and rounds to 128; NaN fails v > 0.0 and gives 0.
uint8_t channel(double v, bool percent) {
  if (percent) v = v * 255.0 / 100.0;
  if (!(v > 0.0)) return 0;
  if (v >= 255.0) return 255;
  return static_cast<uint8_t>(std::round(v));
}

std::optional<Rgb> parse_rgb_function(std::string_view args) {
  // "r, g, b" or "r g b / a" or with percentages; alpha is read and dropped
  // (the colour's opacity comes from the opacity properties).
  Rgb out{};
  size_t pos = 0;
  for (int i = 0; i < 3; ++i) {
    while (pos < args.size() && (is_space(args[pos]) || args[pos] == ',')) ++pos;
    std::string_view rest = args.substr(pos);
    size_t len = 0;
    while (len < rest.size() && (std::strchr("+-.0123456789eE", rest[len]) != nullptr)) ++len;
    if (len == 0) return std::nullopt;
    auto v = NumberScanner(rest.substr(0, len)).number();
    if (!v) return std::nullopt;
    pos += len;
    // Decided per channel, so "100%, 50%, 0" reads as 255, 128, 0.
    bool percent = pos < args.size() && args[pos] == '%';
    if (percent) ++pos;
    out[static_cast<size_t>(i)] = channel(*v, percent);
  }
  return out;
}

}  // namespace

std::optional<Rgb> parse_color(std::string_view text) {
  text = trim(text);
  if (text.empty()) return std::nullopt;
  if (text[0] == '#') {
    std::string_view hex = text.substr(1);
    // Every digit is checked before any is used, so the arithmetic below never meets hex_digit's
    // -1.
    for (char c : hex) {
      if (hex_digit(c) < 0) return std::nullopt;
    }
    // A short digit stands for itself twice, and d * 16 + d is d * 17: 'f' gives 255 and '8' gives
    // 136. A fourth digit, the alpha, is accepted and dropped.
    if (hex.size() == 3 || hex.size() == 4) {
      return Rgb{static_cast<uint8_t>(hex_digit(hex[0]) * 17),
                 static_cast<uint8_t>(hex_digit(hex[1]) * 17),
                 static_cast<uint8_t>(hex_digit(hex[2]) * 17)};
    }
    // Two digits per channel, "80" being 8 * 16 + 0 = 128; the alpha pair of the eight-digit form
    // is dropped.
    if (hex.size() == 6 || hex.size() == 8) {
      return Rgb{static_cast<uint8_t>(hex_digit(hex[0]) * 16 + hex_digit(hex[1])),
                 static_cast<uint8_t>(hex_digit(hex[2]) * 16 + hex_digit(hex[3])),
                 static_cast<uint8_t>(hex_digit(hex[4]) * 16 + hex_digit(hex[5]))};
    }
    return std::nullopt;
  }
  // Lowering the whole text also turns an exponent's 'E' into 'e', which the number reader takes
  // equally.
  const std::string name = lower(text);
  if (name.starts_with("rgb(") || name.starts_with("rgba(")) {
    size_t open = name.find('(');
    size_t close = name.rfind(')');
    if (close == std::string::npos || close < open) return std::nullopt;
    return parse_rgb_function(std::string_view(name).substr(open + 1, close - open - 1));
  }
  auto it = std::lower_bound(std::begin(kNamedColors), std::end(kNamedColors), name,
                             [](const NamedColor& c, const std::string& n) { return c.name < n; });
  // lower_bound gives the first name not less than the one sought, which may be a different name
  // or the end, hence both tests.
  if (it == std::end(kNamedColors) || name != it->name) return std::nullopt;
  // The casts keep the low eight bits of each shift: 0xff8000 gives 255, 128, 0.
  return Rgb{static_cast<uint8_t>(it->rgb >> 16), static_cast<uint8_t>(it->rgb >> 8),
             static_cast<uint8_t>(it->rgb)};
}

// An empty result means the text is no paint, and apply_property then leaves the earlier paint in
// place. The current colour is returned as a kind and not resolved here, so a `color` applied
// afterwards can still count.
std::optional<PaintSpec> parse_paint(std::string_view text) {
  text = trim(text);
  if (equals_lowered(text, "none")) return PaintSpec{PaintSpec::Kind::None, {}};
  if (equals_lowered(text, "currentcolor")) return PaintSpec{PaintSpec::Kind::CurrentColor, {}};
  // A reference paint counts as "other" whatever its fallback says.
  if (equals_lowered(text.substr(0, 4), "url(")) return PaintSpec{PaintSpec::Kind::Other, {}};
  if (auto color = parse_color(text)) return PaintSpec{PaintSpec::Kind::Color, *color};
  return std::nullopt;
}

// Gives the length in pixels at 96 to the inch: 12pt is 12 * 4 / 3 = 16 and 25.4mm is 96. No unit
// means pixels, and an unknown unit gives nothing.
std::optional<double> parse_length(std::string_view text, const LengthContext& ctx,
                                   LengthAxis axis) {
  text = trim(text);
  size_t len = 0;
  while (len < text.size() && std::strchr("+-.0123456789eE", text[len]) != nullptr) {
    // Stop at a unit starting with e (em, ex) that is not an exponent.
    if ((text[len] == 'e' || text[len] == 'E') && len + 1 < text.size() &&
        (text[len + 1] == 'm' || text[len + 1] == 'x')) {
      break;
    }
    ++len;
  }
  auto v = NumberScanner(text.substr(0, len)).number();
  // A number too large for a double, such as 1e999, is read as infinity, so it has to be refused
  // here.
  if (!v || !std::isfinite(*v)) return std::nullopt;
  const std::string unit = lower(trim(text.substr(len)));
  const double x = *v;
  if (unit.empty() || unit == "px") return x;
  if (unit == "pt") return x * 4.0 / 3.0;
  if (unit == "pc") return x * 16.0;
  if (unit == "mm") return x * 96.0 / 25.4;
  if (unit == "cm") return x * 96.0 / 2.54;
  if (unit == "in") return x * 96.0;
  if (unit == "em") return x * ctx.font_size;
  if (unit == "ex") return x * ctx.font_size / 2.0;
  // Percentages need the axis. For lengths that are neither horizontal nor vertical the reference
  // is the viewport's diagonal over the root of two: for 300 by 400 that is 500 / 1.414 = 353.6,
  // so 10% is about 35.4.
  if (unit == "%") {
    const double ref = axis == LengthAxis::X   ? ctx.viewport_w
                       : axis == LengthAxis::Y ? ctx.viewport_h
                                               : std::hypot(ctx.viewport_w, ctx.viewport_h) /
                                                     std::sqrt(2.0);
    return x * ref / 100.0;
  }
  return std::nullopt;
}

// Reads functions from left to right and composes each one inside those before it. One malformed
// or unknown function refuses the whole list, so a caller never gets a partial transform; blank
// text gives the default Transform.
std::optional<Transform> parse_transform(std::string_view text) {
  Transform total;
  size_t pos = 0;
  while (true) {
    while (pos < text.size() && (is_space(text[pos]) || text[pos] == ',')) ++pos;
    if (pos >= text.size()) return total;
    size_t open = text.find('(', pos);
    if (open == std::string_view::npos) return std::nullopt;
    size_t close = text.find(')', open);
    if (close == std::string_view::npos) return std::nullopt;
    const std::string_view name = trim(text.substr(pos, open - pos));
    // Up to six numbers kept and seven counted: no kind takes more than six.
    std::array<double, 6> a{};
    size_t count = 0;
    NumberScanner scan(text.substr(open + 1, close - open - 1));
    // The count is tested before each read and the index before each write, so a seventh number
    // raises count to 7 without touching the array, and no kind below accepts 7.
    for (std::optional<double> v; count < 7 && (v = scan.number()); ++count) {
      if (count < 6) a[count] = *v;
    }
    pos = close + 1;
    Transform t;
    const double deg = M_PI / 180.0;
    // Both the name, in any case, and the number of arguments must fit: "rotate(45, 10)" has two
    // arguments and matches nothing.
    auto is = [&](std::string_view kind, std::initializer_list<size_t> counts) {
      return equals_lowered(name, kind) &&
             std::find(counts.begin(), counts.end(), count) != counts.end();
    };
    if (is("matrix", {6})) {
      t = {a[0], a[1], a[2], a[3], a[4], a[5]};
    } else if (is("translate", {1, 2})) {
      t.tx = a[0];
      // The missing second argument differs by kind: translate(5) moves by 5 and 0, while scale(2)
      // scales both axes by 2.
      t.ty = count == 2 ? a[1] : 0.0;
    } else if (is("scale", {1, 2})) {
      t.sx = a[0];
      t.sy = count == 2 ? a[1] : a[0];
    } else if (is("rotate", {1, 3})) {
      const double c = std::cos(a[0] * deg), s = std::sin(a[0] * deg);
      Transform r{c, s, -s, c, 0.0, 0.0};
      if (count == 3) {
        // Turning about a point: move it to the origin, turn, then move back. The innermost
        // transform, written last, acts first.
        Transform to{1, 0, 0, 1, a[1], a[2]}, back{1, 0, 0, 1, -a[1], -a[2]};
        r = to.then_inner(r).then_inner(back);
      }
      t = r;
    } else if (is("skewx", {1})) {
      t.kx = std::tan(a[0] * deg);
    } else if (is("skewy", {1})) {
      t.ky = std::tan(a[0] * deg);
    } else {
      return std::nullopt;
    }
    total = total.then_inner(t);
  }
}

// Finds the next declaration from `pos` and moves `pos` past it, so repeated calls with the same
// `pos` walk the text until false. `value` is a view into `text`; `name` may instead view
// `lowered`, and then holds only until that string is changed by a later call.
bool next_declaration(std::string_view text, size_t& pos, std::string& lowered,
                      std::string_view& name, std::string_view& value) {
  const size_t n = text.size();
  while (pos < n) {
    // The name up to its colon, noting capitals on the way, then the value
    // up to the declaration's end, noting its "!important": declarations
    // are short, a search per sign is not.
    const size_t start = pos;
    size_t i = pos;
    bool capitals = false;
    for (; i < n && text[i] != ':' && text[i] != ';'; ++i) {
      // One comparison covers both ends of the range: characters below 'A' wrap round to large
      // values, '-' for instance giving 45 - 65 + 256 = 236.
      capitals |= static_cast<unsigned char>(text[i] - 'A') < 26;
    }
    // A piece without a colon, such as the empty one in ";;", is passed over and the search goes
    // on.
    if (i == n || text[i] == ';') {
      pos = i + 1;
      continue;
    }
    const size_t colon = i;
    size_t bang = std::string_view::npos;
    for (++i; i < n && text[i] != ';'; ++i) {
      if (text[i] == '!' && bang == std::string_view::npos) bang = i;
    }
    // Set before the name is judged, so a declaration with an empty name is stepped over and not
    // read again. It may end one past the text, which the loop's test allows for.
    pos = i + 1;
    name = trim(text.substr(start, colon - start));
    if (capitals) {
      lowered = lower(name);
      name = lowered;
    }
    // "!important" changes nothing in a cascade this small.
    const size_t value_end = bang == std::string_view::npos ? i : bang;
    value = trim(text.substr(colon + 1, value_end - colon - 1));
    if (!name.empty()) return true;
  }
  return false;
}

// Copies names and values into strings of their own, which StyleSheet::add needs because the text
// it parses is a local that ends with the call.
std::vector<std::pair<std::string, std::string>> parse_declarations(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> out;
  for_each_declaration(text, [&](std::string_view name, std::string_view value) {
    out.emplace_back(std::string(name), std::string(value));
  });
  return out;
}

// Can be called once per sheet: rules are appended, so those of a later call come later in the
// cascade. Text that ends inside a rule loses that rule, while the rules before it stay.
void StyleSheet::add(std::string_view css) {
  // Comments out first, then "selectors { declarations }" blocks; at-rules
  // are skipped with their whole block.
  std::string text;
  for (size_t i = 0; i < css.size();) {
    // An unclosed comment swallows the rest of the sheet.
    if (css.compare(i, 2, "/*") == 0) {
      size_t end = css.find("*/", i + 2);
      i = end == std::string_view::npos ? css.size() : end + 2;
    } else {
      text.push_back(css[i++]);
    }
  }
  size_t pos = 0;
  while (pos < text.size()) {
    pos = text.find_first_not_of(" \t\r\n\f", pos);
    if (pos == std::string::npos) return;
    if (text[pos] == '@') {
      // No at-rule applies (a media query included, whatever it asks): a
      // statement ends at its ';', a block at the '}' that balances its '{'.
      const size_t end = text.find_first_of(";{", pos);
      if (end == std::string::npos) return;
      pos = end + 1;
      if (text[end] == ';') continue;
      // Nested blocks are counted: in "@media print { a { } }" the depth goes 1, 2, 1, 0, and
      // `pos` is then just past the last brace.
      for (int depth = 1; depth > 0 && pos < text.size(); ++pos) {
        depth += text[pos] == '{' ? 1 : text[pos] == '}' ? -1 : 0;
      }
      continue;
    }
    size_t open = text.find('{', pos);
    if (open == std::string::npos) return;
    size_t close = text.find('}', open);
    if (close == std::string::npos) return;
    std::string_view selectors = trim(std::string_view(text).substr(pos, open - pos));
    auto decls = parse_declarations(std::string_view(text).substr(open + 1, close - open - 1));
    pos = close + 1;
    // Stored once for the whole selector list: "a, b { ... }" makes two rules that share this
    // block by its index, which stays valid as blocks_ grows.
    blocks_.push_back(std::move(decls));
    size_t s = 0;
    // Taking the last selector leaves `s` beyond the end, so the loop also stops when the
    // `continue` below skips the final break.
    while (s <= selectors.size()) {
      size_t comma = selectors.find(',', s);
      if (comma == std::string_view::npos) comma = selectors.size();
      std::string_view sel = trim(selectors.substr(s, comma - s));
      s = comma + 1;
      // Simple selectors only: [type][.class][#id] or *; combinators and
      // pseudo-classes are ignored with their rule.
      if (sel.empty() || sel.find_first_of(" >+~:[") != std::string_view::npos) continue;
      // Specificity is 1 for a type, 10 for a class and 100 for an id, so "rect.a#b" weighs 111.
      // With at most one of each the sums never carry over, and an id outweighs any class and type
      // together.
      Rule rule;
      rule.block = blocks_.size() - 1;
      size_t i = 0;
      auto ident_end = [&](size_t from) {
        size_t e = from;
        while (e < sel.size() && sel[e] != '.' && sel[e] != '#') ++e;
        return e;
      };
      if (sel[0] == '*') {
        i = 1;
      } else if (sel[0] != '.' && sel[0] != '#') {
        size_t e = ident_end(0);
        rule.type = std::string(sel.substr(0, e));
        rule.specificity += 1;
        i = e;
      }
      bool ok = true;
      while (i < sel.size()) {
        size_t e = ident_end(i + 1);
        std::string name(sel.substr(i + 1, e - i - 1));
        // A missing name, a second class or a second id drops this selector, as in ".a.b"; the
        // others in the list still count.
        if (name.empty() || (sel[i] == '.' && !rule.cls.empty()) ||
            (sel[i] == '#' && !rule.id.empty())) {
          ok = false;
          break;
        }
        if (sel[i] == '.') {
          rule.cls = std::move(name);
          rule.specificity += 10;
        } else {
          rule.id = std::move(name);
          rule.specificity += 100;
        }
        i = e;
      }
      if (ok) {
        rules_.push_back(std::move(rule));
        // Must follow the push, because index() reads the rule back from rules_.
        index(rules_.size() - 1);
      }
      if (comma >= selectors.size()) break;
    }
  }
}

// Files a rule under one key only, its id if it has one, then its class, then its type. "rect.a#b"
// is found through "b" alone, which is why collect still has to check the type and class.
void StyleSheet::index(size_t i) {
  const Rule& rule = rules_[i];
  if (!rule.id.empty()) by_id_[rule.id].push_back(i);
  else if (!rule.cls.empty()) by_class_[rule.cls].push_back(i);
  else if (!rule.type.empty()) by_type_[rule.type].push_back(i);
  else universal_.push_back(i);
}

// Appends to `out` without clearing it. The result measures the work done: the number of
// candidates plus the bytes of the names and values copied. Three candidates of which one matches
// with "fill: red" give 3 + 4 + 3 = 10.
size_t StyleSheet::collect(std::string_view type, std::string_view classes, std::string_view id,
                           std::vector<std::pair<std::string, std::string>>& out) const {
  // Compares whole words, so "big" is not found in "bigger".
  auto has_class = [&](const std::string& cls) {
    size_t pos = 0;
    while (pos < classes.size()) {
      while (pos < classes.size() && is_space(classes[pos])) ++pos;
      size_t end = pos;
      while (end < classes.size() && !is_space(classes[end])) ++end;
      if (classes.substr(pos, end - pos) == cls) return true;
      pos = end;
    }
    return false;
  };
  // Rules without id, class or type have no key to look up, so they are candidates for every
  // element.
  std::vector<size_t> candidates = universal_;
  auto add = [&](const std::unordered_map<std::string, std::vector<size_t>>& map,
                 std::string_view key) {
    // White space at the end of the class list yields an empty last word, which is dropped here.
    if (key.empty()) return;
    auto it = map.find(std::string(key));
    if (it != map.end()) candidates.insert(candidates.end(), it->second.begin(), it->second.end());
  };
  add(by_id_, id);
  add(by_type_, type);
  size_t pos = 0;
  while (pos < classes.size()) {
    while (pos < classes.size() && is_space(classes[pos])) ++pos;
    size_t end = pos;
    while (end < classes.size() && !is_space(classes[end])) ++end;
    add(by_class_, classes.substr(pos, end - pos));
    pos = end;
  }
  // Cascade order: specificity, then the order of the sheet.
  std::sort(candidates.begin(), candidates.end());
  // An element that repeats a class, as in "a a", brings that class's rules in twice. The sort has
  // put equal indexes side by side, as unique needs.
  candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
  std::vector<const Rule*> matched;
  for (size_t i : candidates) {
    const Rule& rule = rules_[i];
    // The lookup proved one part of the selector; each part that is present must match.
    if (!rule.type.empty() && rule.type != type) continue;
    if (!rule.cls.empty() && !has_class(rule.cls)) continue;
    if (!rule.id.empty() && rule.id != id) continue;
    matched.push_back(&rule);
  }
  // Stable, so rules of equal specificity keep the sheet order set by the sort above, and the
  // later one is applied last.
  std::stable_sort(matched.begin(), matched.end(),
                   [](const Rule* a, const Rule* b) { return a->specificity < b->specificity; });
  size_t work = candidates.size();
  for (const Rule* rule : matched) {
    const auto& decls = blocks_[rule->block];
    out.insert(out.end(), decls.begin(), decls.end());
    for (const auto& [name, value] : decls) work += name.size() + value.size();
  }
  return work;
}

namespace {

// "50%" gives 0.5 and "1.5" is limited to 1. Infinite values are refused before the clamp, which
// would otherwise turn them into 0 or 1.
std::optional<float> parse_opacity(std::string_view value) {
  value = trim(value);
  bool percent = !value.empty() && value.back() == '%';
  if (percent) value.remove_suffix(1);
  auto v = NumberScanner(value).number();
  if (!v || !std::isfinite(*v)) return std::nullopt;
  double x = percent ? *v / 100.0 : *v;
  return static_cast<float>(std::clamp(x, 0.0, 1.0));
}

// "bolder" and "lighter" move 300 from the parent's weight within 100 to 900: 400 becomes 700 or
// 100, and 700 becomes 900 or 400. Numbers outside 1 to 1000 are refused before the cast, which
// drops any fraction.
std::optional<int> parse_weight(std::string_view value, int parent) {
  const std::string v = lower(trim(value));
  if (v == "normal") return 400;
  if (v == "bold") return 700;
  if (v == "bolder") return std::min(parent + 300, 900);
  if (v == "lighter") return std::max(parent - 300, 100);
  auto n = NumberScanner(v).number();
  if (!n || *n < 1.0 || *n > 1000.0) return std::nullopt;
  return static_cast<int>(*n);
}

std::optional<double> parse_font_size(std::string_view value, const LengthContext& ctx) {
  const std::string v = lower(trim(value));
  struct Named {
    const char* name;
    double px;
  };
  // A positive entry is a size in pixels; a negative one marks a factor on ctx.font_size, so
  // "larger" turns 10 into 12 and "smaller" turns it into about 8.33.
  static constexpr Named kNamed[] = {{"xx-small", 9},  {"x-small", 10}, {"small", 13},
                                     {"medium", 16},   {"large", 18},   {"x-large", 24},
                                     {"xx-large", 32}, {"larger", -1.2}, {"smaller", -1 / 1.2}};
  for (const Named& n : kNamed) {
    if (v == n.name) return n.px > 0 ? n.px : -n.px * ctx.font_size;
  }
  // A percentage of the font size refers to the inherited size.
  if (!v.empty() && v.back() == '%') {
    // Has to come before parse_length, which would take the percentage of the viewport's diagonal.
    auto n = NumberScanner(std::string_view(v).substr(0, v.size() - 1)).number();
    if (!n) return std::nullopt;
    return *n * ctx.font_size / 100.0;
  }
  return parse_length(v, ctx, LengthAxis::Other);
}

}  // namespace

// Applies one declaration to `style`. `name` must already be in lower case, as it is compared
// exactly. A colour, number or length that does not read leaves the field as it was, and `ctx` is
// not written, so a new font size does not affect em lengths in later calls unless the caller
// updates it.
void apply_property(ComputedStyle& style, const ComputedStyle& parent, std::string_view name,
                    std::string_view value, const LengthContext& ctx) {
  // Most attributes are not style properties: leave them before any work,
  // a library search included.
  if (name.empty()) return;
  // These are the first letters of the names tested below; a new property with another initial
  // needs its letter added here, or it never reaches its branch.
  switch (name[0]) {
    case 'c': case 'd': case 'f': case 'o': case 's': case 'v':
      break;
    default:
      return;
  }
  const std::string_view trimmed = trim(value);
  const bool inherit = equals_lowered(trimmed, "inherit");
  if (name == "fill") {
    if (inherit) style.fill = parent.fill;
    else if (auto p = parse_paint(value)) style.fill = *p;
  } else if (name == "stroke") {
    if (inherit) style.stroke = parent.stroke;
    else if (auto p = parse_paint(value)) style.stroke = *p;
  } else if (name == "fill-rule") {
    const bool even_odd = equals_lowered(trimmed, "evenodd");
    if (inherit) style.fill_even_odd = parent.fill_even_odd;
    else if (even_odd || equals_lowered(trimmed, "nonzero")) style.fill_even_odd = even_odd;
  } else if (name == "fill-opacity") {
    if (inherit) style.fill_opacity = parent.fill_opacity;
    else if (auto o = parse_opacity(value)) style.fill_opacity = *o;
  } else if (name == "stroke-opacity") {
    if (inherit) style.stroke_opacity = parent.stroke_opacity;
    else if (auto o = parse_opacity(value)) style.stroke_opacity = *o;
  } else if (name == "opacity") {
    if (auto o = parse_opacity(value)) style.opacity = *o;
  } else if (name == "stroke-width") {
    // A negative width is ignored and the earlier one stays, while zero is kept.
    if (inherit) style.stroke_width = parent.stroke_width;
    else if (auto w = parse_length(value, ctx, LengthAxis::Other); w && *w >= 0.0)
      style.stroke_width = *w;
  } else if (name == "font-size") {
    if (inherit) style.font_size = parent.font_size;
    else if (auto s = parse_font_size(value, ctx); s && *s >= 0.0) style.font_size = *s;
  } else if (name == "font-weight") {
    if (inherit) style.font_weight = parent.font_weight;
    else if (auto w = parse_weight(value, parent.font_weight)) style.font_weight = *w;
  } else if (name == "font") {
    // The shorthand: only its weight keyword and size are of use here.
    std::string_view rest = trim(value);
    // Goes word by word: "bold 12px/1.5 serif" sets the weight to 700 and the size to 12, and
    // passes over the family. Each round removes at least one character, because `rest` is trimmed
    // and so starts with a word.
    while (!rest.empty()) {
      size_t end = 0;
      while (end < rest.size() && !is_space(rest[end])) ++end;
      std::string_view word = rest.substr(0, end);
      if (word == "bold" || word == "bolder" || word == "lighter") {
        if (auto w = parse_weight(word, parent.font_weight)) style.font_weight = *w;
      } else if (!word.empty() && (word[0] >= '0' && word[0] <= '9')) {
        // Cuts off the line height; without a slash, find gives npos and substr keeps the whole
        // word.
        std::string_view size = word.substr(0, word.find('/'));
        // Three bare digits are taken as a weight, so "600 14px" sets weight 600 and size 14.
        if (size.size() == 3 && size.find_first_not_of("0123456789") == std::string_view::npos) {
          if (auto w = parse_weight(size, parent.font_weight)) style.font_weight = *w;
        } else if (auto s = parse_font_size(size, ctx); s && *s >= 0.0) {
          style.font_size = *s;
        }
      }
      rest = trim(rest.substr(end));
    }
  } else if (name == "visibility") {
    if (inherit) style.visible = parent.visible;
    else if (equals_lowered(trimmed, "visible")) style.visible = true;
    else if (equals_lowered(trimmed, "hidden") || equals_lowered(trimmed, "collapse"))
      style.visible = false;
  } else if (name == "display") {
    style.display = !equals_lowered(trimmed, "none");
  } else if (name == "color") {
    if (inherit) style.color = parent.color;
    else if (auto c = parse_color(value)) style.color = *c;
  }
}

}  // namespace morv::svg
