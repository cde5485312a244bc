#include "render/stroke_textures.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "base/num.hpp"

namespace morv {

void MemoryStrokeTextures::record(Draw& d, std::span<const RunStroke> strokes) {
  for (const RunStroke& s : strokes) {
    d.stroke_ids.push_back(s.stroke_id);
    const size_t all = s.mesh->indices.size() / 3, first = std::min(s.first_triangle, all);
    d.triangles.emplace_back(first, std::min(s.triangles, all - first));
  }
}

TextureHandle MemoryStrokeTextures::create(uint32_t, uint32_t) {
  if (refuse) return kNoTexture;
  ++live_;
  return next_++;
}

void MemoryStrokeTextures::destroy(TextureHandle) { --live_; }

void MemoryStrokeTextures::draw(const StrokeTextureTile& tile, PixelRect area, bool clear,
                                std::span<const RunStroke> strokes, const ViewTransform& view) {
  Draw d{area, clear, {}, tile.texture, view};
  record(d, strokes);
  draws.push_back(std::move(d));
}

bool MemoryStrokeTextures::begin_batches(uint64_t, const StrokeTextureTile& tile) {
  if (refuse_batches) return false;
  ++batches_;
  const PixelRect all{tile.x0, tile.y0, tile.x0 + static_cast<int32_t>(tile.width),
                      tile.y0 + static_cast<int32_t>(tile.height)};
  draws.push_back(Draw{all, true, {}, tile.texture, {}, true});
  return true;
}

void MemoryStrokeTextures::draw_batch(uint64_t, const StrokeTextureTile& tile,
                                      std::span<const RunStroke> strokes, const ViewTransform& view,
                                      PixelRect show) {
  Draw d{show, false, {}, tile.texture, view, true};
  record(d, strokes);
  draws.push_back(std::move(d));
}

void MemoryStrokeTextures::end_batches(uint64_t) { --batches_; }

namespace {

// Of a stroke too long for what is left of a frame's share, the triangles a
// batch draws when it would draw nothing else: the batches go on, a frame
// passing its share by this much at most.
constexpr size_t kFirstTriangles = 1024;

// a − b as up to four rectangles; b lies within a.
std::array<PixelRect, 4> subtract(PixelRect a, PixelRect b) {
  if (b.empty()) return {a, {}, {}, {}};
  return {PixelRect{a.x0, a.y0, a.x1, b.y0}, PixelRect{a.x0, b.y1, a.x1, a.y1},
          PixelRect{a.x0, b.y0, b.x0, b.y1}, PixelRect{b.x1, b.y0, a.x1, b.y1}};
}

int32_t floor_div(int32_t a, int32_t b) {
  const int32_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Batches shown as they land show, after the first, only once they drew
// this many times the cost of showing: a show averages every sample of its
// box, which for strokes spread over the page is the page, and on a busy
// machine, whose batches are smaller, showing after each one took a third
// of the redraw.
constexpr size_t kDrawnPerShow = 8;

// A pan moves the picture by whole pixels only when the origin moved by
// them; a smaller remainder than a sub-pixel step of the rasteriser moves
// no edge.
bool whole_pixels(float d) { return std::fabs(d - std::round(d)) < 1.0f / 512.0f; }

// A run with a stroke that does not blend in any order is not kept in a
// texture: the texture would show its overlaps brighter than the screen does.
bool blends_in_any_order(std::span<const RunStroke> run) {
  return std::all_of(run.begin(), run.end(),
                     [](const RunStroke& s) { return morv::blends_in_any_order(s.color); });
}

}  // namespace

void StrokeTextureCache::begin_frame(PixelRect canvas, const ViewTransform& view, bool scaling,
                                     bool window_drawn) {
  canvas_ = canvas;
  view_ = view;
  scaling_ = scaling;
  window_drawn_ = window_drawn;
  frame_used_ = 0;
  for (auto& [id, e] : entries_) e.used = false;
}

bool StrokeTextureCache::drawing() const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [](const auto& entry) { return entry.second.batching; });
}

void StrokeTextureCache::destroy_shown(Entry& e) {
  if (e.shown.texture != kNoTexture) device_->destroy(e.shown.texture);
  e.shown = Picture{};
}

void StrokeTextureCache::end_batches(Entry& e) {
  if (!e.batching) return;
  device_->end_batches(e.id);
  e.batching = false;
  e.next = 0;
  e.next_triangle = 0;
  e.show = {};
  e.unshown = 0;
}

