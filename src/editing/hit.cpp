#include "editing/hit.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "model/draw_order.hpp"
#include "model/text_geometry.hpp"
#include "base/num.hpp"

namespace morv {
namespace {

float distance(Vec2 a, Vec2 b) {
  const Vec2 d = a - b;
  return std::sqrt(d.x * d.x + d.y * d.y);
}

// The point in the element's unrotated frame: turned by −rot about `pivot`.
// Rotations below 1e-5 rad count as none, so that nearly unrotated elements
// keep their exact edges.
Vec2 unrotate(Vec2 point, Vec2 pivot, float rot) {
  if (std::abs(rot) < 1e-5f) return point;
  const Vec2 d = point - pivot;
  const float c = std::cos(rot);
  const float s = std::sin(rot);
  return {pivot.x + c * d.x + s * d.y, pivot.y - s * d.x + c * d.y};
}

bool inside(Vec2 p, float x0, float y0, float x1, float y1) {
  return x0 <= p.x && p.x <= x1 && y0 <= p.y && p.y <= y1;
}

// The non-zero winding number of the closed outline about `p`, in doubles so
// that a point on a long outline is not lost to float cancellation.
bool inside_closed_outline(std::span<const StrokePoint> outline, Vec2 p) {
  int64_t winding = 0;
  const size_t n = outline.size();
  for (size_t i = 0; i < n; ++i) {
    const Vec2 a = outline[i].pos, b = outline[(i + 1) % n].pos;
    const double side = (double{b.x} - a.x) * (double{p.y} - a.y) -
                        (double{p.x} - a.x) * (double{b.y} - a.y);
    if (a.y <= p.y) {
      if (b.y > p.y && side > 0.0) ++winding;
    } else if (b.y <= p.y && side < 0.0) {
      --winding;
    }
  }
  return winding != 0;
}

}  // namespace

bool stroke_hits(const Stroke& stroke, Vec2 point, float tolerance) {
  if (stroke_hits_point(stroke.points, point, tolerance)) return true;
  return stroke.fill && stroke.points.size() >= 3 && inside_closed_outline(stroke.points, point);
}

bool is_page_backdrop(const Stroke& stroke, Size2u page) {
  if (!stroke.fill) return false;
  const float w = static_cast<float>(page.width), h = static_cast<float>(page.height);
  const Vec2 corners[] = {{0.5f, 0.5f}, {w - 0.5f, 0.5f}, {w - 0.5f, h - 0.5f}, {0.5f, h - 0.5f}};
  return std::all_of(std::begin(corners), std::end(corners),
                     [&](Vec2 c) { return stroke_hits(stroke, c, 0.0f); });
}

bool stroke_hits_point(std::span<const StrokePoint> samples, Vec2 point, float tolerance) {
  if (samples.empty()) return false;
  if (samples.size() == 1) {
    return distance(point, samples[0].pos) <= tolerance + nan_max(samples[0].width, 1.0f) * 0.5f;
  }
  for (size_t i = 0; i + 1 < samples.size(); ++i) {
    const StrokePoint& a = samples[i];
    const StrokePoint& b = samples[i + 1];
    const Vec2 d = b.pos - a.pos;
    const float l2 = d.x * d.x + d.y * d.y;
    float dist;
    if (l2 < 1e-6f) {
      dist = distance(point, a.pos);
    } else {
      const Vec2 ap = point - a.pos;
      const float t = std::clamp((ap.x * d.x + ap.y * d.y) / l2, 0.0f, 1.0f);
      dist = distance(point, a.pos + d * t);
    }
    if (nan_max(a.width, b.width) * 0.5f + tolerance + 0.5f >= dist) return true;
  }
  return false;
}

std::optional<uint64_t> hit_test_active_layer(const Document& doc, Vec2 point) {
  if (doc.active_layer >= doc.layers.size()) return std::nullopt;
  const Layer& layer = doc.layers[doc.active_layer];
  if (!layer.visible) return std::nullopt;
  // From the top down in the order the layer is painted, so that the click
  // picks the element the user sees there, not one hidden under it.
  const std::vector<DrawOrderEntry> order = layer.draw_order();
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    switch (it->kind) {
      case ElementKind::Text: {
        const TextItem& text = layer.texts[it->index];
        const Vec2 local = unrotate(point, text.pos, text.rot);
        const TextBox box = text_item_size(text);
        if (inside(local, box.x0, box.y0, box.x1, box.y1)) return text.id;
        break;
      }
      case ElementKind::Image: {
        const ImageItem& image = layer.images[it->index];
        const Vec2 centre = image.pos + image.size * 0.5f;
        const Vec2 local = unrotate(point, centre, image.rot);
        const Vec2 end = image.pos + image.size;
        if (inside(local, image.pos.x, image.pos.y, end.x, end.y)) return image.id;
        break;
      }
      case ElementKind::Stroke: {
        const Stroke& stroke = layer.strokes[it->index];
        if (stroke_hits(stroke, point, 0.0f)) return stroke.id;
        break;
      }
    }
  }
  return std::nullopt;
}

}  // namespace morv
