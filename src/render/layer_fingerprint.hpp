// Fingerprints of a layer's fill, styles and adjustment, shared by the
// compositor's layer hashes and the canvas key. Values enter whole, FNV-1a
// style: floats as their bit patterns, colours as one R-lowest word, enums by
// index. The values are never stored; only equality within a run matters.
#pragma once

#include <cstdint>
#include <optional>
#include <type_traits>
#include <vector>

#include "model/document.hpp"
#include "base/num.hpp"

namespace morv {

struct FingerprintMixer {
  uint64_t h = kFnvOffset;

  void add(uint64_t v) { h = fnv_mix(h, v); }
  void add(uint8_t v) { add(uint64_t{v}); }
  void add(float v) { add(uint64_t{bits(v)}); }
  void add(double v) { add(bits(v)); }
  void add(bool v) { add(uint64_t{v ? 1u : 0u}); }
  void add(Rgba c) { add(uint64_t{pack_rgba(c[0], c[1], c[2], c[3])}); }
  void add(Vec2 p) {
    add(p.x);
    add(p.y);
  }
  template <class E>
  requires std::is_enum_v<E>
  void add(E e) { add(static_cast<uint64_t>(e)); }
};

// The gradient's end points and stops (its kind is left to the caller).
void mix_gradient_geometry(FingerprintMixer& m, const Gradient& gradient);
// Nothing for no fill; otherwise the fill kind, its colour or its gradient.
void mix_fill(FingerprintMixer& m, const std::optional<LayerFill>& fill);
// Kind and every parameter of each style, in list order (no count).
void mix_styles(FingerprintMixer& m, const std::vector<LayerStyle>& styles);

// 0 without a fill.
uint64_t fill_fingerprint(const std::optional<LayerFill>& fill);
// The count first, so that an empty list differs from any other.
uint64_t styles_fingerprint(const std::vector<LayerStyle>& styles);
// 0 without an adjustment; otherwise 1 plus a hash over the kind and every
// parameter (each point of the free curves included).
uint64_t adjustment_fingerprint(const std::optional<Adjustment>& adjustment);

}  // namespace morv
