// Index: shaders · path fills · conic gradient · image items · strokes and
// the element loop. Text passes live in text_paint.cpp.
#include "render/vector_paint.hpp"

#include <pixman.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <memory>

#include "base/num.hpp"
#include "base/text_util.hpp"
#include "jobs/cancel_point.hpp"
#include "jobs/parallel.hpp"
#include "model/draw_order.hpp"
#include "model/text_geometry.hpp"
#include "render/ribbon.hpp"
#include "render/stroke_coverage.hpp"
#include "render/stroke_damage.hpp"
#include "render/text/text_layout_job.hpp"
#include "render/thin_ribbon.hpp"

namespace morv {

void PixmanImageRelease::operator()(pixman_image* image) const {
  if (image) pixman_image_unref(image);
}

namespace {

// --- Shaders ---

uint16_t unit_to_16(float v) {
  return static_cast<uint16_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 65535.0f));
}

// pixman's solid colours are premultiplied; its gradient stops are straight.
pixman_color_t premultiplied_16(Rgba c) {
  const float a = static_cast<float>(c[3]) / 255.0f;
  return {unit_to_16(static_cast<float>(c[0]) / 255.0f * a),
          unit_to_16(static_cast<float>(c[1]) / 255.0f * a),
          unit_to_16(static_cast<float>(c[2]) / 255.0f * a), unit_to_16(a)};
}

pixman_color_t straight_16(Rgba c) {
  return {static_cast<uint16_t>(c[0] * 257), static_cast<uint16_t>(c[1] * 257),
          static_cast<uint16_t>(c[2] * 257), static_cast<uint16_t>(c[3] * 257)};
}

// 16.16 fixed point holds ±32767; farther gradient points are clamped there.
pixman_fixed_t to_fixed(float v) {
  const double d = std::isnan(v) ? 0.0 : std::clamp(static_cast<double>(v), -32767.0, 32767.0);
  return static_cast<pixman_fixed_t>(std::lround(d * 65536.0));
}

// Positions clamped to 0..1 (non-finite or negative: 0), each raised to the
// one before it so that pixman gets them in order while list order decides.
std::vector<pixman_gradient_stop_t> gradient_stops(const std::vector<GradientStop>& stops) {
  std::vector<pixman_gradient_stop_t> out;
  out.reserve(stops.size());
  float previous = 0.0f;
  for (const GradientStop& s : stops) {
    float p = std::isfinite(s.pos) && s.pos > 0.0f ? std::min(s.pos, 1.0f) : 0.0f;
    p = std::max(p, previous);
    previous = p;
    out.push_back({pixman_double_to_fixed(static_cast<double>(p)), straight_16(s.color)});
  }
  return out;
}

float distance(Vec2 a, Vec2 b) { return std::hypot(b.x - a.x, b.y - a.y); }

pixman_image_t* wrap(PremulImage& image) {
  return pixman_image_create_bits(PIXMAN_a8b8g8r8, static_cast<int>(image.width),
                                  static_cast<int>(image.height), image.pixels.data(),
                                  static_cast<int>(image.width * 4));
}

bool drawable(const PremulImage& image) {
  return image.width > 0 && image.height > 0 &&
         image.width <= static_cast<uint32_t>(std::numeric_limits<int>::max() / 4) &&
         image.height <= static_cast<uint32_t>(std::numeric_limits<int>::max()) &&
         image.pixels.size() == size_t{image.width} * image.height;
}

pixman_image_t* wrap_mask(const CoverageMask& mask) {
  // pixman only reads a mask; the cast fits its C signature.
  return pixman_image_create_bits(
      PIXMAN_a8, mask.rect.width(), mask.rect.height(),
      reinterpret_cast<uint32_t*>(const_cast<uint8_t*>(mask.bytes.data())),
      static_cast<int>(mask.stride));
}

Shader make_shader(pixman_image_t* image, bool uniform) {
  return Shader{std::unique_ptr<pixman_image, PixmanImageRelease>(image), uniform};
}

