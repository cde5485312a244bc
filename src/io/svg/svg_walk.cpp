/*
 * Walks a pugixml document depth first and adds groups, paths, images and texts to the output
 * tree, with styles, lengths and transforms resolved on the way. Each element gets its own copy of
 * the parent's context, so a change made for it reaches its descendants but not its siblings.
 * References are expanded by walking their target again in the context of the use. Element, point
 * and byte totals are shared by the whole walk; passing a limit sets error_, which the recursive
 * steps check in order to unwind, so the tree is complete only when error_ is unset.
 */
#include "io/svg/svg_walk.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/i18n.hpp"
#include "jobs/cancel_point.hpp"
#include "io/svg/svg_parse.hpp"
#include "io/svg/svg_path_data.hpp"
#include "io/svg/svg_shapes.hpp"
#include "io/svg/svg_text.hpp"
#include "model/image_size.hpp"

namespace morv::svg {
namespace {

constexpr std::string_view kSvgNamespace = "http://www.w3.org/2000/svg";

// An element's name as written, split once at its colon.
struct QualifiedName {
  std::string_view prefix;  // empty without a colon
  std::string_view local;
};

// "svg:rect" gives the prefix "svg" and the local name "rect". Both views point into the
// document's own string and must not outlive it.
QualifiedName split_name(pugi::xml_node el) {
  const std::string_view name = el.name();
  const size_t colon = name.find(':');
  if (colon == std::string_view::npos) return {{}, name};
  return {name.substr(0, colon), name.substr(colon + 1)};
}

std::string_view local_name(pugi::xml_node el) { return split_name(el).local; }

Transform translation(double x, double y) { return {1.0, 0.0, 0.0, 1.0, x, y}; }

// nullopt means that nothing is painted, while a gradient or pattern comes back as a non-solid
// paint, so the shape still counts as filled or stroked. The current colour is read from `style`,
// which must therefore be fully computed.
std::optional<Paint> resolve_paint(const PaintSpec& spec, const ComputedStyle& style) {
  switch (spec.kind) {
    case PaintSpec::Kind::None:
      return std::nullopt;
    case PaintSpec::Kind::Color:
      return Paint{true, spec.color};
    case PaintSpec::Kind::CurrentColor:
      return Paint{true, style.color};
    case PaintSpec::Kind::Other:
      break;
  }
  return Paint{false, {}};
}

// walk_element skips a name missing here together with its whole subtree. "symbol" is missing
// because add_use expands it, and "tspan" because collect_runs reads it.
bool is_drawn(std::string_view name) {
  static constexpr std::string_view kDrawn[] = {
      "g",    "a",    "svg",    "use",     "switch",   "path",    "rect",
      "circle", "ellipse", "line", "polyline", "polygon", "text", "image"};
  return std::find(std::begin(kDrawn), std::end(kDrawn), name) != std::end(kDrawn);
}

}  // namespace

std::optional<std::array<double, 4>> parse_viewbox(std::string_view text) {
  std::vector<double> v = parse_number_list(text);
  if (v.size() != 4) return std::nullopt;
  for (double x : v) {
    if (!std::isfinite(x)) return std::nullopt;
  }
  // Zero sizes are refused because viewbox_transform divides by both.
  if (!(v[2] > 0.0) || !(v[3] > 0.0)) return std::nullopt;
  return std::array<double, 4>{v[0], v[1], v[2], v[3]};
}

// Maps the viewBox onto a width by height area. For the box 0 0 100 50 in 200 by 200, the default
// takes the smaller scale, 2, and centres the 100 high drawing with ty = 50. With "slice" the
// scale is 4 and tx is -100, so the drawing overflows equally left and right.
Transform viewbox_transform(const double box[4], std::string_view aspect, double width,
                            double height) {
  const double bx = box[0], by = box[1], bw = box[2], bh = box[3];
  std::string_view a = aspect;
  auto skip_space = [&] {
    while (!a.empty() && (a.front() == ' ' || a.front() == '\t' || a.front() == '\n')) {
      a.remove_prefix(1);
    }
  };
  skip_space();
  if (a.starts_with("defer")) a.remove_prefix(5);
  skip_space();
  if (a.starts_with("none")) {
    return {width / bw, 0.0, 0.0, height / bh, -bx * width / bw, -by * height / bh};
  }
  // Anything that does not read as an alignment keeps the middle on both axes. In "xMinYMax" the
  // two words sit at offsets 1 and 5, which gives ax = 0 and ay = 2.
  int ax = 1, ay = 1;  // 0 min, 1 mid, 2 max
  if (a.size() >= 8 && a[0] == 'x' && a[4] == 'Y') {
    std::string_view xs = a.substr(1, 3), ys = a.substr(5, 3);
    ax = xs == "Min" ? 0 : xs == "Max" ? 2 : 1;
    ay = ys == "Min" ? 0 : ys == "Max" ? 2 : 1;
    a.remove_prefix(8);
  }
  skip_space();
  const bool slice = a.starts_with("slice");
  const double s = slice ? std::max(width / bw, height / bh) : std::min(width / bw, height / bh);
  const double tx = (width - bw * s) * ax / 2.0, ty = (height - bh * s) * ay / 2.0;
  return {s, 0.0, 0.0, s, tx - bx * s, ty - by * s};
}

// Returns false once any error is set, so callers can use it as their only stop test. The first
// error is kept.
bool Walker::count_element() {
  if (error_) return false;
  if (++elements_ > kMaxSvgElements) {
    error_ = std::string(error_too_many_elements());
    return false;
  }
  return true;
}

bool Walker::take_points(size_t count) {
  points_ += count;
  if (points_ > kMaxSvgPoints) {
    error_ = parse_failure(tr("les tracés comptent plus de ", "the paths hold more than ").data() +
                           std::to_string(kMaxSvgPoints) + tr(" points", " points").data());
    return false;
  }
  return true;
}

// Scopes are searched from the innermost outwards and the first declaration of the prefix decides,
// so an inner rebinding to another namespace hides an outer SVG one.
bool Walker::is_svg_prefix(std::string_view prefix, const NamespaceScope* ns) const {
  for (const NamespaceScope* s = ns; s; s = s->parent) {
    for (const auto& [p, uri] : s->declarations) {
      if (p == prefix) return uri == kSvgNamespace;
    }
  }
  // Files without any namespace declaration are read as SVG.
  return prefix.empty();
}

// Adds to the bytes handled by the whole walk. Content reached through several references is
// charged each time it is walked, which bounds drawings that grow by nested references without
// forming a cycle. It also returns false for an error set earlier by something else.
bool Walker::charge(size_t bytes) {
  walked_bytes_ += bytes;
  if (walked_bytes_ > kMaxSvgWalkBytes && !error_) {
    error_ = parse_failure(tr("les références étendent le dessin au-delà de ",
                              "the references expand the drawing beyond ")
                               .data() +
                           std::to_string(kMaxSvgWalkBytes >> 20) + tr(" Mio", " MiB").data());
  }
  return !error_;
}

// Starts from the parent's values, resets the two that are not inherited, then applies attributes,
// sheet rules and the style attribute in that order, so that later sources win. Font-relative
// units refer to the parent's font size throughout, even when the element sets its own. Once the
// byte budget is passed the style returned is incomplete, and callers rely on error_ to stop.
ComputedStyle Walker::compute_style(pugi::xml_node el, std::string_view name,
                                    const ComputedStyle& parent, const LengthContext& lengths,
                                    Picked* picked) {
  ComputedStyle s = parent;
  s.display = true;
  s.opacity = 1.0f;
  LengthContext ctx = lengths;
  ctx.font_size = parent.font_size;
  // One pass over the attributes: the few read by name are picked up on the
  // way (the first of each name, as a lookup by name finds), the others are
  // presentation attributes or nothing.
  const char* style = nullptr;
  std::string_view classes, id;
  bool has_class = false, has_id = false, has_data = false;
  size_t bytes = 0;
  // Each step of the library's attribute range is a call into it: the
  // plain links take one call fewer per attribute.
  for (pugi::xml_attribute attr = el.first_attribute(); attr; attr = attr.next_attribute()) {
    std::string_view attr_name = attr.name();
    std::string_view value = attr.value();
    bytes += attr_name.size() + value.size();
    if (attr_name == "style") {
      if (!style) style = attr.value();
      continue;
    }
    if (attr_name == "class" || attr_name == "id") {
      std::string_view& found = attr_name == "id" ? id : classes;
      bool& has = attr_name == "id" ? has_id : has_class;
      if (!has) found = value;
      has = true;
      continue;
    }
    // The transform and the path data are only noted for a caller that passes `picked`; they are
    // never treated as style properties.
    if (attr_name == "transform") {
      if (picked && !picked->transform) picked->transform = attr.value();
      continue;
    }
    if (attr_name == "d") {
      if (picked && !has_data) picked->path_data = value;
      has_data = true;
      continue;
    }
    // The font shorthand is a CSS property, not a presentation attribute, so it is dropped here
    // but still passed on from rules and the style attribute.
    if (attr_name == "font") continue;
    apply_property(s, parent, attr_name, value, ctx);
  }
  if (!charge(bytes)) return s;
  if (!sheet_.empty()) {
    std::vector<std::pair<std::string, std::string>> decls;
    // The charge includes the rules looked at, so a large sheet uses up budget even where few
    // declarations match.
    if (!charge(sheet_.collect(name, classes, id, decls))) return s;
    for (const auto& [n, v] : decls) apply_property(s, parent, n, v, ctx);
  }
  if (style) {
    for_each_declaration(style, [&](std::string_view n, std::string_view v) {
      apply_property(s, parent, n, v, ctx);
    });
  }
  return s;
}

// The fallback serves both a missing and an unreadable attribute. The axis picks what a percentage
// refers to: "50%" on X in a viewport 200 wide is 100.
double Walker::length_attr(pugi::xml_node el, const char* name, const Context& ctx,
                           LengthAxis axis, double fallback) const {
  pugi::xml_attribute attr = el.attribute(name);
  if (!attr) return fallback;
  return parse_length(attr.value(), ctx.lengths, axis).value_or(fallback);
}

// The caller supplies the root's viewport and the transform to document pixels, so no viewBox is
// read here. The root's opacity goes straight onto the root group instead of a group around it.
void Walker::walk_root(pugi::xml_node svg, const Transform& transform,
                       const LengthContext& viewport, Group& root) {
  Context ctx;
  ctx.lengths = viewport;
  ctx.ctm = transform;
  ctx.depth = 1;
  auto scope = std::make_unique<NamespaceScope>();
  for (pugi::xml_attribute attr : svg.attributes()) {
    std::string_view n = attr.name();
    if (n == "xmlns") scope->declarations.emplace_back("", attr.value());
    else if (n.starts_with("xmlns:")) scope->declarations.emplace_back(n.substr(6), attr.value());
  }
  // The context holds a plain pointer while scopes_ owns the scope. Moving the unique_ptr leaves
  // the scope at the same address.
  ctx.ns = scope.get();
  scopes_.push_back(std::move(scope));
  ctx.style = compute_style(svg, "svg", ComputedStyle{}, viewport);
  // Set only after the style is known: from here on, em lengths refer to the root's own font size.
  ctx.lengths.font_size = ctx.style.font_size;
  if (!ctx.style.display || !count_element()) return;
  root.opacity = ctx.style.opacity;
  walk_children(svg, ctx, root, false);
}

void Walker::walk_children(pugi::xml_node parent, const Context& ctx, Group& out,
                           bool first_only) {
  for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
    if (error_) return;
    cancel_point();
    if (child.type() != pugi::node_element) continue;
    // A switch draws its first child that asks for no extension (editors
    // put their own form first, with a plain SVG fallback after it).
    if (first_only && *child.attribute("requiredExtensions").value() != '\0') continue;
    walk_element(child, ctx, out);
    // The first child that passes the test ends the switch, whether or not it drew anything.
    if (first_only) return;
  }
}

