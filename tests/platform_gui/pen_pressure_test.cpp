// Which XInput2 devices are pens and what force their events carry, on
// synthesized device lists and events.
// clang-format off
// GoogleTest before the X headers: Xlib's macros (None, Bool) would rename
// names of its own.
#include <gtest/gtest.h>
#include "platform/gui/pen_pressure.hpp"
// clang-format on

#include <cmath>
#include <deque>
#include <string>

namespace morv {
namespace {

// No X server is asked for these atoms: they need only differ from each other and from 0, which
// stands for a label the server does not know.
constexpr Atom kPressure = 301;
constexpr Atom kOther = 302;  // the other axes' labels (Abs X, Rel Y, …)

// Device descriptions as XIQueryDevice returns them, with their storage.
class DeviceList {
 public:
  struct Axis {
    int number;
    Atom label;
    double min, max;
  };
  // Builds one device with its button class, if wanted, ahead of its axes. Without buttons the
  // first class is an axis, so a reader has to go by each class's type and not by its place in the
  // list.
  void add(int id, int use, bool enabled, std::vector<Axis> axes, bool with_buttons = true) {
    std::vector<XIAnyClassInfo*>& classes = class_lists_.emplace_back();
    if (with_buttons) {
      XIButtonClassInfo& b = buttons_.emplace_back();
      b.type = XIButtonClass;
      b.sourceid = id;
      b.num_buttons = 3;
      classes.push_back(reinterpret_cast<XIAnyClassInfo*>(&b));
    }
    for (const Axis& a : axes) {
      XIValuatorClassInfo& v = valuators_.emplace_back();
      // The last three values are the axis's current value, its resolution and its mode; the tests
      // vary only the number, label and range.
      v = XIValuatorClassInfo{XIValuatorClass, id, a.number, a.label, a.min, a.max, 0, 1, 0};
      classes.push_back(reinterpret_cast<XIAnyClassInfo*>(&v));
    }
    XIDeviceInfo info{};
    info.deviceid = id;
    info.use = use;
    info.enabled = enabled ? True : False;
    info.num_classes = static_cast<int>(classes.size());
    // Taken after the last push_back, since growing the vector could move the buffer this points
    // to.
    info.classes = classes.data();
    devices_.push_back(info);
  }
  const XIDeviceInfo* data() const { return devices_.data(); }
  int count() const { return static_cast<int>(devices_.size()); }