// Source-over of the paint through an A8 coverage mask (or none) inside rect
// (which lies inside the mask).
void composite_over(PremulImage& image, pixman_image_t* paint, const CoverageMask* mask,
                    PixelRect rect) {
  if (rect.empty()) return;
  pixman_image_t* dst = wrap(image);
  pixman_image_t* m = mask ? wrap_mask(*mask) : nullptr;
  if (dst && (m || !mask)) {
    const int mx = mask ? rect.x0 - mask->rect.x0 : 0, my = mask ? rect.y0 - mask->rect.y0 : 0;
    pixman_image_composite32(PIXMAN_OP_OVER, paint, m, dst, rect.x0, rect.y0, mx, my, rect.x0,
                             rect.y0, rect.width(), rect.height());
  }
  if (m) pixman_image_unref(m);
  if (dst) pixman_image_unref(dst);
}

// The same for a paint that varies from pixel to pixel. pixman steps its
// gradients and transformed pictures along each row from the first pixel
// it is asked for, so the paint is first taken over the mask's whole rows
// (IN the mask) and only then drawn inside rect: a repaint of part of an
// image gives the bytes of a whole paint. Rows are independent of each
// other: the paint goes in bands of whole rows, between which a job's cancel
// is seen (a picture across a large page is a long step).
void composite_varying_over(PremulImage& image, pixman_image_t* paint, const CoverageMask& mask,
                            PixelRect rect) {
  if (rect.empty()) return;
  constexpr int32_t kBandRows = 64;
  const int32_t width = mask.rect.width();
  PremulImage band(static_cast<uint32_t>(width),
                   static_cast<uint32_t>(std::min(kBandRows, rect.height())));
  using Held = std::unique_ptr<pixman_image, PixmanImageRelease>;
  const Held b(wrap(band)), m(wrap_mask(mask)), dst(wrap(image));
  if (!b || !m || !dst) return;
  for (int32_t y = rect.y0; y < rect.y1; y += kBandRows) {
    cancel_point();
    const int32_t rows = std::min(kBandRows, rect.y1 - y);
    pixman_image_composite32(PIXMAN_OP_SRC, paint, m.get(), b.get(), mask.rect.x0, y, 0,
                             y - mask.rect.y0, 0, 0, width, rows);
    pixman_image_composite32(PIXMAN_OP_OVER, b.get(), nullptr, dst.get(), rect.x0 - mask.rect.x0,
                             0, 0, 0, rect.x0, y, rect.width(), rows);
  }
}

void paint_through(PremulImage& image, const Shader& paint, const CoverageMask& mask,
                   PixelRect clip) {
  const PixelRect rect = intersect(mask.rect, clip);
  if (paint.uniform) {
    composite_over(image, paint.image.get(), &mask, rect);
  } else {
    composite_varying_over(image, paint.image.get(), mask, rect);
  }
}

// --- Conic gradient ---

// IEEE 754 total order of floats as unsigned keys (−NaN … −0 < +0 … +NaN).
uint32_t total_order_key(float v) {
  const uint32_t b = std::bit_cast<uint32_t>(v);
  return (b & 0x80000000u) ? ~b : b | 0x80000000u;
}

Rgba lerp_stop(const GradientStop& a, const GradientStop& b, float t) {
  const float f = a.pos < b.pos ? (t - a.pos) / (b.pos - a.pos) : 0.0f;
  Rgba out{};
  for (int c = 0; c < 4; ++c) {
    const float ca = a.color[c], cb = b.color[c];
    out[c] = round_byte(ca + (cb - ca) * f);
  }
  return out;
}

Rgba conic_color(const std::vector<GradientStop>& stops, float t) {
  if (stops.empty()) return {0, 0, 0, 0};
  if (stops.size() == 1 || t <= stops.front().pos) return stops.front().color;
  if (t >= stops.back().pos) return stops.back().color;
  for (size_t i = 0; i + 1 < stops.size(); ++i) {
    if (stops[i].pos <= t && t <= stops[i + 1].pos) return lerp_stop(stops[i], stops[i + 1], t);
  }
  // Only NaN positions leave t without a bracket.
  return stops.back().color;
}

}  // namespace