void StrokeTextureCache::end_frame() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->second.used) {
      ++it;
      continue;
    }
    end_batches(it->second);
    device_->destroy(it->second.texture);
    destroy_shown(it->second);
    it = entries_.erase(it);
  }
}

void StrokeTextureCache::clear() {
  for (auto& [id, e] : entries_) {
    end_batches(e);
    device_->destroy(e.texture);
    destroy_shown(e);
  }
  entries_.clear();
}

void StrokeTextureCache::prepare(PixelRect canvas) {
  if (canvas.empty()) return;
  device_->prepare(static_cast<uint32_t>(canvas.width()), static_cast<uint32_t>(canvas.height()));
}

bool StrokeTextureCache::add_run(uint64_t layer_id, std::span<const RunStroke> run,
                                 Painter& painter) {
  if (canvas_.empty() || !(view_.zoom > 0.0f) || !blends_in_any_order(run)) return false;
  const auto w = static_cast<uint32_t>(canvas_.width());
  const auto h = static_cast<uint32_t>(canvas_.height());
  Entry& e = entries_[layer_id];
  if (e.texture != kNoTexture && (e.width != w || e.height != h)) {
    end_batches(e);
    device_->destroy(e.texture);
    destroy_shown(e);
    e = Entry{};
  }
  if (e.texture == kNoTexture) {
    e.texture = device_->create(w, h);
    if (e.texture == kNoTexture) {
      entries_.erase(layer_id);
      return false;
    }
    e.id = layer_id;
    e.width = w;
    e.height = h;
  }
  e.used = true;
  update(e, run);
  paint(e.batching && e.shown.texture != kNoTexture ? e.shown : e, painter);
  return true;
}

StrokeTextureCache::KeyStroke StrokeTextureCache::key_of(const RunStroke& s) {
  const StrokeMeshMeasures& m = s.mesh->measures;
  return {
      s.stroke_id, s.mesh->generation, s.color, {m.x0, m.y0, m.x1, m.y1}, s.mesh->positions.size(),
      m.area};
}

PixelRect StrokeTextureCache::screen_box(const Bounds& b, const ViewTransform& view,
                                         PixelRect canvas) {
  if (!(b.x0 <= b.x1 && b.y0 <= b.y1)) return {};
  float x0 = std::numeric_limits<float>::infinity(), y0 = x0, x1 = -x0, y1 = -x0;
  for (const Vec2 corner :
       {Vec2{b.x0, b.y0}, Vec2{b.x1, b.y0}, Vec2{b.x1, b.y1}, Vec2{b.x0, b.y1}}) {
    const Vec2 s = view.doc_to_screen(corner);
    x0 = std::fmin(x0, s.x);
    y0 = std::fmin(y0, s.y);
    x1 = std::fmax(x1, s.x);
    y1 = std::fmax(y1, s.y);
  }
  // A pixel whose centre a triangle only grazes is still the stroke's.
  const PixelRect box{floor_to<int32_t>(x0) - 2, floor_to<int32_t>(y0) - 2,
                      ceil_to<int32_t>(x1) + 2, ceil_to<int32_t>(y1) + 2};
  return intersect(box, canvas);
}

std::span<const RunStroke> StrokeTextureCache::strokes_in(const Entry& e,
                                                          std::span<const RunStroke> run,
                                                          PixelRect area, size_t first) {
  scratch_.clear();
  for (size_t i = first; i < run.size(); ++i) {
    if (!intersect(screen_box(e.key[i].bounds), area).empty()) scratch_.push_back(run[i]);
  }
  return scratch_;
}

void StrokeTextureCache::draw_area(const Picture& p, PixelRect area, bool clear,
                                   std::span<const RunStroke> strokes, const ViewTransform& view) {
  area = intersect(area, p.canvas);
  if (area.empty() || (!clear && strokes.empty())) return;
  const auto w = static_cast<int32_t>(p.width), h = static_cast<int32_t>(p.height);
  // The area lies within the canvas, which is one texture wide and high: it
  // crosses at most two tiles each way.
  const int32_t kx0 = floor_div(area.x0 - p.anchor_x, w),
                kx1 = floor_div(area.x1 - 1 - p.anchor_x, w);
  const int32_t ky0 = floor_div(area.y0 - p.anchor_y, h),
                ky1 = floor_div(area.y1 - 1 - p.anchor_y, h);
  for (int32_t ky = ky0; ky <= ky1; ++ky) {
    for (int32_t kx = kx0; kx <= kx1; ++kx) {
      const StrokeTextureTile tile{p.texture, p.width, p.height, p.anchor_x + kx * w,
                                   p.anchor_y + ky * h};
      const PixelRect piece = intersect(area, {tile.x0, tile.y0, tile.x0 + w, tile.y0 + h});
      if (!piece.empty()) device_->draw(tile, piece, clear, strokes, view);
    }
  }
}

