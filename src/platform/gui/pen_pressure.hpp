// A drawing tablet's pen pressure on X11, read through XInput2. SDL 2 reports
// the pen as a mouse and keeps no pressure; the X server still sends the
// pen's own device events, with its pressure axis, to any client that asks.
// These are the plain parts: which devices are pens, what one of their
// events says, and the force each frame hands to the stroke capture in the
// place of a touch force.
#pragma once

#include <X11/extensions/XInput2.h>

#include <optional>
#include <vector>

namespace morv {

// The label X drivers (libinput, evdev, wacom) give a pen's pressure axis.
inline constexpr const char* kPressureAxisLabel = "Abs Pressure";

// One pen: a pointer device of the hierarchy with a pressure axis, and that
// axis's number and range as its valuator class states them.
struct PenAxis {
  int device = 0;
  int valuator = 0;
  double min = 0.0;
  double max = 0.0;
  friend bool operator==(const PenAxis&, const PenAxis&) = default;
};

// The pens among `devices` (as XIQueryDevice lists them): enabled slave or
// floating pointers with a valuator labelled `pressure_label` whose range is
// a real one (max above min, both finite). Master devices, keyboards and
// pointers without that axis are left out.
std::vector<PenAxis> find_pen_axes(const XIDeviceInfo* devices, int count, Atom pressure_label);

// What one device event of a pen says.
struct PenReading {
  bool tip_down = false;       // the tip (button 1) touches after this event
  std::optional<float> force;  // 0..1, when the event carries the pressure
};

// Reads an XI_ButtonPress, XI_ButtonRelease or XI_Motion event of one of
// `pens` (matched by its source device); none for any other event or device.
// The pressure is taken from the event's packed valuator values and mapped
// from the axis range onto 0..1.
std::optional<PenReading> read_pen_event(const std::vector<PenAxis>& pens, int evtype,
                                         const XIDeviceEvent& event);

// The pen's force over the frames: while the tip touches, every frame gets a
// force (those of its events, in order, or the last one known when the pen
// held still), so the width does not jump to the speed rule between events.
// With the tip up there is none, as with a mouse.
class PenForces {
 public:
  void take(const PenReading& reading);
  // Appends this frame's forces to `forces` and starts the next frame.
  void frame_into(std::vector<float>& forces);
  // The pen is gone (devices changed, focus lost): no force until it presses again.
  void reset();

 private:
  bool tip_down_ = false;
  std::optional<float> last_;
  std::vector<float> frame_;
};

}  // namespace morv
