// Layer and tile fingerprints of the compositor.
#include <variant>

#include "num.hpp"
#include "render/compositor.hpp"
#include "render/compositor_internal.hpp"
#include "render/layer_fingerprint.hpp"

namespace morv {
namespace {

constexpr uint64_t kEditedTextMarker = 0xdead;

using Mixer = FingerprintMixer;

void add_strokes(Mixer& m, const std::vector<Stroke>& strokes) {
  for (const Stroke& s : strokes) {
    m.add(s.id);
    m.add(s.z);
    m.add(s.color);
    m.add(s.fill);
    m.add(s.base_width);
    if (s.gradient) {
      m.add(static_cast<uint64_t>(s.gradient->kind) + 1);
      mix_gradient_geometry(m, *s.gradient);
    }
    for (const StrokePoint& p : s.points) {
      m.add(p.pos);
      m.add(p.width);
    }
  }
}

void add_images(Mixer& m, const std::vector<ImageItem>& images, bool sampled) {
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
    if (!sampled) continue;
    const uint8_t* bytes = image.pixels ? image.pixels->bytes.data() : nullptr;
    for (size_t i = 0; i < length; i += 257) m.add(uint64_t{bytes[i]});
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
void add_extras(Mixer& m, const Layer& layer, std::optional<uint64_t> edited, bool sampled) {
  for (const Stroke& s : layer.strokes) {
    m.add(s.tool);
    m.add(s.smooth);
  }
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
  // Exact change detection for what the samples read only in part.
  if (sampled) m.add(layer.raster.generation());
  m.add(layer.mask.has_value());
  if (layer.mask) m.add(layer.mask->generation());
  for (const ImageItem& image : layer.images) m.add(image.pixels ? image.pixels->generation : 0);
}

uint64_t hash_layer(const Layer& layer, std::optional<uint64_t> edited, bool sampled) {
  Mixer m;
  m.add(layer.visible);
  m.add(layer.opacity);
  m.add(layer.blend);
  if (sampled) {
    // The mask's hash joins the raster's before the one multiplication.
    uint64_t h = m.h ^ layer.raster.content_hash();
    if (layer.mask) h ^= layer.mask->content_hash();
    m.h = h * kFnvPrime;
  }
  mix_fill(m, layer.fill);
  mix_styles(m, layer.styles);
  add_strokes(m, layer.strokes);
  add_images(m, layer.images, sampled);
  add_texts(m, layer.texts, edited);
  add_extras(m, layer, edited, sampled);
  return m.h;
}

}  // namespace

uint64_t layer_content_hash(const Layer& layer, std::optional<uint64_t> edited_text) {
  return hash_layer(layer, edited_text, true);
}

uint64_t tile_fingerprint(const Tile& tile) {
  uint64_t h = kFnvOffset;
  for (size_t i = 0; i < kTileBytes; i += 97) h = fnv_mix(h, tile.bytes[i]);
  return h;
}

namespace compositor_detail {

uint64_t layer_rest_hash(const Layer& layer, std::optional<uint64_t> edited_text) {
  return hash_layer(layer, edited_text, false);
}

}  // namespace compositor_detail
}  // namespace morv
