/*
 * Finds the tablet pens among the X input devices and turns their events into forces for each
 * frame. find_pen_axes yields the axis records that read_pen_event matches events against, and the
 * readings go through PenForces::take until frame_into hands them over. The axis numbers and
 * ranges come from the device list, so the pens must be looked up again when devices change.
 */
#include "platform/gui/pen_pressure.hpp"

#include <cmath>

namespace morv {
namespace {

bool bit_set(const unsigned char* mask, int mask_len, int bit) {
  // XIMaskIsSet does no bounds check, and the mask may be shorter than the axis number needs: 2
  // bytes hold bits 0 to 15, so bit 16 counts as unset.
  if (!mask || bit < 0 || bit >= mask_len * 8) return false;
  return XIMaskIsSet(mask, bit) != 0;
}

// The tip is button 1 in every X tablet driver.
constexpr int kTipButton = 1;

}  // namespace

std::vector<PenAxis> find_pen_axes(const XIDeviceInfo* devices, int count, Atom pressure_label) {
  std::vector<PenAxis> pens;
  if (!devices || pressure_label == 0) return pens;
  for (int d = 0; d < count; ++d) {
    const XIDeviceInfo& device = devices[d];
    if (!device.enabled) continue;
    if (device.use != XISlavePointer && device.use != XIFloatingSlave) continue;
    for (int c = 0; c < device.num_classes; ++c) {
      const XIAnyClassInfo* any = device.classes ? device.classes[c] : nullptr;
      if (!any || any->type != XIValuatorClass) continue;
      const auto* valuator = reinterpret_cast<const XIValuatorClassInfo*>(any);
      if (valuator->label != pressure_label) continue;
      // read_pen_event divides by max - min, so an empty or non-finite range must not get past
      // here.
      if (!std::isfinite(valuator->min) || !std::isfinite(valuator->max) ||
          !(valuator->max > valuator->min) || valuator->number < 0) {
        continue;
      }
      pens.push_back({device.deviceid, valuator->number, valuator->min, valuator->max});
      break;
    }
  }
  return pens;
}

std::optional<PenReading> read_pen_event(const std::vector<PenAxis>& pens, int evtype,
                                         const XIDeviceEvent& event) {
  if (evtype != XI_ButtonPress && evtype != XI_ButtonRelease && evtype != XI_Motion) {
    return std::nullopt;
  }
  const PenAxis* pen = nullptr;
  for (const PenAxis& p : pens) {
    if (p.device == event.sourceid) pen = &p;
  }
  if (!pen) return std::nullopt;

  PenReading reading;
  // The button state is the one before the event.
  reading.tip_down = bit_set(event.buttons.mask, event.buttons.mask_len, kTipButton);
  if (event.detail == kTipButton && evtype == XI_ButtonPress) reading.tip_down = true;
  if (event.detail == kTipButton && evtype == XI_ButtonRelease) reading.tip_down = false;

  // The values hold only the valuators set in the mask, in axis order.
  const XIValuatorState& v = event.valuators;
  if (!bit_set(v.mask, v.mask_len, pen->valuator) || !v.values) return reading;
  int index = 0;
  // Each set bit below the pen's axis puts one value ahead of it: with bits 0, 1 and 3 set and the
  // pressure on axis 3, the value is values[2].
  for (int bit = 0; bit < pen->valuator; ++bit) {
    if (bit_set(v.mask, v.mask_len, bit)) ++index;
  }
  const double value = v.values[index];
  if (!std::isfinite(value)) return reading;
  // On a range of 0 to 8 a value of 2 gives 0.25; values outside the range are clamped to its
  // ends.
  const double unit = (value - pen->min) / (pen->max - pen->min);
  reading.force = static_cast<float>(std::fmin(std::fmax(unit, 0.0), 1.0));
  return reading;
}

void PenForces::take(const PenReading& reading) {
  if (reading.tip_down && reading.force) {
    frame_.push_back(*reading.force);
    last_ = reading.force;
  }
  tip_down_ = reading.tip_down;
  // Lifting the tip forgets the last force, so the next stroke can't start with it. Forces already
  // in the frame stay, so a tap shorter than a frame still delivers them.
  if (!tip_down_) last_.reset();
}

void PenForces::frame_into(std::vector<float>& forces) {
  if (frame_.empty() && tip_down_ && last_) frame_.push_back(*last_);
  forces.insert(forces.end(), frame_.begin(), frame_.end());
  frame_.clear();
}

void PenForces::reset() {
  tip_down_ = false;
  last_.reset();
  frame_.clear();
}

}  // namespace morv
