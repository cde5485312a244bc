// The order in which a layer's elements are painted, bridging its three
// separate element lists and the z values the user sees.
#pragma once

#include <cstddef>
#include <cstdint>

#include "model/document.hpp"

namespace morv {

// Which list of a layer an element lives in. The values are also the
// tie-break order of the drawing order: at equal z, strokes paint before
// images and images before texts.
enum class ElementKind : uint8_t { Stroke = 0, Image = 1, Text = 2 };

// One element of Layer::draw_order: its kind and its index in that list.
struct DrawOrderEntry {
  ElementKind kind = ElementKind::Stroke;
  size_t index = 0;
  friend bool operator==(const DrawOrderEntry&, const DrawOrderEntry&) = default;
};

}  // namespace morv