size_t StrokeTextureCache::cost(PixelRect area) const {
  return static_cast<size_t>(area.width()) * static_cast<size_t>(area.height()) /
         share_.pixels_per_vertex;
}

size_t StrokeTextureCache::cost_in(const Entry& e, PixelRect area, size_t first) const {
  size_t total = cost(area);
  for (size_t i = first; i < e.key.size(); ++i) {
    if (!intersect(screen_box(e.key[i].bounds), area).empty()) total += cost(e.key[i]);
  }
  return total;
}

size_t StrokeTextureCache::cost(const KeyStroke& s) const {
  // The pixels its triangles cover, overlaps as often as drawn (a scribble
  // across the page covers it many times over), in the share of its box
  // the canvas shows.
  constexpr int32_t kFar = std::numeric_limits<int32_t>::max() / 4;
  const PixelRect box = screen_box(s.bounds, view_, {-kFar, -kFar, kFar, kFar});
  const PixelRect seen = intersect(box, canvas_);
  const auto pixels = [](PixelRect r) {
    return static_cast<double>(r.width()) * static_cast<double>(r.height());
  };
  if (seen.empty()) return s.vertices;
  const double covered =
      static_cast<double>(s.area) * view_.zoom * view_.zoom * pixels(seen) / pixels(box);
  // Bounded far past any share, so that sums of costs cannot wrap.
  const double units = std::min(covered / static_cast<double>(share_.pixels_per_vertex), 1e12);
  return s.vertices + sat_cast<size_t>(units);
}

