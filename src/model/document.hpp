// The in-memory drawing: a Document of Layers, the three kinds of vector
// element a layer holds (Stroke, TextItem, ImageItem) and their small value
// types. Fields are declared in their stored order.
//
// Coordinates are document pixels (32-bit floats, x right, y down, origin at
// the canvas top-left); colours are straight R, G, B, A bytes; angles are
// radians unless a name says degrees. Element identifiers are unique across
// the whole document and only grow; z orders the elements of one layer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "model/adjustment.hpp"
#include "model/image.hpp"
#include "model/raster.hpp"
#include "model/stored_text.hpp"
#include "model/types.hpp"

namespace morv {

enum class BlendMode : uint8_t {
  Normal,
  Multiply,
  Screen,
  Overlay,
  Darken,
  Lighten,
  SoftLight,
  HardLight,
  Difference,
  Exclusion,
  ColorDodge,
  ColorBurn,
};
inline constexpr size_t kBlendModeCount = 12;

std::string_view blend_mode_display_name(BlendMode mode);

enum class StrokeTool : uint8_t { Brush = 0, Eraser = 1 };
enum class GradientKind : uint8_t { Linear = 0, Radial = 1, Conic = 2 };
enum class TextFont : uint8_t { Proportional = 0, Monospace = 1 };
enum class TextAlign : uint8_t { Left = 0, Center = 1, Right = 2 };

struct StrokePoint {
  Vec2 pos;
  float width = 0.0f;  // full stroke width at this sample
  friend bool operator==(const StrokePoint&, const StrokePoint&) = default;
};

struct GradientStop {
  float pos = 0.0f;  // 0..1
  Rgba color{};
  friend bool operator==(const GradientStop&, const GradientStop&) = default;
};

// Linear: the axis from → to. Radial: centre and a rim point. Conic: centre
// and the direction of angle zero. Stops keep their stored order.
struct Gradient {
  GradientKind kind = GradientKind::Linear;
  Vec2 from;
  Vec2 to;
  std::vector<GradientStop> stops;
  friend bool operator==(const Gradient&, const Gradient&) = default;
};

// Handles are absolute document positions, not offsets from pos.
struct Anchor {
  Vec2 pos;
  Vec2 h_in;
  Vec2 h_out;
  friend bool operator==(const Anchor&, const Anchor&) = default;
};

struct PenPath {
  std::vector<Anchor> anchors;
  bool closed = false;
  friend bool operator==(const PenPath&, const PenPath&) = default;
};

struct Stroke {
  uint64_t id = 0;
  std::vector<StrokePoint> points;
  Rgba color{0, 0, 0, 255};
  float base_width = 0.0f;
  StrokeTool tool = StrokeTool::Brush;
  bool fill = false;  // the outline is a filled shape instead of a ribbon
  double z = 0.0;
  std::optional<Gradient> gradient;
  std::optional<PenPath> anchors;
  bool smooth = true;
  friend bool operator==(const Stroke&, const Stroke&) = default;
};

struct TextShadow {
  Vec2 offset;
  Rgba color{};
  friend bool operator==(const TextShadow&, const TextShadow&) = default;
};

struct TextArc {
  float radius = 0.0f;
  float start_angle_deg = 0.0f;
  bool flip = false;
  friend bool operator==(const TextArc&, const TextArc&) = default;
};

// rot turns the text about pos.
struct TextItem {
  uint64_t id = 0;
  Vec2 pos;
  std::string text;
  float size = 0.0f;
  Rgba color{0, 0, 0, 255};
  float rot = 0.0f;
  double z = 0.0;
  TextFont font = TextFont::Proportional;
  std::optional<std::string> font_family;
  bool bold = false;
  bool italic = false;
  float line_height = 1.25f;
  float letter_spacing = 0.0f;
  TextAlign align = TextAlign::Left;
  float outline_w = 0.0f;
  Rgba outline_color{255, 255, 255, 255};
  std::optional<TextShadow> shadow;
  std::optional<TextArc> arc;
  friend bool operator==(const TextItem&, const TextItem&) = default;
};

// A placed image; rot turns it about its centre pos + size / 2.
// Invariant: a non-empty png decodes to exactly `pixels`; every change of the
// pixels empties png (it is refilled just before a save).
struct ImageItem {
  uint64_t id = 0;
  Vec2 pos;   // top-left of the unrotated image
  Vec2 size;  // displayed width and height
  float rot = 0.0f;
  double z = 0.0;
  StoredText png;  // base64 PNG
  // Held in memory only: the decoded straight RGBA8 pixels (shared, immutable).
  SharedPixels pixels;

  uint32_t pixel_width() const { return pixels ? pixels->width : 0; }
  uint32_t pixel_height() const { return pixels ? pixels->height : 0; }
  bool has_pixels() const { return pixels && !pixels->bytes.empty(); }

  friend bool operator==(const ImageItem& a, const ImageItem& b) {
    return a.id == b.id && a.pos == b.pos && a.size == b.size && a.rot == b.rot && a.z == b.z &&
           a.png == b.png && same_pixels(a.pixels, b.pixels);
  }
};

// The content of a fill layer.
namespace layer_fill_kind {

struct Solid {
  Rgba color{};
  friend bool operator==(const Solid&, const Solid&) = default;
};
struct Linear {
  Gradient gradient;
  friend bool operator==(const Linear&, const Linear&) = default;
};
struct Radial {
  Gradient gradient;
  friend bool operator==(const Radial&, const Radial&) = default;
};

}  // namespace layer_fill_kind

struct LayerFill {
  using Solid = layer_fill_kind::Solid;
  using Linear = layer_fill_kind::Linear;
  using Radial = layer_fill_kind::Radial;
  using Kind = std::variant<Solid, Linear, Radial>;
  Kind value;