// Elements are counted before any filter, so foreign and undrawn ones use up the limit too. The
// depth limit bounds the recursion, including the levels that references add.
void Walker::walk_element(pugi::xml_node el, const Context& parent, Group& out) {
  if (!count_element()) return;
  if (parent.depth + 1 > kMaxSvgDepth) {
    error_ = parse_failure(nesting_cause());
    return;
  }
  Context ctx = parent;
  ctx.depth = parent.depth + 1;
  NamespaceScope declared;
  for (pugi::xml_attribute attr = el.first_attribute(); attr; attr = attr.next_attribute()) {
    // A cheap test on the first letter spares most attributes the string comparisons.
    if (*attr.name() != 'x') continue;
    std::string_view n = attr.name();
    if (n == "xmlns") declared.declarations.emplace_back("", attr.value());
    else if (n.starts_with("xmlns:")) declared.declarations.emplace_back(n.substr(6), attr.value());
  }
  // A scope is made only for an element that declares something; the others share the parent's.
  // This has to come before the prefix test, because a declaration on an element applies to its
  // own name as well.
  if (!declared.declarations.empty()) {
    declared.parent = parent.ns;
    scopes_.push_back(std::make_unique<NamespaceScope>(std::move(declared)));
    ctx.ns = scopes_.back().get();
  }
  const QualifiedName qualified = split_name(el);
  if (!is_svg_prefix(qualified.prefix, ctx.ns)) return;
  const std::string_view name = qualified.local;
  if (!is_drawn(name)) return;
  Picked picked;
  ctx.style = compute_style(el, name, parent.style, parent.lengths, &picked);
  if (error_ || !ctx.style.display) return;
  ctx.lengths.font_size = ctx.style.font_size;
  // then_inner makes the element's own transform apply before those of its ancestors. An
  // unreadable transform is ignored and the element is still drawn.
  if (picked.transform) {
    if (auto transform = parse_transform(picked.transform)) ctx.ctm = ctx.ctm.then_inner(*transform);
  }
  // Opacity applies to the element as a whole: it becomes a group around it.
  Group* target = &out;
  // `target` then points into out.children, so nothing may be appended to `out` until the element
  // is finished: a growing vector would move the group.
  if (ctx.style.opacity < 1.0f) {
    // A Node starts as an empty group, made in place: moving a whole Node in
    // has GCC at -O1 (the ThreadSanitizer tree) take the other alternatives'
    // fields for uninitialised.
    target = &std::get<Group>(out.children.emplace_back().value);
    target->opacity = ctx.style.opacity;
  }
  if (name == "g" || name == "a") {
    walk_children(el, ctx, *target, false);
  } else if (name == "switch") {
    walk_children(el, ctx, *target, true);
  } else if (name == "svg") {
    // A nested svg is both the source of the viewBox and the parent of the content. Its position
    // and size are measured in the outer viewport, and a missing width or height fills that
    // viewport.
    add_viewport(el, el, ctx, length_attr(el, "x", ctx, LengthAxis::X, 0.0),
                 length_attr(el, "y", ctx, LengthAxis::Y, 0.0),
                 length_attr(el, "width", ctx, LengthAxis::X, ctx.lengths.viewport_w),
                 length_attr(el, "height", ctx, LengthAxis::Y, ctx.lengths.viewport_h), *target);
  } else if (name == "use") {
    add_use(el, ctx, *target);
  } else if (name == "text") {
    add_text(el, ctx, *target);
  } else if (name == "image") {
    target->children.push_back(Node{Image{}});
  } else {
    add_shape(el, name, ctx, *target, picked.path_data);
  }
}