void StrokeTextureCache::update(Entry& e, std::span<const RunStroke> run) {
  // The key of the run, with what was measured kept from the old key where
  // the stroke is the same.
  const std::vector<KeyStroke>& old = e.key;
  size_t prefix = 0;
  while (prefix < old.size() && prefix < run.size() && old[prefix].same(run[prefix])) ++prefix;
  const bool same_strokes = prefix == old.size() && prefix == run.size();
  const bool appended = !same_strokes && prefix == old.size();
  size_t suffix = 0;
  while (suffix < old.size() - prefix && suffix < run.size() - prefix &&
         old[old.size() - 1 - suffix].same(run[run.size() - 1 - suffix])) {
    ++suffix;
  }

  const bool rendered = !e.valid.empty();
  const bool same_frame = rendered && e.canvas == canvas_ && e.view.rotation == view_.rotation;
  if (!e.batching && same_frame && scaling_ && e.view.zoom != view_.zoom && same_strokes) return;
  // Batches for a view a zoom gesture has left wait for it to end rather
  // than start again every frame of it.
  if (e.batching && scaling_ && same_strokes && !(e.view == view_)) return;

  std::vector<KeyStroke> key;
  if (!same_strokes) {
    std::unordered_map<uint64_t, const KeyStroke*> old_middle;
    for (size_t i = prefix; i < old.size() - suffix; ++i) old_middle[old[i].stroke_id] = &old[i];
    key.reserve(run.size());
    key.insert(key.end(), old.begin(), old.begin() + static_cast<std::ptrdiff_t>(prefix));
    for (size_t i = prefix; i < run.size() - suffix; ++i) {
      const RunStroke& s = run[i];
      const auto it = old_middle.find(s.stroke_id);
      const bool kept = it != old_middle.end() && it->second->generation == s.mesh->generation;
      if (kept) {
        KeyStroke k = *it->second;
        k.color = s.color;
        key.push_back(k);
      } else {
        key.push_back(key_of(s));
      }
    }
    key.insert(key.end(), old.end() - static_cast<std::ptrdiff_t>(suffix), old.end());
  }

  if (e.batching) {
    if (!same_strokes) e.key = std::move(key);
    // Strokes added on top join the batches; anything else starts them
    // again.
    if (e.canvas == canvas_ && e.view == view_ && (same_strokes || appended)) {
      if (appended) show_appended(e, run, prefix);
      draw_batch(e, run);
    } else {
      redraw(e, run);
    }
    return;
  }

  // What the texture holds that is still right, seen through this view.
  PixelRect kept_area;
  int32_t dx = 0, dy = 0;
  if (same_frame && e.view.zoom == view_.zoom) {
    const Vec2 d = view_.origin - e.view.origin;
    const float limit = static_cast<float>(std::max(e.width, e.height));
    if (whole_pixels(d.x) && whole_pixels(d.y) && std::fabs(d.x) < limit &&
        std::fabs(d.y) < limit) {
      dx = static_cast<int32_t>(std::round(d.x));
      dy = static_cast<int32_t>(std::round(d.y));
      kept_area =
          intersect({e.valid.x0 + dx, e.valid.y0 + dy, e.valid.x1 + dx, e.valid.y1 + dy}, canvas_);
    }
  }

  // Which part of the kept area the change of strokes reaches.
  PixelRect changed;
  if (!same_strokes && !kept_area.empty() && !appended) {
    std::unordered_map<uint64_t, size_t> in_new, in_old;
    const size_t old_end = old.size() - suffix, new_end = key.size() - suffix;
    for (size_t i = prefix; i < new_end; ++i) in_new[key[i].stroke_id] = i;
    for (size_t i = prefix; i < old_end; ++i) in_old[old[i].stroke_id] = i;
    const auto same_key = [](const KeyStroke& a, const KeyStroke& b) {
      return a.generation == b.generation && a.color == b.color;
    };
    // Strokes kept in both but in another order change what overlaps.
    std::vector<uint64_t> kept_old, kept_new;
    for (size_t i = prefix; i < old_end; ++i) {
      const auto it = in_new.find(old[i].stroke_id);
      if (it == in_new.end() || !same_key(old[i], key[it->second])) {
        changed = unite(changed, screen_box(old[i].bounds));
      } else {
        kept_old.push_back(old[i].stroke_id);
      }
    }
    for (size_t i = prefix; i < new_end; ++i) {
      const auto it = in_old.find(key[i].stroke_id);
      if (it == in_old.end() || !same_key(old[it->second], key[i])) {
        changed = unite(changed, screen_box(key[i].bounds));
      } else {
        kept_new.push_back(key[i].stroke_id);
      }
    }
    if (kept_old != kept_new) {
      for (size_t i = prefix; i < new_end; ++i) changed = unite(changed, screen_box(key[i].bounds));
    }
    changed = intersect(changed, kept_area);
  }

  if (!same_strokes) e.key = std::move(key);
  // Drawn over where the added strokes reach alone: a device may copy what
  // the texture holds there before drawing on it.
  PixelRect reach;
  if (appended) {
    for (size_t i = prefix; i < e.key.size(); ++i)
      reach = unite(reach, screen_box(e.key[i].bounds));
    reach = intersect(reach, kept_area);
  }
  // Past the frame's share, all of it goes in batches, the picture of
  // before shown meanwhile.
  size_t at_once = appended ? cost_in(e, reach, prefix) : cost_in(e, changed);
  for (const PixelRect& strip : subtract(canvas_, kept_area)) {
    if (!strip.empty()) at_once += cost_in(e, strip);
  }
  if (kept_area.empty() || frame_used_ + at_once > frame_share_) {
    redraw(e, run);
    return;
  }
  frame_used_ += at_once;
  e.anchor_x += dx;
  e.anchor_y += dy;
  e.view = view_;
  e.canvas = canvas_;
  e.valid = canvas_;
  for (const PixelRect& strip : subtract(canvas_, kept_area)) {
    if (!strip.empty()) draw_area(e, strip, true, strokes_in(e, run, strip), view_);
  }
  if (appended) {
    draw_area(e, reach, false, strokes_in(e, run, reach, prefix), view_);
  } else if (!changed.empty()) {
    draw_area(e, changed, true, strokes_in(e, run, changed), view_);
  }
}