  LayerFill() = default;
  template <class T>
  requires std::is_constructible_v<Kind, T&&> LayerFill(T&& v) : value(std::forward<T>(v)) {}
  friend bool operator==(const LayerFill&, const LayerFill&) = default;
};

// One layer effect, applied in list order.
namespace layer_style_kind {

struct DropShadow {
  Rgba color{};
  Vec2 offset;
  float blur = 0.0f;
  friend bool operator==(const DropShadow&, const DropShadow&) = default;
};
struct Stroke {
  Rgba color{};
  float width = 0.0f;
  friend bool operator==(const Stroke&, const Stroke&) = default;
};
struct Glow {
  Rgba color{};
  float blur = 0.0f;
  bool inner = false;  // inside the layer's shapes instead of around them
  friend bool operator==(const Glow&, const Glow&) = default;
};

}  // namespace layer_style_kind

struct LayerStyle {
  using DropShadow = layer_style_kind::DropShadow;
  using Stroke = layer_style_kind::Stroke;
  using Glow = layer_style_kind::Glow;
  using Kind = std::variant<DropShadow, Stroke, Glow>;
  Kind value;

  LayerStyle() = default;
  template <class T>
  requires std::is_constructible_v<Kind, T&&> LayerStyle(T&& v) : value(std::forward<T>(v)) {}

  static LayerStyle default_drop_shadow();
  static LayerStyle default_stroke();
  static LayerStyle default_outer_glow();
  static LayerStyle default_inner_glow();

  friend bool operator==(const LayerStyle&, const LayerStyle&) = default;
};

struct Layer {
  uint64_t id = 0;
  std::string name;
  bool visible = true;
  float opacity = 1.0f;
  BlendMode blend = BlendMode::Normal;
  bool clip = false;
  std::optional<std::string> group;
  std::vector<Stroke> strokes;
  std::vector<TextItem> texts;
  std::vector<ImageItem> images;
  StoredText raster_png;  // stored form; empty while the document is open
  IVec2 raster_origin;
  std::optional<Adjustment> adjustment;
  std::optional<LayerFill> fill;
  StoredText mask_png;  // stored form; empty while the document is open
  IVec2 mask_origin;
  std::vector<LayerStyle> styles;
  bool locked = false;
  bool lock_position = false;
  bool lock_alpha = false;
  std::optional<Rgb> color_tag;

  // Held in memory only: decoded from and encoded to raster_png / mask_png.
  Raster raster;
  // Where a mask pixel has non-zero alpha, its red channel scales the layer.
  std::optional<Raster> mask;
  // Held in memory only: stored pixel text (and its origin) that did not
  // decode when the document was installed. It is written back unchanged while
  // the raster (or the mask) holds no tile, so that saving never drops pixels
  // this program could not read. Empty text: nothing kept.
  StoredText undecoded_raster_png;
  IVec2 undecoded_raster_origin;
  StoredText undecoded_mask_png;
  IVec2 undecoded_mask_origin;

  Layer() = default;
  // A fresh layer: visible, opaque, Normal, no content, no locks.
  Layer(std::string name, uint64_t id);

  // (identifier, z) of every stroke, then every image, then every text.
  std::vector<std::pair<uint64_t, double>> element_ids() const;
  // The painting order of the elements, first painted first (model/draw_order.hpp).
  std::vector<struct DrawOrderEntry> draw_order() const;

  friend bool operator==(const Layer&, const Layer&) = default;
};

struct NamedSelection {
  std::string name;
  uint64_t layer = 0;  // layer identifier
  std::vector<uint64_t> ids;
  friend bool operator==(const NamedSelection&, const NamedSelection&) = default;
};

struct ManualGuide {
  bool vertical = false;  // true: x = pos; false: y = pos
  float pos = 0.0f;
  friend bool operator==(const ManualGuide&, const ManualGuide&) = default;
};

// Frames own their layers by value; nothing is shared with the document.
struct AnimationFrame {
  std::vector<Layer> layers;
  uint32_t delay_ms = 0;
  friend bool operator==(const AnimationFrame&, const AnimationFrame&) = default;
};

struct Document {
  std::vector<Layer> layers;  // bottom first
  uint64_t active_layer = 0;
  Size2u size{1280, 800};
  uint64_t next_layer_id = 1;
  double next_z = 0.0;
  uint32_t format_version = 1;
  std::vector<NamedSelection> named_selections;
  std::vector<ManualGuide> guides;
  std::vector<AnimationFrame> frames;
  uint64_t active_frame = 0;

  // The first layer with this id, or null.
  Layer* find_layer(uint64_t layer_id);
  const Layer* find_layer(uint64_t layer_id) const;

  friend bool operator==(const Document&, const Document&) = default;
};

// The active layer, or null when there is no layer or the active index lies
// outside the list (a project file need not give a valid one).
Layer* active_layer_or_none(Document& document);
const Layer* active_layer_or_none(const Document& document);

}  // namespace morv