// Places the children of `content` in a w by h area at (x, y), scaled by the viewBox of `el` if it
// has one. A zero, negative or NaN size draws nothing.
void Walker::add_viewport(pugi::xml_node el, pugi::xml_node content, const Context& ctx, double x,
                          double y, double w, double h, Group& out) {
  if (!(w > 0.0) || !(h > 0.0)) return;
  Context inner = ctx;
  inner.ctm = ctx.ctm.then_inner(translation(x, y));
  inner.lengths.viewport_w = w;
  inner.lengths.viewport_h = h;
  if (auto box = parse_viewbox(el.attribute("viewBox").value())) {
    inner.ctm = inner.ctm.then_inner(
        viewbox_transform(box->data(), el.attribute("preserveAspectRatio").value(), w, h));
    // Percentages inside now refer to viewBox units. With a 200 by 100 area and the viewBox 0 0
    // 100 50, a width of 50% is 50 units, which the scale of 2 turns into 100.
    inner.lengths.viewport_w = (*box)[2];
    inner.lengths.viewport_h = (*box)[3];
  }
  walk_children(content, inner, out, false);
}

// Expands a reference to an element of the same document; other references and unknown ids draw
// nothing. The target inherits from the use, not from the place where it is defined.
void Walker::add_use(pugi::xml_node el, const Context& ctx, Group& out) {
  pugi::xml_attribute href = el.attribute("href");
  if (!href) href = el.attribute("xlink:href");
  std::string_view ref = href.value();
  if (!ref.starts_with("#")) return;
  auto it = ids_.find(ref.substr(1));
  if (it == ids_.end()) return;
  const pugi::xml_node target = it->second;
  // A reference to an element being expanded, or to an ancestor, would
  // repeat for ever: it is left out.
  if (std::find(use_stack_.begin(), use_stack_.end(), target) != use_stack_.end()) return;
  for (pugi::xml_node up = el; up; up = up.parent()) {
    if (up == target) return;
  }
  // The offset is added inside the transform of the use, which ctx.ctm already holds, and outside
  // the target's own.
  Context inner = ctx;
  inner.ctm = ctx.ctm.then_inner(translation(length_attr(el, "x", ctx, LengthAxis::X, 0.0),
                                             length_attr(el, "y", ctx, LengthAxis::Y, 0.0)));
  // The push and the pop below must stay paired, with no return between them; a leftover entry
  // would suppress later uses of the same target.
  use_stack_.push_back(target);
  if (local_name(target) == "symbol") {
    // A symbol bypasses walk_element, so its counting, style, depth and display test are done
    // here. Its size comes from the use, while its viewBox is its own.
    if (count_element()) {
      inner.style = compute_style(target, "symbol", ctx.style, ctx.lengths);
      inner.depth = ctx.depth + 1;
      if (inner.style.display) {
        add_viewport(target, target, inner, 0.0, 0.0,
                     length_attr(el, "width", ctx, LengthAxis::X, ctx.lengths.viewport_w),
                     length_attr(el, "height", ctx, LengthAxis::Y, ctx.lengths.viewport_h),
                     out);
      }
    }
  } else {
    walk_element(target, inner, out);
  }
  use_stack_.pop_back();
}

