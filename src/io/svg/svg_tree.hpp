// The tree an SVG file is read into: groups, paths, images and texts with
// their styles and transforms resolved, in document pixels. This is all the
// import needs; everything the editor cannot hold (clips, masks, filters,
// gradient geometry) is left out on reading.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "model/types.hpp"

namespace morv::svg {

// A point (x, y) maps to (sx·x + kx·y + tx, ky·x + sy·y + ty). Kept in double
// while transforms are composed; the tree's geometry is stored in float.
struct Transform {
  double sx = 1.0, ky = 0.0, kx = 0.0, sy = 1.0, tx = 0.0, ty = 0.0;

  Vec2 apply(double x, double y) const {
    return {static_cast<float>(sx * x + kx * y + tx), static_cast<float>(ky * x + sy * y + ty)};
  }
  double det() const { return sx * sy - kx * ky; }
  // this ∘ other: other applies first.
  Transform then_inner(const Transform& o) const {
    return {sx * o.sx + kx * o.ky, ky * o.sx + sy * o.ky, sx * o.kx + kx * o.sy,
            ky * o.kx + sy * o.sy, sx * o.tx + kx * o.ty + tx, ky * o.tx + sy * o.ty + ty};
  }
  friend bool operator==(const Transform&, const Transform&) = default;
};

// A solid colour, or another paint (gradient, pattern) that has no single one.
struct Paint {
  bool solid = true;
  Rgb color{};
  friend bool operator==(const Paint&, const Paint&) = default;
};

struct Fill {
  Paint paint;
  float opacity = 1.0f;
  bool even_odd = false;  // fill-rule: evenodd
};

struct StrokeStyle {
  Paint paint;
  float opacity = 1.0f;
  float width = 1.0f;
};

enum class SegmentKind : uint8_t { Move, Line, Quad, Cubic, Close };

// Points in user space (before the path's transform): `p[0]` the end point
// of Move and Line; controls first and the end point last for curves.
struct Segment {
  SegmentKind kind = SegmentKind::Move;
  Vec2 p[3];
};

struct Path {
  bool visible = true;
  std::optional<Fill> fill;
  std::optional<StrokeStyle> stroke;
  Transform transform;  // user space to document pixels
  std::vector<Segment> segments;
};

struct Image {};

struct Span {
  float font_size = 16.0f;
  int weight = 400;
  std::optional<Fill> fill;
};

// A run of text laid out from one start position; x and y as written.
struct Chunk {
  std::optional<float> x;
  std::optional<float> y;
  std::string text;
  std::vector<Span> spans;
};

// Box corners in document pixels.
struct Box {
  float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
};

struct Text {
  std::vector<Chunk> chunks;
  Transform transform;  // user space to document pixels
  Box bbox;             // absolute
};

struct Node;

struct Group {
  float opacity = 1.0f;
  std::vector<Node> children;
};

struct Node {
  std::variant<Group, Path, Image, Text> value;
};

struct Tree {
  float width = 0.0f;
  float height = 0.0f;
  Group root;
};

}  // namespace morv::svg