 private:
  // Adding a device may move this array, so data() is to be called after the last add.
  std::vector<XIDeviceInfo> devices_;
  // Deques, because the device infos and class lists hold pointers to their elements: emplace_back
  // on a deque leaves earlier elements where they are, while a vector could move them.
  std::deque<std::vector<XIAnyClassInfo*>> class_lists_;
  std::deque<XIButtonClassInfo> buttons_;
  std::deque<XIValuatorClassInfo> valuators_;
};

// Of the ten devices only 7, 8 and 13 qualify. A pressure label alone is not enough: the master
// pointer, the keyboard, the disabled device and the axes with an empty or NaN range all carry it
// and are still left out.
TEST(PenPressure, PensAreThePointersWithAPressureAxis) {
  const double nan = std::nan("");
  DeviceList list;
  list.add(2, XIMasterPointer, true, {{2, kPressure, 0, 65535}});
  list.add(3, XIMasterKeyboard, true, {}, false);
  list.add(6, XISlavePointer, true, {{0, kOther, 0, 1920}, {1, kOther, 0, 1080}});  // a mouse
  list.add(7, XISlavePointer, true,
           {{0, kOther, 0, 44704}, {1, kOther, 0, 27940}, {2, kPressure, 0, 65535}});
  list.add(8, XIFloatingSlave, true, {{3, kPressure, 1024, 2047}});
  list.add(9, XISlavePointer, false, {{2, kPressure, 0, 65535}});  // disabled
  list.add(10, XISlavePointer, true, {{2, kPressure, 5, 5}});      // no range
  list.add(11, XISlavePointer, true, {{2, kPressure, 0, nan}});
  list.add(12, XISlaveKeyboard, true, {{2, kPressure, 0, 1}});
  list.add(13, XISlavePointer, true, {{4, kPressure, 0, 1}}, false);  // axis after no buttons

  // Each expected entry is the device id, the axis number, then the axis's minimum and maximum.
  EXPECT_EQ(find_pen_axes(list.data(), list.count(), kPressure),
            (std::vector<PenAxis>{{7, 2, 0, 65535}, {8, 3, 1024, 2047}, {13, 4, 0, 1}}));
  // The label is not known to the server: no device has the axis.
  EXPECT_TRUE(find_pen_axes(list.data(), list.count(), 0).empty());
  EXPECT_TRUE(find_pen_axes(nullptr, 0, kPressure).empty());
}

// An event of `source` with the buttons held before it and the valuators
// set (number → value), packed as the server sends them.
struct SynthEvent {
  // Axes have to be listed by rising number, because the values are packed in the order of the
  // mask's bits. Each mask is a single byte, so button and axis numbers must stay below 8.
  SynthEvent(int source, int detail, std::vector<int> held,
             std::vector<std::pair<int, double>> axes) {
    event.sourceid = source;
    event.deviceid = source;
    event.detail = detail;
    for (int b : held) XISetMask(button_bits, b);
    event.buttons = {static_cast<int>(sizeof button_bits), button_bits};
    for (const auto& [number, value] : axes) {
      XISetMask(valuator_bits, number);
      values.push_back(value);
    }
    // The values' address is taken once all are pushed, as an earlier one could be left dangling
    // by the vector's growth.
    event.valuators = {static_cast<int>(sizeof valuator_bits), valuator_bits, values.data()};
  }
  // The event points into this object's own masks and values, so a copy would still refer to the
  // original's.
  SynthEvent(const SynthEvent&) = delete;
  XIDeviceEvent event{};
  unsigned char button_bits[1] = {};
  unsigned char valuator_bits[1] = {};
  std::vector<double> values;
};

// The tip is button 1. The held buttons are those from before the event, so a press of button 1
// counts as down with an empty mask, and its release counts as up although the mask still has it.
// Other buttons leave the tip as the mask tells.
TEST(PenPressure, EventsGiveTheTipAndTheForce) {
  const std::vector<PenAxis> pens{{7, 2, 0, 65535}, {8, 3, 1024, 2047}};
  struct Case {
    const char* name;
    int evtype;
    int source, detail;
    std::vector<int> held;
    std::vector<std::pair<int, double>> axes;
    bool is_pen;
    bool tip_down;
    std::optional<float> force;
  };
  const double nan = std::nan("");
  // Force is the value's place in the axis range, clamped to 0..1: 13107 / 65535 = 0.2, and on
  // device 8 (1535.5 - 1024) / (2047 - 1024) = 0.5. With axis 1 absent, the pressure of axis 2 is
  // the second packed value, not the third. A missing or NaN value still gives a reading, only
  // without force.
  const Case cases[] = {
      {"tip pressed", XI_ButtonPress, 7, 1, {}, {{0, 10}, {1, 20}, {2, 13107}}, true, true, 0.2f},
      {"drag", XI_Motion, 7, 0, {1}, {{0, 11}, {1, 21}, {2, 65535}}, true, true, 1.0f},
      {"drag, Y unchanged (packed values shift)",
       XI_Motion,
       7,
       0,
       {1},
       {{0, 12}, {2, 0}},
       true,
       true,
       0.0f},
      {"drag without a pressure value", XI_Motion, 7, 0, {1}, {{0, 13}}, true, true, std::nullopt},
      {"hovering", XI_Motion, 7, 0, {}, {{2, 13107}}, true, false, 0.2f},
      {"tip released", XI_ButtonRelease, 7, 1, {1}, {{2, 0}}, true, false, 0.0f},
      {"barrel button with the tip up", XI_ButtonPress, 7, 2, {}, {}, true, false, std::nullopt},
      {"barrel button during a drag", XI_ButtonPress, 7, 2, {1}, {}, true, true, std::nullopt},
      {"range not from 0", XI_Motion, 8, 0, {1}, {{0, 1}, {3, 1535.5}}, true, true, 0.5f},
      {"above the range", XI_Motion, 8, 0, {1}, {{3, 4000}}, true, true, 1.0f},
      {"below the range", XI_Motion, 8, 0, {1}, {{3, 0}}, true, true, 0.0f},
      {"not a number", XI_Motion, 8, 0, {1}, {{3, nan}}, true, true, std::nullopt},
      {"a mouse", XI_Motion, 6, 0, {1}, {{2, 13107}}, false, false, std::nullopt},
      {"a key", XI_KeyPress, 7, 38, {}, {{2, 13107}}, false, false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SynthEvent e(c.source, c.detail, c.held, c.axes);
    const std::optional<PenReading> reading = read_pen_event(pens, c.evtype, e.event);
    ASSERT_EQ(reading.has_value(), c.is_pen);
    if (!reading) continue;
    EXPECT_EQ(reading->tip_down, c.tip_down);
    // Fatal when they differ, so the dereference below never meets an empty force.
    ASSERT_EQ(reading->force.has_value(), c.force.has_value());
    if (c.force) {
      EXPECT_FLOAT_EQ(*reading->force, *c.force);
    }
  }
}

// Readings gather between frames, and frame_into hands over the forces of those with the tip down.
// A frame without new ones repeats the last force for as long as the tip stays down.
TEST(PenPressure, EachFrameOfATouchHasAForce) {
  const auto reading = [](bool down, std::optional<float> force) {
    return PenReading{down, force};
  };
  PenForces pen;
  std::vector<float> frame;
  const auto next_frame = [&] {
    // Emptied first, so that a force found in it was written for this frame.
    frame.clear();
    pen.frame_into(frame);
    return frame;
  };
  using Forces = std::vector<float>;
  pen.take(reading(false, 0.0f));  // hovering before the press
  pen.take(reading(true, 0.25f));
  pen.take(reading(true, 0.5f));
  EXPECT_EQ(next_frame(), (Forces{0.25f, 0.5f}));
  EXPECT_EQ(next_frame(), (Forces{0.5f})) << "the pen held still";
  // Contact without a pressure value keeps the last known force instead of dropping to 0.
  pen.take(reading(true, std::nullopt));
  EXPECT_EQ(next_frame(), (Forces{0.5f}));
  pen.take(reading(true, 0.75f));
  pen.take(reading(false, 0.0f));  // a press and release within one frame keep their force
  EXPECT_EQ(next_frame(), (Forces{0.75f}));
  EXPECT_EQ(next_frame(), Forces{}) << "tip up: no force, as with a mouse";
  pen.take(reading(false, 0.3f));
  EXPECT_EQ(next_frame(), Forces{});

  pen.take(reading(true, 0.9f));
  EXPECT_EQ(next_frame(), (Forces{0.9f}));
  // Without the reset the tip would still count as down, and 0.9 would be repeated in each later
  // frame.
  pen.reset();  // focus lost: the release may never come
  EXPECT_EQ(next_frame(), Forces{});
}

}  // namespace
}  // namespace morv
