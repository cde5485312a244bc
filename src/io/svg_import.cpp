#include "io/svg_import.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <new>
#include <optional>
#include <span>

#include "base/i18n.hpp"
#include "io/document_memory.hpp"
#include "io/memory_budget.hpp"
#include "io/svg/svg_parse.hpp"
#include "jobs/cancel_point.hpp"
#include "model/image_size.hpp"
#include "base/num.hpp"
#include "platform/os/file_io.hpp"
#include "render/text/text_layout.hpp"
#include "editing/shape_boolean.hpp"

namespace morv {
namespace {

constexpr Rgb kOtherPaintGrey{128, 128, 128};

// One path may hold a million curves: its walks look at the cancel this
// often, a fraction of a millisecond apart.
constexpr size_t kSegmentsPerCancelPoint = 4096;

Rgba paint_color(const svg::Paint& paint, float opacity) {
  const Rgb rgb = paint.solid ? paint.color : kOtherPaintGrey;
  return {rgb[0], rgb[1], rgb[2], round_byte(opacity * 255.0f)};
}

bool finite(Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

using F4 = float __attribute__((vector_size(16)));

F4 sqrt4(F4 v) {
  for (int lane = 0; lane < 4; ++lane) v[lane] = std::sqrt(v[lane]);
  return v;
}

double distance(Vec2 a, Vec2 b) {
  const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
  return std::sqrt(dx * dx + dy * dy);
}

// The count for a length of 16 chords: one sample per 4 units, 2 to 160.
// It never falls as the length grows, so a range of lengths whose two ends
// give the same count gives it for every length inside.
// Rounded up by hand: at -O2 without SSE4.1, ceil and fmax are calls into
// the C library, twice or more per curve.
int samples_for_length(double length) {
  const double quarter = length * 0.25;
  // Not a number only for a path that is left out.
  if (!(quarter > 2.0)) return 2;
  if (quarter > 159.0) return 160;
  const int whole = static_cast<int>(quarter);
  return whole < quarter ? whole + 1 : whole;
}

// The weights of a quadratic's three points or a cubic's four at t = k / 16
// for k = 1..16, four at a time: the products the curve's expression makes
// before it meets the points, in its own order, so the same floats. The same
// for every curve, made once.
struct ChordWeights {
  F4 quad[4][3];
  F4 cubic[4][4];
  ChordWeights() {
    for (int b = 0; b < 4; ++b) {
      const F4 t = (static_cast<float>(4 * b) + F4{1.0f, 2.0f, 3.0f, 4.0f}) / 16.0f;
      const F4 u = 1.0f - t;
      quad[b][0] = u * u, quad[b][1] = 2.0f * u * t, quad[b][2] = t * t;
      cubic[b][0] = u * u * u, cubic[b][1] = 3.0f * u * u * t;
      cubic[b][2] = 3.0f * u * t * t, cubic[b][3] = t * t * t;
    }
  }
};
const ChordWeights kChordWeights;

// The points at t = k / 16 for k = 1..16 of the quadratic (one control) or
// cubic (two) curve, four at a time, each lane the same expression as one
// point on its own; the last is `end` itself.
void sixteen_points(Vec2 p0, const Vec2* controls, int count, Vec2 end, F4* xs, F4* ys) {
  const Vec2 c1 = controls[0], c2 = count == 2 ? controls[1] : Vec2{};
  for (int b = 0; b < 4; ++b) {
    if (count == 1) {
      const F4* w = kChordWeights.quad[b];
      xs[b] = w[0] * p0.x + w[1] * c1.x + w[2] * end.x;
      ys[b] = w[0] * p0.y + w[1] * c1.y + w[2] * end.y;
    } else {
      const F4* w = kChordWeights.cubic[b];
      xs[b] = w[0] * p0.x + w[1] * c1.x + w[2] * c2.x + w[3] * end.x;
      ys[b] = w[0] * p0.y + w[1] * c1.y + w[2] * c2.y + w[3] * end.y;
    }
  }
  xs[3][3] = end.x, ys[3][3] = end.y;
}

// The samples of a curve from the length of the 16 chords through its
// points, summed in double in order. The same chords in float, four roots
// at a time, settle nearly every curve first: their sum lies within a few
// millionths of the double one (a rounding of each difference, square, sum
// and root, and of the 16 additions, each 2^-24 at most), and only a count
// that would change inside that margin needs the double sum.
int sixteen_chords_samples(Vec2 p0, const Vec2* controls, int count, Vec2 end) {
  F4 xs[4], ys[4];
  sixteen_points(p0, controls, count, end, xs, ys);
  // Each block's points less the point before each: the last of the block
  // before, then its own first three.
  F4 last_x = F4{} + p0.x, last_y = F4{} + p0.y;
  F4 sum{};
  for (int b = 0; b < 4; ++b) {
    const F4 dx = xs[b] - __builtin_shufflevector(last_x, xs[b], 3, 4, 5, 6);
    const F4 dy = ys[b] - __builtin_shufflevector(last_y, ys[b], 3, 4, 5, 6);
    sum += sqrt4(dx * dx + dy * dy);
    last_x = xs[b], last_y = ys[b];
  }
  const float quick = (sum[0] + sum[1]) + (sum[2] + sum[3]);
  if (std::isfinite(quick)) {
    const double margin = 1e-5 * quick + 1e-5;
    const int low = samples_for_length(quick - margin);
    if (low == samples_for_length(quick + margin)) return low;
  }
  // The squares first, so that the roots go two at a time.
  constexpr int kPieces = 16;
  double squares[kPieces];
  Vec2 last = p0;
  for (int k = 0; k < kPieces; ++k) {
    const Vec2 p{xs[k / 4][k % 4], ys[k / 4][k % 4]};
    const double dx = static_cast<double>(p.x) - last.x, dy = static_cast<double>(p.y) - last.y;
    squares[k] = dx * dx + dy * dy;
    last = p;
  }
  double roots[kPieces];
  for (int k = 0; k < kPieces; ++k) roots[k] = std::sqrt(squares[k]);
  double length = 0.0;
  for (const double root : roots) length += root;
  return samples_for_length(length);
}

// The samples a curve from `p0` to `end` becomes: one per 4 units of its
// length along the curve, 2 to 160. The length is that of 16 chords of the
// curve; its own chord would be 0 for a curve that comes back to its start
// (a teardrop drawn as one curve), which 2 samples flatten to nothing.
// Those chords lie between the curve's own chord (they join its two ends)
// and its control polygon, which settle many curves (short, long or nearly
// straight) without them.
int curve_samples(Vec2 p0, const Vec2* controls, int count, Vec2 end) {
  const double chord = distance(p0, end);
  double polygon = distance(p0, controls[0]) + distance(controls[count - 1], end);
  if (count == 2) polygon += distance(controls[0], controls[1]);
  // The chords' points are rounded to floats: a margin for their error.
  float reach = std::fabs(p0.x) + std::fabs(p0.y) + std::fabs(end.x) + std::fabs(end.y);
  for (int i = 0; i < count; ++i) reach += std::fabs(controls[i].x) + std::fabs(controls[i].y);
  const int fewest = samples_for_length(chord / (1.0 + 1e-9));
  if (fewest == samples_for_length(polygon + 1e-4 * (static_cast<double>(reach) + 1.0))) {
    return fewest;
  }
  return sixteen_chords_samples(p0, controls, count, end);
}

// Writes the `n` samples of a curve from `p0` to its end, the end last, at
// `out`. Points are in document pixels already. Four samples at a time: each
// lane is the same expression as the sample on its own, so the same float.
// `n` is curve_samples() from `p0`, as counted before.
void sample_curve_at(Vec2* out, Vec2 p0, const Vec2* controls, int count, Vec2 end, int n) {
  Vec2* samples = out - 1;
  const float fn = static_cast<float>(n);
  const Vec2 c1 = controls[0], c2 = count == 2 ? controls[1] : Vec2{};
  auto at = [&](auto t) {
    const auto u = 1.0f - t;
    if (count == 1) {
      return std::pair{u * u * p0.x + 2.0f * u * t * c1.x + t * t * end.x,
                       u * u * p0.y + 2.0f * u * t * c1.y + t * t * end.y};
    }
    return std::pair{
        u * u * u * p0.x + 3.0f * u * u * t * c1.x + 3.0f * u * t * t * c2.x + t * t * t * end.x,
        u * u * u * p0.y + 3.0f * u * u * t * c1.y + 3.0f * u * t * t * c2.y + t * t * t * end.y};
  };
  int k = 1;
  for (; k + 3 < n; k += 4) {
    const F4 ks = static_cast<float>(k) + F4{0.0f, 1.0f, 2.0f, 3.0f};
    const auto [x, y] = at(ks / fn);
    for (int lane = 0; lane < 4; ++lane) samples[k + lane] = {x[lane], y[lane]};
  }
  for (; k < n; ++k) {
    const auto [x, y] = at(static_cast<float>(k) / fn);
    samples[k] = {x, y};
  }
  samples[n] = end;
}

// Appends the samples of a curve from the last point of `out` to its end.
void sample_curve(std::vector<Vec2>& out, const Vec2* controls, int count, Vec2 end, int n) {
  const Vec2 p0 = out.back();
  const size_t first = out.size();
  out.resize(first + static_cast<size_t>(n));
  sample_curve_at(out.data() + first, p0, controls, count, end, n);
}

// A list of points whose storage is kept from path to path and only grows:
// each point is written once, where a vector resized for a curve's samples
// writes zeros first.
class PointList {
 public:
  void clear() { size_ = 0; }
  size_t size() const { return size_; }
  const Vec2* data() const { return storage_.data(); }
  Vec2 back() const { return storage_[size_ - 1]; }
  std::span<const Vec2> points() const { return {storage_.data(), size_}; }
  // Room for `n` points in all, made at once.
  void reserve(size_t n) {
    if (storage_.size() < n) storage_.resize(n);
  }
  // The next `n` slots, to be written.
  Vec2* extend(size_t n) {
    if (storage_.size() - size_ < n) storage_.resize(size_ + n);
    Vec2* at = storage_.data() + size_;
    size_ += n;
    return at;
  }
  void push(Vec2 p) { *extend(1) = p; }
  void push_unless_last(Vec2 p) {
    if (size_ == 0 || !(back() == p)) push(p);
  }

 private:
  std::vector<Vec2> storage_;
  size_t size_ = 0;
};

// What count_samples() finds of a path, read again by flatten(): the
// samples of each curve, by its segment's index, in the filled list and in
// its outline, and each segment's points in document pixels, three slots a
// segment. Kept from path to path so that its lists are allocated once.
struct MeasuredPath {
  std::vector<uint8_t> filled, outline;
  std::vector<Vec2> mapped;
};

// The path's points in document pixels in two forms: `filled`, one list that
// runs through every sub-path and back along the same lines, so that the
// ways between sub-paths enclose nothing; and `outlines`, one list per
// sub-path with a close returning to its start. Each is made only when asked
// for: most paths draw one of them only.
struct Flattened {
  PointList filled;
  std::vector<std::vector<Vec2>> outlines;
};

// Into `out`, emptied first; `filled_size` is the filled list's size as
// counted, made room for at once; `measured` what count_samples() found for
// the same path, every point finite.
void flatten(const svg::Path& path, const MeasuredPath& measured, bool filled, bool outlines,
             size_t filled_size, Flattened& out) {
  out.filled.clear();
  out.outlines.clear();
  PointList& pts = out.filled;
  if (filled) pts.reserve(filled_size);
  Vec2 first_point, sub_start;
  size_t sub_paths = 0;
  for (const svg::Segment& seg : path.segments) {
    // Outlines always open with a move; anything before one has no start.
    if (sub_paths == 0 && seg.kind != svg::SegmentKind::Move) continue;
    const size_t at = static_cast<size_t>(&seg - path.segments.data());
    if (at % kSegmentsPerCancelPoint == 0) cancel_point();
    const Vec2* mapped = measured.mapped.data() + 3 * at;
    switch (seg.kind) {
      case svg::SegmentKind::Move: {
        const Vec2 p = mapped[0];
        if (sub_paths > 0) {
          if (filled) pts.push_unless_last(sub_start);
          if (filled && sub_paths > 1) pts.push_unless_last(first_point);
        } else {
          first_point = p;
        }
        ++sub_paths;
        sub_start = p;
        if (filled) pts.push(p);
        if (outlines) out.outlines.push_back({p});
        break;
      }
      case svg::SegmentKind::Line: {
        const Vec2 p = mapped[0];
        if (filled) pts.push(p);
        if (outlines) out.outlines.back().push_back(p);
        break;
      }
      case svg::SegmentKind::Quad:
      case svg::SegmentKind::Cubic: {
        const int controls = seg.kind == svg::SegmentKind::Quad ? 1 : 2;
        const Vec2 c[2] = {mapped[0], controls == 2 ? mapped[1] : Vec2{}};
        const Vec2 end = mapped[controls];
        const size_t before = pts.size();
        if (filled) {
          const int n = measured.filled[at];
          const Vec2 p0 = pts.back();
          sample_curve_at(pts.extend(static_cast<size_t>(n)), p0, c, controls, end, n);
        }
        if (!outlines) break;
        std::vector<Vec2>& outline = out.outlines.back();
        // Both lists start the curve at the same point but after a close
        // that no move follows: the samples serve twice.
        if (filled && outline.back() == pts.data()[before - 1]) {
          outline.insert(outline.end(), pts.data() + before, pts.data() + pts.size());
        } else {
          sample_curve(outline, c, controls, end, measured.outline[at]);
        }
        break;
      }
      case svg::SegmentKind::Close:
        if (!outlines) break;
        out.outlines.back().push_back(sub_start);
        // Drawing may go on from the start without a move.
        out.outlines.push_back({sub_start});
        break;
    }
  }
  if (filled && sub_paths > 1) pts.push_unless_last(sub_start);
}

// What flatten() will make of a path, counted before it makes anything: a
// few kilobytes of path data sample to hundreds of millions of points. The
// walk is flatten()'s own, keeping only the last point of each list.
struct SampleCount {
  uint64_t filled = 0;
  uint64_t outlines = 0;  // of the outlines of two points or more, as drawn
};


SampleCount count_samples(const svg::Path& path, MeasuredPath& measured) {
  SampleCount count;
  // The lists only grow: every slot read is written first, and one filled
  // on growing is work for nothing on each of a thousand paths.
  const size_t segments = path.segments.size();
  if (measured.filled.size() < segments) {
    measured.filled.resize(segments);
    measured.outline.resize(segments);
    measured.mapped.resize(3 * segments);
  }
  Vec2 first_point, sub_start, last_filled, last_outline;
  uint64_t outline_size = 0;
  size_t sub_paths = 0;
  bool is_finite = true;
  Vec2* mapped = nullptr;  // the slots of the segment at hand
  auto map = [&](int slot, Vec2 p) {
    const Vec2 q = path.transform.apply(p.x, p.y);
    if (!finite(q)) is_finite = false;
    mapped[slot] = q;
    return q;
  };
  auto push_filled_unless_last = [&](Vec2 p) {
    if (count.filled == 0 || !(last_filled == p)) ++count.filled;
    last_filled = p;
  };
  auto new_outline = [&](Vec2 p) {
    if (outline_size >= 2) count.outlines += outline_size;
    outline_size = 1;
    last_outline = p;
  };
  for (const svg::Segment& seg : path.segments) {
    if (sub_paths == 0 && seg.kind != svg::SegmentKind::Move) continue;
    const size_t at = static_cast<size_t>(&seg - path.segments.data());
    if (at % kSegmentsPerCancelPoint == 0) cancel_point();
    mapped = measured.mapped.data() + 3 * at;
    switch (seg.kind) {
      case svg::SegmentKind::Move: {
        const Vec2 p = map(0, seg.p[0]);
        if (sub_paths > 0) {
          push_filled_unless_last(sub_start);
          if (sub_paths > 1) push_filled_unless_last(first_point);
        } else {
          first_point = p;
        }
        ++sub_paths;
        sub_start = p;
        ++count.filled;
        last_filled = p;
        new_outline(p);
        break;
      }
      case svg::SegmentKind::Line: {
        const Vec2 p = map(0, seg.p[0]);
        ++count.filled;
        last_filled = p;
        ++outline_size;
        last_outline = p;
        break;
      }
      case svg::SegmentKind::Quad:
      case svg::SegmentKind::Cubic: {
        const int controls = seg.kind == svg::SegmentKind::Quad ? 1 : 2;
        for (int i = 0; i < controls; ++i) map(i, seg.p[i]);
        const Vec2 end = map(controls, seg.p[controls]);
        // After a close, outlines sample the curve again from their own start.
        const int samples = curve_samples(last_filled, mapped, controls, end);
        const int outline_samples = last_outline == last_filled
                                        ? samples
                                        : curve_samples(last_outline, mapped, controls, end);
        measured.filled[at] = static_cast<uint8_t>(samples);
        measured.outline[at] = static_cast<uint8_t>(outline_samples);
        count.filled += static_cast<uint64_t>(samples);
        outline_size += static_cast<uint64_t>(outline_samples);
        last_filled = last_outline = end;
        break;
      }
      case svg::SegmentKind::Close:
        ++outline_size;
        new_outline(sub_start);
        break;
    }
    if (!is_finite) return {};
  }
  if (sub_paths > 1) push_filled_unless_last(sub_start);
  new_outline({});
  return count;
}

bool is_flat(std::span<const Vec2> points) {
  if (points.size() == 2) return true;
  double sum = 0.0;
  for (size_t i = 0; i < points.size(); ++i) {
    const Vec2 a = points[i], b = points[(i + 1) % points.size()];
    sum += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
  }
  return std::fabs(sum / 2.0) < 1.0;
}

// The points of a list with one width, read as stroke points: the stroke's
// list is sized from the distance and each point written once, neither
// zeroed first nor checked against the capacity one by one.
struct WidenedPoints {
  using iterator_category = std::forward_iterator_tag;
  using value_type = StrokePoint;
  using difference_type = std::ptrdiff_t;
  using pointer = const StrokePoint*;
  using reference = StrokePoint;

  const Vec2* at;
  float width;

  StrokePoint operator*() const { return {*at, width}; }
  WidenedPoints& operator++() {
    ++at;
    return *this;
  }
  WidenedPoints operator++(int) {
    WidenedPoints before = *this;
    ++at;
    return before;
  }
  friend bool operator==(const WidenedPoints& a, const WidenedPoints& b) { return a.at == b.at; }
};

Stroke make_stroke(uint64_t id, std::span<const Vec2> points, Rgba color, float width,
                   bool filled) {
  Stroke stroke;
  stroke.id = id;
  const Vec2* begin = points.data();
  stroke.points.assign(WidenedPoints{begin, width}, WidenedPoints{begin + points.size(), width});
  stroke.color = color;
  stroke.base_width = width;
  stroke.tool = StrokeTool::Brush;
  stroke.fill = filled;
  stroke.z = 0.0;
  // The points are the shape's own corners and curve samples already.
  stroke.smooth = false;
  return stroke;
}

// A literal: the budget is asked for every path, and builds its message only
// when it refuses.
std::string_view too_heavy() {
  return tr("SVG trop lourd pour la mémoire de cet ordinateur",
            "SVG too large for this computer's memory");
}

struct Converter {
  Layer& layer;
  uint64_t& next_id;
  uint64_t points = 0;

  uint64_t text_bytes = 0;
  // Of the path at hand, kept for the next with their lists' room.
  MeasuredPath measured;
  Flattened flat;
  // Measured once: a drawing may hold a million paths.
  MemoryBudget budget = MemoryBudget::process();

  bool take(size_t count) {
    points += count;
    return points <= kMaxSvgPoints;
  }

  // Refuses, before sampling, a path whose samples would pass the points
  // bound or the memory budget: the strokes kept so far, both lists of
  // flatten() and the stroke made of one of them.
  Status check_samples(const svg::Path& path, const SampleCount& count) const {
    const uint64_t kept = !path.stroke ? count.filled
                          : !path.fill ? count.outlines
                                       : std::min(count.filled, count.outlines);
    if (budget_add(points, kept) > kMaxSvgPoints) return too_many();
    const uint64_t bytes =
        budget_add(budget_mul(budget_add(points, kept), sizeof(StrokePoint)),
                   budget_mul(budget_add(count.filled, count.outlines), sizeof(Vec2)));
    return budget.ask(bytes, too_heavy());
  }

  Status path(const svg::Path& path, float o) {
    if (!path.fill && !path.stroke) return {};
    const SampleCount count = count_samples(path, measured);
    if (Status s = check_samples(path, count); !s) return s;
    // The count is the filled list's size; 0 when a point is not finite.
    if (count.filled < 2) return {};
    // Filling reads the outlines only when it joins them for even-odd.
    flatten(path, measured, path.fill.has_value(), !path.fill || path.fill->even_odd,
            static_cast<size_t>(count.filled), flat);
    const bool outline = !path.fill || (path.stroke && is_flat(flat.filled.points()));
    // Outlines only from here on: the filled list has served.
    if (outline && path.fill && !path.fill->even_odd) flatten(path, measured, false, true, 0, flat);
    if (!outline) {
      std::span<const Vec2> filled = flat.filled.points();
      EvenOddJoin joined;
      if (path.fill->even_odd && flat.outlines.size() > 1) {
        joined = even_odd_as_non_zero(flat.outlines);
        if (joined.outcome == EvenOddJoin::Outcome::TooComplex) return too_tangled();
        if (joined.outcome == EvenOddJoin::Outcome::Failed) return {};
        if (joined.points.size() < 3) return {};
        filled = joined.points;
      }
      if (!take(filled.size())) return too_many();
      layer.strokes.push_back(make_stroke(next_id++, filled,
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

  Status text(const svg::Text& text, float o) {
    // Drawing lays a text out as one glyph record per character: its bytes
    // are asked of the budget as that many glyphs, before they are joined.
    for (const svg::Chunk& chunk : text.chunks) text_bytes = budget_add(text_bytes, chunk.text.size());
    if (Status fits = budget.ask(budget_mul(text_bytes, sizeof(LayoutGlyph) + 1), too_heavy());
        !fits) {
      return fits;
    }
    std::string joined;
    for (const svg::Chunk& chunk : text.chunks) joined += chunk.text;
    if (joined.find_first_not_of(" \t\r\n") == std::string::npos) return {};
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
    if (!finite(item.pos) || !std::isfinite(size)) return {};
    ++next_id;
    item.text = std::move(joined);
    item.size = size;
    item.color = color;
    item.bold = bold;
    layer.texts.push_back(std::move(item));
    return {};
  }

  static Error too_many() {
    return Error{svg::parse_failure(
        tr("le dessin s'échantillonne en plus de ", "the drawing samples to more than ").data() +
        std::to_string(kMaxSvgPoints) + tr(" points", " points").data())};
  }

  static Error too_tangled() {
    return Error{svg::parse_failure(
        tr("un tracé rempli en pair-impair se recoupe trop pour être converti",
           "an even-odd filled path overlaps itself too much to be converted"))};
  }

  Status group(const svg::Group& group, float inherited) {
    const float o = inherited * group.opacity;
    for (const svg::Node& node : group.children) {
      cancel_point();
      if (const auto* g = std::get_if<svg::Group>(&node.value)) {
        if (Status s = this->group(*g, o); !s) return s;
      } else if (const auto* p = std::get_if<svg::Path>(&node.value)) {
        if (!p->visible) continue;
        if (Status s = path(*p, o); !s) return s;
      } else if (const auto* t = std::get_if<svg::Text>(&node.value)) {
        if (Status s = text(*t, o); !s) return s;
      }
    }
    return {};
  }
};

Error out_of_memory() {
  return Error{std::string(tr("Mémoire insuffisante pour importer ce SVG",
                              "Not enough memory to import this SVG"))};
}

}  // namespace

Status convert_svg_node(const svg::Group& group, float inherited_opacity, Layer& layer,
                        uint64_t& next_id) {
  Converter converter{layer, next_id};
  return converter.group(group, inherited_opacity);
}

static Result<Document> read_svg_document(std::span<const uint8_t> bytes) {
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

Result<Document> import_svg_bytes(std::span<const uint8_t> bytes) {
  try {
    return read_svg_document(bytes);
  } catch (const std::bad_alloc&) {
    return out_of_memory();
  }
}

Result<Document> import_svg(const std::string& path) {
  try {
    Result<std::string> bytes = read_whole_file(path, kMaxSvgBytes);
    if (!bytes) return Error{bytes.error()};
    Result<Document> document = import_svg_bytes(
        {reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()});
    if (!document) return document;
    if (Status budget = check_memory_budget(*document, default_memory_budget(), too_heavy());
        !budget) {
      return Error{budget.error()};
    }
    return document;
  } catch (const std::bad_alloc&) {
    return out_of_memory();
  }
}

}  // namespace morv
