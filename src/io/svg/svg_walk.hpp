// The walk over the XML elements of an SVG document that builds the tree:
// the style cascade, transforms, viewports, `use` references and the shapes'
// outlines. Internal to the SVG reader.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <pugixml.hpp>

#include "io/svg/svg_style.hpp"
#include "io/svg/svg_tree.hpp"

namespace morv::svg {

// The transform of a viewBox (x, y, w, h) into a viewport of `width` ×
// `height` with a preserveAspectRatio value; the identity for an empty box.
Transform viewbox_transform(const double box[4], std::string_view aspect, double width,
                            double height);
// The four numbers of a viewBox with positive width and height.
std::optional<std::array<double, 4>> parse_viewbox(std::string_view text);

// Prefix → namespace declarations in force at an element; a linked chain
// through the declaring ancestors.
struct NamespaceScope {
  const NamespaceScope* parent = nullptr;
  std::vector<std::pair<std::string_view, std::string_view>> declarations;
};

class Walker {
 public:
  Walker(const StyleSheet& sheet, const std::unordered_map<std::string_view, pugi::xml_node>& ids)
      : sheet_(sheet), ids_(ids) {}

  // Fills `root` from the children of the root <svg>, whose own style and
  // namespaces are applied first; `transform` maps its user space to pixels.
  void walk_root(pugi::xml_node svg, const Transform& transform, const LengthContext& viewport,
                 Group& root);

  // The first refusal met, if any; the tree is then incomplete.
  const std::optional<std::string>& error() const { return error_; }

 private:
  struct Context {
    ComputedStyle style;
    Transform ctm;
    LengthContext lengths;
    const NamespaceScope* ns = nullptr;
    uint32_t depth = 0;
  };

  void walk_children(pugi::xml_node parent, const Context& ctx, Group& out, bool first_only);
  void walk_element(pugi::xml_node el, const Context& parent, Group& out);
  // Whether an element whose name has this prefix (empty for none) is an
  // SVG one under the declarations in force.
  bool is_svg_prefix(std::string_view prefix, const NamespaceScope* ns) const;
  // Attributes besides the style's that the walk reads, found in the same
  // pass (the first of each name, as a lookup by name finds).
  struct Picked {
    const char* transform = nullptr;
    std::string_view path_data;  // "d", empty when absent
  };
  // The element's style; the attributes of `picked` when it is given.
  ComputedStyle compute_style(pugi::xml_node el, std::string_view name,
                              const ComputedStyle& parent, const LengthContext& ctx,
                              Picked* picked = nullptr);
  void add_use(pugi::xml_node el, const Context& ctx, Group& out);
  void add_viewport(pugi::xml_node el, pugi::xml_node content, const Context& ctx, double x,
                    double y, double w, double h, Group& out);
  void add_shape(pugi::xml_node el, std::string_view name, const Context& ctx, Group& out,
                 std::string_view path_data);
  void add_text(pugi::xml_node el, const Context& ctx, Group& out);
  void collect_runs(pugi::xml_node el, const Context& ctx, bool preserve, bool first,
                    std::vector<struct TextRun>& runs);
  double length_attr(pugi::xml_node el, const char* name, const Context& ctx, LengthAxis axis,
                     double fallback) const;
  bool count_element();
  bool take_points(size_t count);
  bool charge(size_t bytes);

  const StyleSheet& sheet_;
  const std::unordered_map<std::string_view, pugi::xml_node>& ids_;
  std::vector<pugi::xml_node> use_stack_;  // targets being expanded, for cycles
  std::vector<std::unique_ptr<NamespaceScope>> scopes_;
  std::vector<Segment> path_scratch_;  // grown once, each path copied out at its size
  uint64_t elements_ = 0;
  uint64_t points_ = 0;
  uint64_t walked_bytes_ = 0;
  std::optional<std::string> error_;
};

}  // namespace morv::svg
