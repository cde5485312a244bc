// Commands on the selected elements of the active layer: boolean operations
// on two filled shapes, aligning and distributing, the drawing order, and the
// commit of the Pen tool's path. Each records at most one edit and reports
// through the status line, never as an error: a refusal only means the
// selection does not suit the command.
#pragma once

#include <cstdint>

#include "editing/shape_boolean.hpp"

namespace morv {

class App;

// Edges and centres line up with the union box of the selection; the
// distribute modes space the centres evenly between the two outermost boxes.
enum class AlignMode : uint8_t {
  Left = 0,
  HorizontalCentres = 1,
  Right = 2,
  Top = 3,
  VerticalCentres = 4,
  Bottom = 5,
  DistributeHorizontally = 6,
  DistributeVertically = 7,
};

enum class ReorderMode : uint8_t {
  BringToFront = 0,
  BringForward = 1,
  SendBackward = 2,
  SendToBack = 3,
};

// Replaces the two selected filled strokes by the outlines of the result,
// which become the selection. Refused without an edit when the selection is
// not exactly two filled strokes, or when the result would be empty, would
// have a hole or could not be computed.
void apply_shape_boolean(App& app, BooleanOp op);

void align_elements(App& app, AlignMode mode);

// Front and back move every selected element past all others, keeping their
// order among themselves; forward and backward swap the one selected element
// with its nearest neighbour in z. Never touches the selection.
void reorder_element(App& app, ReorderMode mode);

// Turns the Pen tool's anchors into a stroke on the active layer (the list is
// left empty); fewer than two anchors are dropped without a stroke.
void commit_pen_path(App& app, bool closed);

}  // namespace morv
