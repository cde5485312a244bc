#include "io/svg_import.hpp"

#include <cmath>

#include "i18n.hpp"
#include "io/document_memory.hpp"
#include "io/svg/svg_parse.hpp"
#include "model/image_size.hpp"
#include "num.hpp"
#include "platform/os/file_io.hpp"
#include "tools/shape_boolean.hpp"

namespace morv {
namespace {

constexpr Rgb kOtherPaintGrey{128, 128, 128};

Rgba paint_color(const svg::Paint& paint, float opacity) {
  const Rgb rgb = paint.solid ? paint.color : kOtherPaintGrey;
  return {rgb[0], rgb[1], rgb[2], round_byte(opacity * 255.0f)};
}

bool finite(Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Appends the samples of a curve from the last point of `out` to its end.
// Points are in document pixels already.
void sample_curve(std::vector<Vec2>& out, const Vec2* controls, int count, Vec2 end) {
  const Vec2 p0 = out.back();
  const float chord = std::hypot(end.x - p0.x, end.y - p0.y);
  const float raw = std::ceil(std::fmax(chord, 1.0f) * 0.25f);
  const int n = raw >= 160.0f ? 160 : raw <= 2.0f ? 2 : static_cast<int>(raw);
  for (int k = 1; k <= n; ++k) {
    const float t = static_cast<float>(k) / static_cast<float>(n);
    const float u = 1.0f - t;
    Vec2 p;
    if (count == 1) {
      const Vec2 c = controls[0];
      p = {u * u * p0.x + 2.0f * u * t * c.x + t * t * end.x,
           u * u * p0.y + 2.0f * u * t * c.y + t * t * end.y};
    } else {
      const Vec2 c1 = controls[0], c2 = controls[1];
      p = {u * u * u * p0.x + 3.0f * u * u * t * c1.x + 3.0f * u * t * t * c2.x + t * t * t * end.x,
           u * u * u * p0.y + 3.0f * u * u * t * c1.y + 3.0f * u * t * t * c2.y + t * t * t * end.y};
    }
    out.push_back(k == n ? end : p);
  }
}

void push_unless_last(std::vector<Vec2>& points, Vec2 p) {
  if (points.empty() || !(points.back() == p)) points.push_back(p);
}

// The path's points in document pixels in two forms: `filled`, one list that
// runs through every sub-path and back along the same lines, so that the
// ways between sub-paths enclose nothing; and `outlines`, one list per
// sub-path with a close returning to its start.
struct Flattened {
  std::vector<Vec2> filled;
  std::vector<std::vector<Vec2>> outlines;
  bool finite = true;
};

Flattened flatten(const svg::Path& path) {
  Flattened out;
  std::vector<Vec2>& pts = out.filled;
  Vec2 first_point, sub_start;
  size_t sub_paths = 0;
  auto map = [&](Vec2 p) {
    const Vec2 q = path.transform.apply(p.x, p.y);
    if (!finite(q)) out.finite = false;
    return q;
  };
  for (const svg::Segment& seg : path.segments) {
    // Outlines always open with a move; anything before one has no start.
    if (sub_paths == 0 && seg.kind != svg::SegmentKind::Move) continue;
    switch (seg.kind) {
      case svg::SegmentKind::Move: {
        const Vec2 p = map(seg.p[0]);
        if (sub_paths > 0) {
          push_unless_last(pts, sub_start);
          if (sub_paths > 1) push_unless_last(pts, first_point);
        } else {
          first_point = p;
        }
        ++sub_paths;
        sub_start = p;
        pts.push_back(p);
        out.outlines.push_back({p});
        break;
      }
      case svg::SegmentKind::Line: {
        const Vec2 p = map(seg.p[0]);
        pts.push_back(p);
        out.outlines.back().push_back(p);
        break;
      }
      case svg::SegmentKind::Quad:
      case svg::SegmentKind::Cubic: {
        const int controls = seg.kind == svg::SegmentKind::Quad ? 1 : 2;
        Vec2 c[2] = {map(seg.p[0]), controls == 2 ? map(seg.p[1]) : Vec2{}};
        const Vec2 end = map(seg.p[controls]);
        const size_t before = pts.size();
        sample_curve(pts, c, controls, end);
        std::vector<Vec2>& outline = out.outlines.back();
        // Both lists start the curve at the same point but after a close
        // that no move follows: the samples serve twice.
        if (outline.back() == pts[before - 1]) {
          outline.insert(outline.end(), pts.begin() + static_cast<ptrdiff_t>(before), pts.end());
        } else {
          sample_curve(outline, c, controls, end);
        }
        break;
      }
      case svg::SegmentKind::Close:
        out.outlines.back().push_back(sub_start);
        // Drawing may go on from the start without a move.
        out.outlines.push_back({sub_start});
        break;
    }
    if (!out.finite) return out;
  }
  if (sub_paths > 1) push_unless_last(pts, sub_start);
  return out;
}

bool is_flat(const std::vector<Vec2>& points) {
  if (points.size() == 2) return true;
  double sum = 0.0;
  for (size_t i = 0; i < points.size(); ++i) {
    const Vec2 a = points[i], b = points[(i + 1) % points.size()];
    sum += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
  }
  return std::fabs(sum / 2.0) < 1.0;
}

Stroke make_stroke(uint64_t id, const std::vector<Vec2>& points, Rgba color, float width,
                   bool filled) {
  Stroke stroke;
  stroke.id = id;
  stroke.points.reserve(points.size());
  for (Vec2 p : points) stroke.points.push_back({p, width});
  stroke.color = color;
  stroke.base_width = width;
  stroke.tool = StrokeTool::Brush;
  stroke.fill = filled;
  stroke.z = 0.0;
  // The points are the shape's own corners and curve samples already.
  stroke.smooth = false;
  return stroke;
}

struct Converter {
  Layer& layer;
  uint64_t& next_id;
  uint64_t points = 0;

  bool take(size_t count) {
    points += count;
    return points <= kMaxSvgPoints;
  }

  Status path(const svg::Path& path, float o) {
    Flattened flat = flatten(path);
    if (!flat.finite || flat.filled.size() < 2) return {};
    const bool outline = (path.stroke && is_flat(flat.filled)) || !path.fill;
    if (!outline) {
      if (path.fill->even_odd && flat.outlines.size() > 1) {
        auto joined = even_odd_as_non_zero(flat.outlines);
        if (!joined) return {};
        if (joined->size() < 3) return {};
        flat.filled = std::move(*joined);
      }
      if (!take(flat.filled.size())) return too_many();
      layer.strokes.push_back(make_stroke(next_id++, flat.filled,
                                          paint_color(path.fill->paint, path.fill->opacity * o),
                                          1.0f, true));
      return {};
    }
    if (!path.stroke) return {};
    // Widths are written in the path's own space: scaled like its points.
    const float scale = static_cast<float>(std::sqrt(std::fabs(path.transform.det())));
    const float width = std::fmax(path.stroke->width * scale, 0.5f);
    if (!std::isfinite(width)) return {};
    const Rgba color = paint_color(path.stroke->paint, path.stroke->opacity * o);
    for (const std::vector<Vec2>& sub : flat.outlines) {
      if (sub.size() < 2) continue;
      if (!take(sub.size())) return too_many();
      layer.strokes.push_back(make_stroke(next_id++, sub, color, width, false));
    }
    return {};
  }

  void text(const svg::Text& text, float o) {
    std::string joined;
    for (const svg::Chunk& chunk : text.chunks) joined += chunk.text;
    if (joined.find_first_not_of(" \t\r\n") == std::string::npos) return;
    float size = 16.0f;
    bool bold = false;
    Rgba color{0, 0, 0, round_byte(o * 255.0f)};
    for (const svg::Chunk& chunk : text.chunks) {
      if (chunk.spans.empty()) continue;
      const svg::Span& span = chunk.spans.front();
      size = span.font_size;
      bold = span.weight >= 600;
      if (span.fill) color = paint_color(span.fill->paint, span.fill->opacity * o);
      break;
    }
    // The written position lies in the text's own space, like its size.
    const svg::Chunk& first = text.chunks.front();
    const float scale = static_cast<float>(std::sqrt(std::fabs(text.transform.det())));
    size = std::fmax(size * scale, 1.0f);
    const Vec2 origin = text.transform.apply(first.x.value_or(0.0f), first.y.value_or(0.0f));
    const float x = first.x ? origin.x : text.bbox.x0;
    const float y = first.y ? origin.y : text.bbox.y0 + size;
    TextItem item;
    item.id = next_id;
    item.pos = {x, y - 0.8f * size};
    if (!finite(item.pos) || !std::isfinite(size)) return;
    ++next_id;
    item.text = std::move(joined);
    item.size = size;
    item.color = color;
    item.bold = bold;
    layer.texts.push_back(std::move(item));
  }

  static Error too_many() {
    return Error{std::string(svg::kErrorParsePrefix) + "the drawing samples to more than " +
                 std::to_string(kMaxSvgPoints) + " points"};
  }

  Status group(const svg::Group& group, float inherited) {
    const float o = inherited * group.opacity;
    for (const svg::Node& node : group.children) {
      if (const auto* g = std::get_if<svg::Group>(&node.value)) {
        if (Status s = this->group(*g, o); !s) return s;
      } else if (const auto* p = std::get_if<svg::Path>(&node.value)) {
        if (!p->visible) continue;
        if (Status s = path(*p, o); !s) return s;
      } else if (const auto* t = std::get_if<svg::Text>(&node.value)) {
        text(*t, o);
      }
    }
    return {};
  }
};

}  // namespace

Status convert_svg_node(const svg::Group& group, float inherited_opacity, Layer& layer,
                        uint64_t& next_id) {
  Converter converter{layer, next_id};
  return converter.group(group, inherited_opacity);
}

Result<Document> import_svg_bytes(std::span<const uint8_t> bytes) {
  Result<svg::Tree> tree = svg::parse_svg(bytes);
  if (!tree) return Error{tree.error()};
  const uint32_t width = std::max<uint32_t>(round_to<uint32_t>(tree->width), 1);
  const uint32_t height = std::max<uint32_t>(round_to<uint32_t>(tree->height), 1);
  if (Status size = check_image_size(width, height); !size) return Error{size.error()};

  Layer layer(std::string(tr("Calque 1", "Layer 1")), 1);
  uint64_t next_id = 1;
  if (Status s = convert_svg_node(tree->root, 1.0f, layer, next_id); !s) return Error{s.error()};
  Document document;
  document.layers.push_back(std::move(layer));
  document.active_layer = 0;
  document.size = {width, height};
  document.next_layer_id = 2;
  document.next_z = 1.0;
  return document;
}

Result<Document> import_svg(const std::string& path) {
  Result<std::string> bytes = read_whole_file(path, kMaxSvgBytes);
  if (!bytes) return Error{bytes.error()};
  Result<Document> document =
      import_svg_bytes({reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()});
  if (!document) return document;
  if (Status budget = check_memory_budget(*document, default_memory_budget()); !budget) {
    return Error{budget.error()};
  }
  return document;
}

}  // namespace morv