void blend_straight_pixel(uint32_t& px, Rgba src, float alpha) {
  const float keep = 1.0f - alpha;
  const auto byte = [&](int shift) { return static_cast<float>((px >> shift) & 255u); };
  const uint8_t r = round_byte(byte(0) * keep + alpha * static_cast<float>(src[0]));
  const uint8_t g = round_byte(byte(8) * keep + alpha * static_cast<float>(src[1]));
  const uint8_t b = round_byte(byte(16) * keep + alpha * static_cast<float>(src[2]));
  const uint8_t a = round_byte(byte(24) * keep + alpha * 255.0f);
  // A colour byte above the alpha would break the premultiplied invariant.
  if (a >= r && a >= g && a >= b) px = pack_rgba(r, g, b, a);
}

// --- Shaders and fills ---

Shader solid_shader(Rgba straight) {
  const pixman_color_t c = premultiplied_16(straight);
  return make_shader(pixman_image_create_solid_fill(&c), true);
}

Shader make_gradient_shader(const Gradient& g) {
  const size_t n = g.stops.size();
  if (g.kind == GradientKind::Linear) {
    if (n == 0) return {};
    if (n == 1) return solid_shader(g.stops[0].color);
    // NaN end points fall through to the gradient, whose fixed-point ends
    // then coincide and pixman paints the last stop.
    if (distance(g.from, g.to) <= 1.0f / 32768.0f) return solid_shader(g.stops.back().color);
    const std::vector<pixman_gradient_stop_t> stops = gradient_stops(g.stops);
    const pixman_point_fixed_t p1{to_fixed(g.from.x), to_fixed(g.from.y)};
    const pixman_point_fixed_t p2{to_fixed(g.to.x), to_fixed(g.to.y)};
    Shader s = make_shader(
        pixman_image_create_linear_gradient(&p1, &p2, stops.data(), static_cast<int>(n)), false);
    if (s) pixman_image_set_repeat(s.image.get(), PIXMAN_REPEAT_PAD);
    return s;
  }
  if (g.kind == GradientKind::Radial) {
    const float r = distance(g.from, g.to);
    if (!(r > 1.0f / 4096.0f) || n == 0) return {};
    if (n == 1) return solid_shader(g.stops[0].color);
    const std::vector<pixman_gradient_stop_t> stops = gradient_stops(g.stops);
    const pixman_point_fixed_t c{to_fixed(g.from.x), to_fixed(g.from.y)};
    Shader s = make_shader(pixman_image_create_radial_gradient(&c, &c, 0, to_fixed(r), stops.data(),
                                                               static_cast<int>(n)),
                           false);
    if (s) pixman_image_set_repeat(s.image.get(), PIXMAN_REPEAT_PAD);
    return s;
  }
  return {};
}

void fill_path(PremulImage& image, const Path& path, const Shader& paint, PixelRect clip) {
  if (!paint || !drawable(image)) return;
  const CoverageMask mask = rasterize_path(path, image.bounds(), clip);
  if (mask.empty()) return;
  paint_through(image, paint, mask, clip);
}

void fill_rect(PremulImage& image, const Shader& paint, PixelRect clip) {
  if (!paint || !drawable(image)) return;
  const PixelRect rect = intersect(clip, image.bounds());
  if (rect.empty()) return;
  composite_over(image, paint.image.get(), nullptr, rect);
}

void conic_fill_path(PremulImage& image, const Path& path, const Gradient& gradient,
                     PixelRect clip) {
  if (!drawable(image)) return;
  const CoverageMask mask = rasterize_path(path, image.bounds(), clip);
  const PixelRect area = intersect(mask.rect, clip);
  if (area.empty()) return;
  const Vec2 from = gradient.from, to = gradient.to;
  const float a0 = std::atan2(to.y - from.y, to.x - from.x);
  std::vector<GradientStop> stops = gradient.stops;
  std::stable_sort(stops.begin(), stops.end(), [](const GradientStop& a, const GradientStop& b) {
    return total_order_key(a.pos) < total_order_key(b.pos);
  });
  for (int32_t y = area.y0; y < area.y1; ++y) {
    uint32_t* row = image.pixels.data() + size_t(y) * image.width;
    for (int32_t x = area.x0; x < area.x1; ++x) {
      const float k = static_cast<float>(mask.at(x, y)) / 255.0f;
      if (k <= 0.003f) continue;
      const float dx = static_cast<float>(x) + 0.5f - from.x;
      const float dy = static_cast<float>(y) + 0.5f - from.y;
      float theta = std::fmod(std::atan2(dy, dx) - a0, kTwoPiF);
      if (theta < 0.0f) theta += kTwoPiF;
      const Rgba c = conic_color(stops, theta / kTwoPiF);
      blend_straight_pixel(row[x], c, k * static_cast<float>(c[3]) / 255.0f);
    }
  }
}

