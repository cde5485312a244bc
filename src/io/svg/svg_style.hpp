// Colours, lengths, transforms and the style cascade of SVG elements:
// presentation attributes, then the rules of <style> elements (type, class
// and id selectors), then the style attribute, over what the parent passes
// down.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "io/svg/svg_tree.hpp"

namespace morv::svg {

// A paint as written: none, a colour, the current colour, or another paint.
struct PaintSpec {
  enum class Kind : uint8_t { None, Color, CurrentColor, Other };
  Kind kind = Kind::None;
  Rgb color{};
};

std::optional<Rgb> parse_color(std::string_view text);
// A paint value; nullopt when it does not read (the property is then ignored).
std::optional<PaintSpec> parse_paint(std::string_view text);

// What percentages and font-relative units refer to.
struct LengthContext {
  double viewport_w = 100.0;
  double viewport_h = 100.0;
  double font_size = 16.0;
};
enum class LengthAxis : uint8_t { X, Y, Other };

// A length in px, pt, pc, mm, cm, in, em, ex or %; nullopt when unreadable.
std::optional<double> parse_length(std::string_view text, const LengthContext& ctx,
                                   LengthAxis axis);

// A transform list; the identity for an empty one, nullopt when unreadable.
std::optional<Transform> parse_transform(std::string_view text);

// The values an element inherits or sets.
struct ComputedStyle {
  PaintSpec fill{PaintSpec::Kind::Color, {0, 0, 0}};
  float fill_opacity = 1.0f;
  bool fill_even_odd = false;
  PaintSpec stroke{};
  float stroke_opacity = 1.0f;
  double stroke_width = 1.0;
  double font_size = 16.0;
  int font_weight = 400;
  bool visible = true;
  Rgb color{0, 0, 0};
  // Not inherited:
  bool display = true;
  float opacity = 1.0f;
};

// Declarations "name: value; …" as pairs, in order; names lower-cased.
std::vector<std::pair<std::string, std::string>> parse_declarations(std::string_view text);
// The declaration of `text` at or after `pos`, which it moves past; false
// when none is left. `lowered` holds the name when it had capitals.
bool next_declaration(std::string_view text, size_t& pos, std::string& lowered,
                      std::string_view& name, std::string_view& value);
// The same pairs handed over one by one without copies, for the reader of
// every element's style attribute.
template <class Visit>
void for_each_declaration(std::string_view text, Visit&& visit) {
  std::string lowered;
  std::string_view name, value;
  for (size_t pos = 0; next_declaration(text, pos, lowered, name, value);) visit(name, value);
}

// The rules of <style> elements: selector → declarations, in order, kept by
// kind so that type, class and id rules apply in rising specificity.
class StyleSheet {
 public:
  void add(std::string_view css);
  // Declarations for an element in cascade order (weakest first). Only the
  // rules indexed under the element's id, classes, type or none are looked
  // at, so the cost follows the matches, not the size of the sheet.
  // Returns the work done: rules looked at plus bytes of declarations given.
  size_t collect(std::string_view type, std::string_view classes, std::string_view id,
                 std::vector<std::pair<std::string, std::string>>& out) const;
  bool empty() const { return rules_.empty(); }

 private:
  struct Rule {
    int specificity = 0;  // 0 universal, 1 type, 10 class, 100 id, summed
    std::string type, cls, id;
    size_t block = 0;  // the declarations, shared by a selector list
  };
  void index(size_t rule);

  std::vector<Rule> rules_;
  std::vector<std::vector<std::pair<std::string, std::string>>> blocks_;
  // Each rule under its most specific part: id, else class, else type.
  std::unordered_map<std::string, std::vector<size_t>> by_id_, by_class_, by_type_;
  std::vector<size_t> universal_;
};

// Applies one declaration (presentation attribute or CSS) to `style`;
// `parent` resolves "inherit", `ctx` lengths. Unknown names are ignored.
void apply_property(ComputedStyle& style, const ComputedStyle& parent, std::string_view name,
                    std::string_view value, const LengthContext& ctx);

}  // namespace morv::svg