void StrokeTextureCache::redraw(Entry& e, std::span<const RunStroke> run) {
  size_t whole = cost(canvas_);
  for (const KeyStroke& k : e.key) whole += cost(k);
  const Picture fresh_view{e.texture, e.width, e.height, canvas_.x0, canvas_.y0, view_, canvas_};
  if (frame_used_ + whole <= frame_share_) {
    // At once, into the texture itself, from its top-left corner.
    end_batches(e);
    destroy_shown(e);
    static_cast<Picture&>(e) = fresh_view;
    e.valid = canvas_;
    frame_used_ += whole;
    draw_area(e, canvas_, true, run, view_);
    return;
  }
  // The texture becomes the picture shown until the batches are all drawn,
  // unless one is shown already (another view before the last batch): they
  // start again for this view, the same picture still shown.
  end_batches(e);
  if (e.shown.texture == kNoTexture && !e.valid.empty()) {
    const TextureHandle fresh = device_->create(e.width, e.height);
    if (fresh != kNoTexture) {
      e.shown = static_cast<const Picture&>(e);
      e.texture = fresh;
    }
  }
  static_cast<Picture&>(e) = {e.texture, e.width, e.height, canvas_.x0, canvas_.y0, view_, canvas_};
  e.valid = canvas_;
  const auto start = std::chrono::steady_clock::now();
  const bool begun =
      device_->begin_batches(e.id, {e.texture, e.width, e.height, e.anchor_x, e.anchor_y});
  // Clearing what the batches draw on may cost a batch's time, which the
  // cost of its pixels does not tell: the time itself counts when known.
  frame_used_ += cost(canvas_);
  if (share_.batch_ms > 0.0) {
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    frame_used_ += static_cast<size_t>(static_cast<double>(frame_share_) * ms / share_.batch_ms);
  }
  if (!begun) {
    // Nothing can be kept between frames: all of it at once, past the
    // frame's share.
    destroy_shown(e);
    frame_used_ += whole;
    draw_area(e, canvas_, true, run, view_);
    return;
  }
  e.batching = true;
  e.next = 0;
  e.next_triangle = 0;
  e.show = {};
  e.unshown = 0;
  draw_batch(e, run);
}