// --- Image items ---

void draw_image_item(PremulImage& image, const ImageItem& item, PixelRect clip) {
  if (!drawable(image) || !item.pixels) return;
  const uint32_t pw = item.pixels->width, ph = item.pixels->height;
  if (pw == 0 || ph == 0 || pw > static_cast<uint32_t>(std::numeric_limits<int>::max() / 4) ||
      ph > static_cast<uint32_t>(std::numeric_limits<int>::max())) {
    return;
  }
  const std::vector<uint8_t>& bytes = item.pixels->bytes;
  if (bytes.size() / 4 / pw != ph || bytes.size() != size_t{pw} * ph * 4) return;
  const double sx = static_cast<double>(item.size.x) / pw,
               sy = static_cast<double>(item.size.y) / ph;
  const double c = std::cos(static_cast<double>(item.rot)),
               s = std::sin(static_cast<double>(item.rot));
  const double hx = item.size.x * 0.5, hy = item.size.y * 0.5;
  const double cx = static_cast<double>(item.pos.x) + hx, cy = static_cast<double>(item.pos.y) + hy;
  // Picture pixel (u, v) → document: T(centre) · R(rot) · T(−size / 2) · S(sx, sy).
  const double m[6] = {c * sx, -s * sy, cx - (c * hx - s * hy),
                       s * sx, c * sy,  cy - (s * hx + c * hy)};
  const double det = m[0] * m[4] - m[1] * m[3];
  if (!std::isfinite(det) || det == 0.0 ||
      !std::all_of(m, m + 6, [](double v) { return std::isfinite(v); })) {
    return;
  }
  Path quad;
  quad.contours.push_back({});
  for (auto [u, v] :
       {std::pair{0.0, 0.0}, {1.0 * pw, 0.0}, {1.0 * pw, 1.0 * ph}, {0.0, 1.0 * ph}}) {
    quad.contours[0].push_back({static_cast<float>(m[0] * u + m[1] * v + m[2]),
                                static_cast<float>(m[3] * u + m[4] * v + m[5])});
  }
  const CoverageMask mask = rasterize_path(quad, image.bounds(), clip);
  const PixelRect area = intersect(mask.rect, clip);
  if (area.empty()) return;

  // Left unset: zeroing a picture of hundreds of megapixels before writing
  // it is a long step of its own, which no cancel interrupts; written row by
  // row, with a job's cancel seen between rows.
  const auto premul = std::make_unique_for_overwrite<uint32_t[]>(size_t{pw} * ph);
  for (size_t row = 0; row < ph; ++row) {
    cancel_point();
    for (size_t i = row * pw; i < (row + 1) * pw; ++i) {
      const uint8_t* p = bytes.data() + i * 4;
      const uint32_t a = p[3];
      premul[i] =
          pack_rgba(static_cast<uint8_t>(p[0] * a / 255), static_cast<uint8_t>(p[1] * a / 255),
                    static_cast<uint8_t>(p[2] * a / 255), static_cast<uint8_t>(a));
    }
  }
  pixman_f_transform inverse{};
  inverse.m[0][0] = m[4] / det;
  inverse.m[0][1] = -m[1] / det;
  inverse.m[0][2] = (m[1] * m[5] - m[4] * m[2]) / det;
  inverse.m[1][0] = -m[3] / det;
  inverse.m[1][1] = m[0] / det;
  inverse.m[1][2] = (m[3] * m[2] - m[0] * m[5]) / det;
  inverse.m[2][2] = 1.0;
  pixman_transform_t t;
  if (!pixman_transform_from_pixman_f_transform(&t, &inverse)) return;
  Shader src = make_shader(
      pixman_image_create_bits(PIXMAN_a8b8g8r8, static_cast<int>(pw), static_cast<int>(ph),
                               premul.get(), static_cast<int>(pw * 4)),
      false);
  if (!src) return;
  pixman_image_set_transform(src.image.get(), &t);
  pixman_image_set_filter(src.image.get(), PIXMAN_FILTER_BILINEAR, nullptr, 0);
  // Padding keeps the picture's edge pixels whole up to the quad's edge;
  // the quad's own coverage gives the anti-aliased border.
  pixman_image_set_repeat(src.image.get(), PIXMAN_REPEAT_PAD);
  paint_through(image, src, mask, clip);
}