// Turns a shape into segments in user space and stores them with the transform beside them, not
// applied. A missing or unreadable length counts as 0.
void Walker::add_shape(pugi::xml_node el, std::string_view name, const Context& ctx, Group& out,
                       std::string_view path_data) {
  std::vector<Segment> segments;
  auto len = [&](const char* attr, LengthAxis axis) {
    return length_attr(el, attr, ctx, axis, 0.0);
  };
  if (name == "path") {
    bool truncated = false;
    // The limit is one more than what is left, so an overlong path can still push the total past
    // the maximum and have take_points report it. With 10 left, the limit is 11. poly_outline gets
    // the same limit.
    parse_path_data(path_data, kMaxSvgPoints - points_ + 1, truncated, path_scratch_);
    segments.assign(path_scratch_.begin(), path_scratch_.end());
  } else if (name == "rect") {
    const double w = len("width", LengthAxis::X), h = len("height", LengthAxis::Y);
    // A missing radius stays nullopt, which rect_outline can tell from a written 0.
    std::optional<double> rx, ry;
    if (el.attribute("rx")) rx = len("rx", LengthAxis::X);
    if (el.attribute("ry")) ry = len("ry", LengthAxis::Y);
    segments = rect_outline(len("x", LengthAxis::X), len("y", LengthAxis::Y), w, h, rx, ry);
  } else if (name == "circle") {
    const double r = len("r", LengthAxis::Other);
    segments = ellipse_outline(len("cx", LengthAxis::X), len("cy", LengthAxis::Y), r, r);
  } else if (name == "ellipse") {
    segments = ellipse_outline(len("cx", LengthAxis::X), len("cy", LengthAxis::Y),
                               len("rx", LengthAxis::X), len("ry", LengthAxis::Y));
  } else if (name == "line") {
    segments = line_outline(len("x1", LengthAxis::X), len("y1", LengthAxis::Y),
                            len("x2", LengthAxis::X), len("y2", LengthAxis::Y));
  } else if (name == "polyline" || name == "polygon") {
    segments = poly_outline(el.attribute("points").value(), name == "polygon",
                            kMaxSvgPoints - points_ + 1);
  }
  if (!take_points(segments.size()) || segments.empty()) return;
  Path path;
  // A hidden path stays in the tree with its flag off, unlike one with display off, which
  // walk_element has already left out.
  path.visible = ctx.style.visible;
  if (auto paint = resolve_paint(ctx.style.fill, ctx.style)) {
    path.fill = Fill{*paint, ctx.style.fill_opacity, ctx.style.fill_even_odd};
  }
  // A stroke without width is stored as no stroke at all.
  if (auto paint = resolve_paint(ctx.style.stroke, ctx.style); paint && ctx.style.stroke_width > 0) {
    path.stroke = StrokeStyle{*paint, ctx.style.stroke_opacity,
                              static_cast<float>(ctx.style.stroke_width)};
  }
  path.transform = ctx.ctm;
  path.segments = std::move(segments);
  out.children.push_back(Node{std::move(path)});
}