void StrokeTextureCache::draw_batch(Entry& e, std::span<const RunStroke> run) {
  // Behind a picture shown in its place the texture takes the scratch's
  // pixels once, with the last batch, over all the batches reached.
  const bool hidden = e.shown.texture != kNoTexture;
  const bool first = e.next == 0 && e.next_triangle == 0;
  // Shown as they land, the batches after the first show once those since
  // the last show drew enough.
  const bool due =
      !hidden &&
      (first || (e.unshown > 0 && e.unshown / kDrawnPerShow >= cost(intersect(e.show, canvas_))));
  // The window is drawn anew in the frame of a redraw's first batch (its
  // view or document changed), in one that shows what the batches drew, and
  // after input; on a software driver that drawing costs about as much as a
  // batch, so such a batch leaves half its share to it.
  const size_t share = first || due || window_drawn_ ? frame_share_ / 2 : frame_share_;
  size_t end = e.next, end_triangle = e.next_triangle, spent = 0;
  PixelRect box = e.show;
  batch_.clear();
  while (end < run.size()) {
    const KeyStroke& k = e.key[end];
    const size_t all = run[end].mesh->indices.size() / 3;
    const size_t left = all - std::min(end_triangle, all);
    const size_t whole = cost(k);
    // A stroke's cost spread evenly over its triangles.
    const auto part_cost = [&](size_t n) { return all == 0 ? whole : (whole * n + all - 1) / all; };
    const PixelRect grown = unite(box, screen_box(k.bounds));
    const bool shown = !hidden || end + 1 == run.size();
    const size_t fixed = frame_used_ + spent + (shown ? cost(grown) : 0);
    const bool nothing_yet = batch_.empty() && frame_used_ == 0;
    // A stroke within a share goes whole: alone when nothing else was drawn,
    // so that the batches go on.
    if (fixed + part_cost(left) > share && whole <= share && !nothing_yet) break;
    if (fixed + part_cost(left) > share && whole > share) {
      // A longer one is cut: what is left of the share pays for part of
      // it, a first piece when nothing else was drawn.
      size_t n = fixed >= share ? 0 : (share - fixed) * all / whole;
      if (n == 0 && nothing_yet) n = kFirstTriangles;
      n = std::min(n, left);
      if (n > 0) {
        batch_.push_back(run[end]);
        batch_.back().first_triangle = end_triangle;
        batch_.back().triangles = n;
        spent += part_cost(n);
        box = grown;
        end_triangle += n;
        if (n == left) {
          ++end;
          end_triangle = 0;
        }
      }
      break;
    }
    batch_.push_back(run[end]);
    batch_.back().first_triangle = end_triangle;
    spent += part_cost(left);
    box = grown;
    ++end;
    end_triangle = 0;
  }
  const bool last = end == run.size();
  if (batch_.empty() && !last) return;
  // What the batches reach is shown: as they land when nothing else is
  // shown (the first at once, then when enough was drawn since), and with
  // the last batch, so that every pixel holds what the last batch reaching
  // it left.
  const PixelRect reach = intersect(box, canvas_);
  const size_t unshown = e.unshown + spent;
  const PixelRect show = last || due ? reach : PixelRect{};
  const auto start = std::chrono::steady_clock::now();
  device_->draw_batch(e.id, {e.texture, e.width, e.height, e.anchor_x, e.anchor_y}, batch_, view_,
                      show);
  follow(
      spent + cost(show),
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  frame_used_ += spent + cost(show);
  e.next = end;
  e.next_triangle = end_triangle;
  e.show = show.empty() && !last ? reach : PixelRect{};
  e.unshown = show.empty() ? unshown : 0;
  if (last) {
    end_batches(e);
    destroy_shown(e);
  }
}

void StrokeTextureCache::follow(size_t spent, double ms) {
  // A batch too small to time says nothing; one share moves by half or
  // double at most, so that one slow or quick batch does not swing it.
  if (!(share_.batch_ms > 0.0) || ms < 1.0 || spent < share_.vertices / 16) return;
  const double wanted = static_cast<double>(spent) * share_.batch_ms / ms;
  const double now = static_cast<double>(frame_share_);
  const double lo = std::max(now / 2.0, static_cast<double>(share_.vertices) / 16.0);
  const double hi = std::min(now * 2.0, static_cast<double>(share_.vertices) * 8.0);
  frame_share_ = static_cast<size_t>(std::clamp(wanted, lo, hi));
}

void StrokeTextureCache::show_appended(Entry& e, std::span<const RunStroke> run, size_t first) {
  if (e.shown.texture == kNoTexture) {
    // The texture shown as its batches land becomes the picture shown; they
    // go on in another one, whose next batch shows all they drew.
    const TextureHandle fresh = device_->create(e.width, e.height);
    if (fresh == kNoTexture) return;
    e.shown = static_cast<const Picture&>(e);
    e.texture = fresh;
    e.show = e.canvas;
  }
  const Picture& p = e.shown;
  PixelRect reach;
  for (size_t i = first; i < e.key.size(); ++i) {
    reach = unite(reach, screen_box(e.key[i].bounds, p.view, p.canvas));
    frame_used_ += cost(e.key[i]);
  }
  frame_used_ += cost(reach);
  draw_area(p, reach, false, run.subspan(first), p.view);
}

void StrokeTextureCache::paint(const Picture& e, Painter& painter) const {
  // The picture's view may differ from this frame's (a zoom gesture, or
  // parts still being drawn for this view): its pixels are moved from the
  // screen of its view to the screen of this one.
  const bool same_turn = e.view.rotation == view_.rotation;
  const float k = view_.zoom / e.view.zoom;
  const auto place = [&](float x, float y) {
    const Vec2 p{x, y};
    if (!same_turn) return view_.doc_to_screen(e.view.screen_to_doc(p));
    return k == 1.0f && e.view.origin == view_.origin ? p : view_.origin + (p - e.view.origin) * k;
  };
  const float w = static_cast<float>(e.width), h = static_cast<float>(e.height);
  const PixelRect c = e.canvas;
  std::array<PaintVertex, 4> quad;
  const std::array<std::array<int32_t, 2>, 4> corners{
      {{c.x0, c.y0}, {c.x1, c.y0}, {c.x1, c.y1}, {c.x0, c.y1}}};
  for (size_t i = 0; i < 4; ++i) {
    const auto x = static_cast<float>(corners[i][0]), y = static_cast<float>(corners[i][1]);
    // Rows are kept bottom-up, as the device's framebuffer writes them.
    quad[i] = PaintVertex{
        place(x, y),
        {(x - static_cast<float>(e.anchor_x)) / w, 1.0f - (y - static_cast<float>(e.anchor_y)) / h},
        Rgba{255, 255, 255, 255}};
  }
  const std::array<uint32_t, 6> indices{0, 1, 2, 0, 2, 3};
  painter.add_mesh(quad, indices, e.texture);
}

}  // namespace morv