// --- Strokes ---

std::optional<Path> stroke_path_from_mesh(const StrokeMesh& mesh) {
  Path path;
  const size_t n = mesh.positions.size();
  for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    const uint32_t i0 = mesh.indices[i], i1 = mesh.indices[i + 1], i2 = mesh.indices[i + 2];
    if (i0 >= n || i1 >= n || i2 >= n) continue;
    const Vec2 p0 = mesh.positions[i0], p1 = mesh.positions[i1], p2 = mesh.positions[i2];
    const float cross = (p1.x - p0.x) * (p2.y - p0.y) - (p1.y - p0.y) * (p2.x - p0.x);
    if (cross < 0.0f) {
      path.contours.push_back({p0, p2, p1});
    } else {
      path.contours.push_back({p0, p1, p2});
    }
  }
  if (path.empty()) return std::nullopt;
  return path;
}

Path outline_path(const Stroke& stroke) {
  Path path;
  path.contours.emplace_back();
  path.contours[0].reserve(stroke.points.size());
  for (const StrokePoint& p : stroke.points) path.contours[0].push_back(p.pos);
  return path;
}

namespace {

// Whether the stroke's mesh can reach the clip, from its points alone, so
// that a repaint of a small area skips building the meshes of strokes far
// from it (two pixels of anti-aliasing and rounding beyond its reach).
bool stroke_may_touch(const Stroke& stroke, PixelRect clip) {
  const std::optional<StrokeReach> reach = stroke_reach(stroke);
  if (!reach) return true;
  const float grow = 2.0f + reach->grow;
  return !(reach->x1 + grow < static_cast<float>(clip.x0) ||
           reach->x0 - grow > static_cast<float>(clip.x1) ||
           reach->y1 + grow < static_cast<float>(clip.y0) ||
           reach->y0 - grow > static_cast<float>(clip.y1));
}

// A ribbon's coverage is computed band by band: the rasteriser then holds
// the triangles of one band of rows at a time, and its memory follows the
// band's share of the stroke rather than the whole stroke. Each pixel still
// gets the coverage of the whole ribbon: cairo settles each pixel row from
// the edges that reach that row alone (cutting a row into columns would not
// do: the edges elsewhere in the row change how it is sampled), and every
// mask keeps the columns of the whole ribbon.
constexpr int32_t kRibbonBandRows = 16;
// The most pieces one rasteriser call takes, unless its band is one row
// high: a call cannot be stopped, and a band that a dense scribble crosses
// thousands of times kept a job's cancel waiting for seconds. Such a band
// is painted in halves, which gives the same bytes.
constexpr size_t kRibbonPiecesPerCall = 8192;
// From this many points on, a ribbon's bands are painted on every core,
constexpr size_t kRibbonPointsInParallel = 4096;
// in bands thin enough for a short area to make this many: a long stroke's
// thumbnail, a score of rows high, made two bands of 16 rows, for two cores.
constexpr int32_t kRibbonBandsInParallel = 32;

struct RibbonPainting {
  PremulImage& image;
  const RibbonContours& ribbon;
  PathBounds bounds;
  const Shader& paint;
  PixelRect clip;
};

// The rows y0 … y1 of the ribbon painted; `among`, when given, holds every
// piece that may reach them.
void paint_ribbon_rows(const RibbonPainting& p, int32_t y0, int32_t y1,
                       const std::vector<uint32_t>* among) {
  cancel_point();
  const float top = static_cast<float>(y0) - 1.0f;
  const float bottom = static_cast<float>(y1) + 1.0f;
  std::vector<uint32_t> pieces;
  if (among) {
    p.ribbon.pieces_reaching(top, bottom, *among, pieces);
  } else {
    p.ribbon.pieces_reaching(top, bottom, pieces);
  }
  if (pieces.empty()) return;
  if (pieces.size() > kRibbonPiecesPerCall && y1 - y0 > 1) {
    const int32_t middle = y0 + (y1 - y0) / 2;
    paint_ribbon_rows(p, y0, middle, &pieces);
    paint_ribbon_rows(p, middle, y1, &pieces);
    return;
  }
  const float inf = std::numeric_limits<float>::infinity();
  const PixelRect band{p.clip.x0, y0, p.clip.x1, y1};
  const RibbonArea part(p.ribbon, pieces, PathBounds{-inf, top, inf, bottom});
  const CoverageMask mask = rasterize_contours(part, p.bounds, p.image.bounds(), band);
  if (!mask.empty()) paint_through(p.image, p.paint, mask, band);
}

void draw_ribbon(PremulImage& image, const Stroke& stroke, PixelRect clip) {
  if (!drawable(image)) return;
  const RibbonContours ribbon(stroke);
  const std::optional<PathBounds> bounds = ribbon.bounds();
  if (!bounds) return;
  const PixelRect area = intersect(bounds_pixels(*bounds, image.bounds()), clip);
  if (area.empty()) return;
  const bool in_parallel = stroke.points.size() >= kRibbonPointsInParallel;
  const int32_t band_rows =
      in_parallel ? std::clamp(area.height() / kRibbonBandsInParallel, 1, kRibbonBandRows)
                  : kRibbonBandRows;
  const auto paint_band = [&](const Shader& paint, size_t band) {
    const int32_t y = area.y0 + static_cast<int32_t>(band) * band_rows;
    const RibbonPainting painting{image, ribbon, *bounds, paint, clip};
    paint_ribbon_rows(painting, y, std::min(y + band_rows, area.y1), nullptr);
  };
  const auto bands = static_cast<size_t>((area.height() + band_rows - 1) / band_rows);
  if (!in_parallel) {
    const Shader paint = solid_shader(stroke.color);
    if (!paint) return;
    for (size_t band = 0; band < bands; ++band) paint_band(paint, band);
    return;
  }
  // Each band writes its own rows: a scribble of a million points over a
  // page took minutes on one core. Each takes a paint of its own: the
  // library settles an image's flags on its first use, which two threads
  // may not do at once.
  const auto own_band = [&](size_t band) {
    if (const Shader paint = solid_shader(stroke.color)) paint_band(paint, band);
  };
  parallel_each(bands, for_current_work(own_band));
}

// Through one mask and one paint, as draw_ribbon's bands are, so that a
// translucent ribbon's pixels are painted once however often it crosses
// them.
void draw_thin_ribbon(PremulImage& image, const Stroke& stroke, PixelRect clip) {
  if (!drawable(image)) return;
  const CoverageMask mask =
      thin_ribbon_coverage(drawn_ribbon_samples(stroke), image.bounds(), clip);
  if (mask.empty()) return;
  if (const Shader paint = solid_shader(stroke.color)) paint_through(image, paint, mask, clip);
}

void draw_stroke(PremulImage& image, const Stroke& stroke, PixelRect clip, ThinRibbons thin) {
  if (stroke.tool == StrokeTool::Eraser || stroke.points.empty()) return;
  if (!stroke_may_touch(stroke, clip)) return;
  if (!stroke.fill) {
    if (thin == ThinRibbons::ByArea && thin_ribbon_applies(stroke)) {
      draw_thin_ribbon(image, stroke, clip);
    } else {
      draw_ribbon(image, stroke, clip);
    }
    return;
  }
  // The outline itself under the non-zero rule: a fan of triangles from
  // the centroid would reach outside notched and U-shaped outlines.
  if (stroke.points.size() < 3) return;
  const Path path = outline_path(stroke);
  if (stroke.gradient && stroke.fill) {
    if (stroke.gradient->kind == GradientKind::Conic) {
      conic_fill_path(image, path, *stroke.gradient, clip);
      return;
    }
    if (Shader shader = make_gradient_shader(*stroke.gradient)) {
      fill_path(image, path, shader, clip);
      return;
    }
  }
  fill_path(image, path, solid_shader(stroke.color), clip);
}

// --- Text items ---

// The snapshot of this call, taken again when a layout added a glyph since.
const FontAtlasSnapshot& current_atlas(std::optional<FontAtlasSnapshot>& slot,
                                       const TextEngine& engine) {
  if (!slot || slot->version != engine.atlas_version()) slot = FontAtlasSnapshot::take(engine);
  return *slot;
}

void draw_text_item(PremulImage& image, const TextItem& item, TextContext text,
                    std::optional<FontAtlasSnapshot>& atlas, PixelRect clip) {
  const std::vector<std::shared_ptr<const TextLayout>> layouts = text_item_layouts(text, item);
  if (!item.arc) {
    const std::vector<DrawPass> passes = text_effect_offsets(item);
    draw_text_passes(image, current_atlas(atlas, text.engine), layouts.front()->rows, item.pos,
                     item.pos, item.rot, passes, clip);
    return;
  }
  const std::vector<ArcGlyph> glyphs = layout_text_on_arc(item, *item.arc);
  for (size_t i = 0; i < glyphs.size() && i < layouts.size(); ++i) {
    const ArcGlyph& glyph = glyphs[i];
    const TextLayout& layout = *layouts[i];
    const std::vector<DrawPass> passes = text_effect_offsets(arc_glyph_item(item, glyph));
    const Vec2 c = item.pos + glyph.pos;
    const float lw = layout.rect.x1 - layout.rect.x0, lh = layout.rect.y1 - layout.rect.y0;
    draw_text_passes(image, current_atlas(atlas, text.engine), layout.rows,
                     c - Vec2{lw / 2.0f, lh / 2.0f}, c, glyph.rotation, passes, clip);
  }
}

}  // namespace