// Gathers the character data of a text and its nested spans in document order, one run per text
// node, for build_text to clean up. `first` is true only for the text element itself, which opens
// a chunk even without a position.
void Walker::collect_runs(pugi::xml_node el, const Context& ctx, bool preserve, bool first,
                          std::vector<TextRun>& runs) {
  if (pugi::xml_attribute space = el.attribute("xml:space")) {
    preserve = std::string_view(space.value()) == "preserve";
  }
  auto first_value = [&](const char* attr, LengthAxis axis) -> std::optional<float> {
    pugi::xml_attribute a = el.attribute(attr);
    if (!a) return std::nullopt;
    std::string_view v = a.value();
    // Only the first value of a position list is used: "10 20 30" gives 10.
    v = v.substr(0, v.find_first_of(" ,\t\n"));
    auto value = parse_length(v, ctx.lengths, axis);
    if (!value) return std::nullopt;
    return static_cast<float>(*value);
  };
  const std::optional<float> x = first_value("x", LengthAxis::X);
  const std::optional<float> y = first_value("y", LengthAxis::Y);
  // Stays true until some run has taken this element's chunk start and position, so that they are
  // handed out once.
  bool pending = first || x || y;
  Span span;
  span.font_size = static_cast<float>(ctx.style.font_size);
  span.weight = ctx.style.font_weight;
  if (auto paint = resolve_paint(ctx.style.fill, ctx.style)) {
    span.fill = Fill{*paint, ctx.style.fill_opacity};
  }
  for (pugi::xml_node child : el.children()) {
    if (error_) return;
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
      TextRun run;
      // Hidden text still adds a run, only an empty one, so that its chunk start and position are
      // not passed on to the next visible run.
      if (ctx.style.visible) run.raw = child.value();
      if (!charge(run.raw.size())) return;
      run.preserve = preserve;
      run.new_chunk = pending;
      if (pending) {
        run.x = x;
        run.y = y;
      }
      run.span = span;
      pending = false;
      runs.push_back(std::move(run));
      continue;
    }
    if (child.type() != pugi::node_element) continue;
    const QualifiedName qualified = split_name(child);
    const std::string_view name = qualified.local;
    if (name != "tspan" && name != "a" && name != "textPath") continue;
    if (!count_element()) return;
    if (ctx.depth + 1 > kMaxSvgDepth) {
      error_ = parse_failure(nesting_cause());
      return;
    }
    if (!is_svg_prefix(qualified.prefix, ctx.ns)) continue;
    Context inner = ctx;
    inner.depth = ctx.depth + 1;
    inner.style = compute_style(child, name, ctx.style, ctx.lengths);
    if (!inner.style.display) continue;
    inner.lengths.font_size = inner.style.font_size;
    const size_t before = runs.size();
    // Passing false for `first` lets the child open a chunk only through an x or y of its own.
    collect_runs(child, inner, preserve, false, runs);
    // A chunk this element did not start is still pending for the next run.
    if (pending && runs.size() > before) {
      TextRun& run = runs[before];
      // In a text with x 10 whose only content is a tspan, the tspan's first run receives the
      // chunk start and the 10. If the tspan has its own x of 40, its run is already marked and
      // keeps the 40.
      if (!run.new_chunk) {
        run.new_chunk = true;
        run.x = x;
        run.y = y;
      }
      pending = false;
    }
  }
}

void Walker::add_text(pugi::xml_node el, const Context& ctx, Group& out) {
  std::vector<TextRun> runs;
  collect_runs(el, ctx, false, true, runs);
  // Runs cut short by an error are dropped, so no partial text is added.
  if (error_) return;
  out.children.push_back(Node{build_text(runs, ctx.ctm)});
}

}  // namespace morv::svg
