// The heaviest stroke the tests open: one stroke of a million points on a
// 2000² page, a zigzag 1.5 px apart (about 33 MB as a project).
#pragma once

#include <cstdint>
#include <utility>

#include "model/document.hpp"

namespace morv::testing {

inline Document long_stroke_document() {
  Document doc;
  doc.size = {2000, 2000};
  doc.layers.emplace_back("L", 1);
  Stroke stroke{.id = 7, .color = {20, 30, 200, 255}, .base_width = 3};
  stroke.points.reserve(1'000'000);
  for (uint32_t i = 0; i < 1'000'000; ++i) {
    const float x = static_cast<float>(i % 1200) * 1.5f + 50.0f;
    stroke.points.push_back({{x, 50.0f + static_cast<float>(i / 1200) * 2.0f}, 3.0f});
  }
  doc.layers[0].strokes.push_back(std::move(stroke));
  doc.next_layer_id = 2;
  return doc;
}

}  // namespace morv::testing