std::vector<std::shared_ptr<const TextLayout>> text_item_layouts(TextContext text,
                                                                 const TextItem& item) {
  if (text.laid_out) {
    if (const auto it = text.laid_out->find(&item); it != text.laid_out->end()) return it->second;
  }
  const bool keep = text.laid_out != nullptr;
  std::vector<std::shared_ptr<const TextLayout>> out;
  if (!item.arc) {
    out.push_back(text_layout_job(text.engine, text.fonts, item, 1.0f, keep));
  } else {
    for (const ArcGlyph& glyph : layout_text_on_arc(item, *item.arc)) {
      out.push_back(
          text_layout_job(text.engine, text.fonts, arc_glyph_item(item, glyph), 1.0f, keep));
    }
  }
  if (text.laid_out) text.laid_out->emplace(&item, out);
  return out;
}

void draw_layer_elements(PremulImage& image, const Layer& layer, TextContext text,
                         std::optional<uint64_t> edited_text,
                         std::optional<FontAtlasSnapshot>& atlas, PixelRect clip,
                         ThinRibbons thin) {
  draw_layer_entries(image, layer, layer.draw_order(), text, edited_text, atlas, clip, thin);
}

void draw_layer_entries(PremulImage& image, const Layer& layer,
                        std::span<const DrawOrderEntry> entries, TextContext text,
                        std::optional<uint64_t> edited_text,
                        std::optional<FontAtlasSnapshot>& atlas, PixelRect clip, ThinRibbons thin) {
  if (!drawable(image)) return;
  clip = intersect(clip, image.bounds());
  if (clip.empty()) return;
  for (const DrawOrderEntry& e : entries) {
    switch (e.kind) {
      case ElementKind::Stroke:
        draw_stroke(image, layer.strokes[e.index], clip, thin);
        break;
      case ElementKind::Image:
        draw_image_item(image, layer.images[e.index], clip);
        break;
      case ElementKind::Text: {
        const TextItem& item = layer.texts[e.index];
        if (edited_text && *edited_text == item.id) break;
        current_atlas(atlas, text.engine);
        if (trim_unicode(item.text).empty()) break;
        draw_text_item(image, item, text, atlas, clip);
        break;
      }
    }
  }
}

}  // namespace morv
