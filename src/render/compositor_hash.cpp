// Layer and tile fingerprints of the compositor.
#include <algorithm>
#include <cstring>
#include <span>
#include <variant>

#include "base/num.hpp"
#include "render/compositor.hpp"
#include "render/compositor_internal.hpp"
#include "render/layer_fingerprint.hpp"

namespace morv {
namespace {

constexpr uint64_t kEditedTextMarker = 0xdead;

using Mixer = FingerprintMixer;

// The points' bytes in four lanes mixed apart, joined at the end: one chain
// of multiplies, a value after the other, held each frame of a
// million-point stroke for tens of milliseconds (the layers panel takes
// every shown layer's fingerprint each frame). Any one word changed still
// changes the result: each step is a bijection of the lane.
uint64_t points_fingerprint(std::span<const StrokePoint> points) {
  static_assert(sizeof(StrokePoint) == 3 * sizeof(float), "points are read as their bytes");
  const auto* bytes = reinterpret_cast<const unsigned char*>(points.data());
  const size_t size = points.size_bytes();
  uint64_t lanes[4] = {kFnvOffset, kFnvOffset + 1, kFnvOffset + 2, kFnvOffset + 3};
  size_t i = 0;
  for (; i + sizeof(uint64_t[4]) <= size; i += sizeof(uint64_t[4])) {
    uint64_t words[4];
    std::memcpy(words, bytes + i, sizeof words);
    for (int k = 0; k < 4; ++k) lanes[k] = fnv_mix(lanes[k], words[k]);
  }
  for (int k = 0; i < size; ++k) {
    uint64_t word = 0;
    const size_t n = std::min(size - i, sizeof word);
    std::memcpy(&word, bytes + i, n);
    lanes[k] = fnv_mix(lanes[k], word);
    i += n;
  }
  uint64_t h = fnv_mix(kFnvOffset, size);
  for (const uint64_t lane : lanes) h = fnv_mix(h, lane ^ (lane >> 32));
  return h;
}

void add_images(Mixer& m, const std::vector<ImageItem>& images) {
  for (const ImageItem& image : images) {
    m.add(image.id);
    m.add(image.z);
    m.add(image.pos);
    m.add(image.size);
    m.add(image.rot);
    m.add(uint64_t{image.pixel_width()});
    m.add(uint64_t{image.pixel_height()});
    const size_t length = image.pixels ? image.pixels->bytes.size() : 0;
    m.add(uint64_t{length});
  }
}

bool is_edited(const TextItem& t, std::optional<uint64_t> edited) {
  return edited && *edited == t.id;
}

void add_texts(Mixer& m, const std::vector<TextItem>& texts, std::optional<uint64_t> edited) {
  for (const TextItem& t : texts) {
    if (is_edited(t, edited)) {
      m.add(kEditedTextMarker);
      continue;
    }
    m.add(t.id);
    m.add(t.z);
    m.add(t.pos);
    m.add(t.size);
    m.add(t.rot);
    m.add(t.color);
    m.add(t.font);
    m.add(t.bold);
    m.add(t.align);
    m.add(t.outline_w);
    m.add(t.outline_color);
    for (char c : t.text) m.add(uint64_t{static_cast<unsigned char>(c)});
  }
}

// What the rendering reads beyond the list above, in this fixed order.
void add_extras(Mixer& m, const Layer& layer, std::optional<uint64_t> edited) {
  for (const TextItem& t : layer.texts) {
    if (is_edited(t, edited)) continue;
    m.add(t.italic);
    m.add(t.line_height);
    m.add(t.letter_spacing);
    m.add(t.font_family.has_value());
    if (t.font_family) {
      m.add(uint64_t{t.font_family->size()});
      for (char c : *t.font_family) m.add(uint64_t{static_cast<unsigned char>(c)});
    }
    m.add(t.shadow.has_value());
    if (t.shadow) {
      m.add(t.shadow->offset);
      m.add(t.shadow->color);
    }
    m.add(t.arc.has_value());
    if (t.arc) {
      m.add(t.arc->radius);
      m.add(t.arc->start_angle_deg);
      m.add(t.arc->flip);
    }
  }
  // Pixels enter by their generations, renewed on every change and never
  // repeated: exact, and no pixel is read.
  m.add(layer.mask.has_value());
  if (layer.mask) m.add(layer.mask->generation());
  for (const ImageItem& image : layer.images) m.add(image.pixels ? image.pixels->generation : 0);
}

uint64_t frame_hash(const Layer& layer, std::optional<uint64_t> edited) {
  Mixer m;
  m.add(layer.visible);
  m.add(layer.opacity);
  m.add(layer.blend);
  mix_fill(m, layer.fill);
  mix_styles(m, layer.styles);
  add_images(m, layer.images);
  add_texts(m, layer.texts, edited);
  add_extras(m, layer, edited);
  return m.h;
}

uint64_t hash_layer(const Layer& layer, std::optional<uint64_t> edited) {
  uint64_t h = frame_hash(layer, edited);
  for (const Stroke& s : layer.strokes) h = fnv_mix(h, compositor_detail::stroke_hash(s));
  return h;
}

}  // namespace

uint64_t layer_content_hash(const Layer& layer, std::optional<uint64_t> edited_text) {
  return compositor_detail::light_hash(hash_layer(layer, edited_text), layer);
}

namespace compositor_detail {

uint64_t stroke_hash(const Stroke& s) {
  Mixer m;
  m.add(s.id);
  m.add(s.z);
  m.add(s.color);
  m.add(s.fill);
  m.add(s.base_width);
  if (s.gradient) {
    m.add(static_cast<uint64_t>(s.gradient->kind) + 1);
    mix_gradient_geometry(m, *s.gradient);
  }
  m.add(points_fingerprint(s.points));
  m.add(s.tool);
  m.add(s.smooth);
  return m.h;
}

uint64_t layer_rest_hash(const Layer& layer, std::optional<uint64_t> edited_text) {
  return hash_layer(layer, edited_text);
}

LayerHashes layer_hashes(const Layer& layer, std::optional<uint64_t> edited_text) {
  LayerHashes out;
  out.frame = frame_hash(layer, edited_text);
  out.strokes.reserve(layer.strokes.size());
  uint64_t h = out.frame;
  for (const Stroke& s : layer.strokes) {
    out.strokes.push_back(stroke_hash(s));
    h = fnv_mix(h, out.strokes.back());
  }
  out.rest = h;
  return out;
}

}  // namespace compositor_detail
}  // namespace morv
