// Which element lies under a document point: the hit test of the active
// layer, the test of one stroke against a point that other pickers share,
// and the page backdrop that they pass over.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "model/document.hpp"

namespace morv {

// The id of the topmost element of the active layer under `point` in the
// layer's drawing order, or none (also for a hidden active layer): a higher z
// wins; at equal z texts win over images and images over strokes, and within
// one kind the later element in the list. Locks are not consulted.
std::optional<uint64_t> hit_test_active_layer(const Document& doc, Vec2 point);

// Whether `point` lies on the stroke through `samples` widened by `tolerance`
// (document pixels). A lone sample counts with a width of at least 1; a
// segment uses the wider of its two widths plus a 0.5 margin.
bool stroke_hits_point(std::span<const StrokePoint> samples, Vec2 point, float tolerance);

// Whether `point` lies on the stroke as it is painted: on its outline widened
// by `tolerance` and, for a filled shape of 3 samples or more, anywhere inside
// the fill (the closed outline under the non-zero rule, as the fill is drawn).
bool stroke_hits(const Stroke& stroke, Vec2 point, float tolerance);

// Whether the stroke is a page backdrop, the filled shape under the whole
// page that a template starts with: its fill holds the centres of the page's
// four corner pixels. Tools that would take it along with the page's content
// (a press, an area selection, the onion skin's neighbours) leave it out.
bool is_page_backdrop(const Stroke& stroke, Size2u page);

}  // namespace morv
