/*
 * Feeds hand-made touch, wheel and texture calls to the input helpers and compares what they
 * report. Finger gestures build up in a TouchGestures object and reach a FrameInput through
 * take_into, while add_wheel changes the FrameInput directly. The texture store is used without a
 * graphics context, where an upload must fail and leave nothing to find.
 */
#include "platform/gui/touch_input.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/gui/gl_texture_store.hpp"

namespace morv {
namespace {

TEST(TouchForceFilter, ADeviceCountsOnceItReportedARealForce) {
  TouchForceFilter filter;
  struct Event {
    int64_t device;
    float pressure;
    std::optional<float> force;
  };
  // One filter sees the events in order, so pressure 1.0 from device 1 gives no force at first and
  // 1.0 after its 0.7.
  const Event events[] = {
      {1, 1.0f, std::nullopt},                   // every finger at 1.0: no force yet
      {1, 0.0f, std::nullopt}, {2, 0.4f, 0.4f},  // a real pressure: counted from this event on
      {2, 1.0f, 1.0f},         {1, 1.0f, std::nullopt},  // the other device still has none
      {1, 0.7f, 0.7f},         {1, 1.0f, 1.0f},
  };
  for (const Event& e : events) {
    SCOPED_TRACE(e.pressure);
    EXPECT_EQ(filter.force(e.device, e.pressure), e.force);
  }
}

TEST(TouchGestures, TwoFingersPinchAndScroll) {
  TouchGestures g;
  FrameInput input;
  g.finger_down(1, 10, {100, 100});
  g.finger_motion(1, 10, {110, 100});  // one finger: no gesture
  EXPECT_FALSE(g.pinching());
  g.finger_down(1, 11, {210, 100});
  EXPECT_TRUE(g.pinching());
  // Spread 100 → 200 about a centroid moved by (+5, +20).
  g.finger_motion(1, 10, {60, 120});
  g.finger_motion(1, 11, {260, 120});
  g.take_into(input);
  // The x positions go from 110 and 210 to 60 and 260, so the centre stays at 160 while its y goes
  // from 100 to 120: zoom 2, scroll (0, 20).
  EXPECT_NEAR(input.zoom_factor, 2.0f, 1e-5);
  EXPECT_NEAR(input.scroll_delta.x, 0.0f, 1e-4);
  EXPECT_NEAR(input.scroll_delta.y, 20.0f, 1e-4);
  // The gesture is handed over once: a second frame without motion gets the neutral zoom.
  FrameInput next;
  g.take_into(next);
  EXPECT_EQ(next.zoom_factor, 1.0f);
  g.finger_up(1, 10);
  EXPECT_FALSE(g.pinching());
}

TEST(WheelInput, CtrlZoomsOtherwiseScrolls) {
  FrameInput input;
  add_wheel(input, 0.0f, 1.0f, false);
  add_wheel(input, 0.5f, 0.0f, false);
  // The horizontal step changes sign, the vertical one keeps it.
  EXPECT_EQ(input.scroll_delta, (Vec2{-0.5f * kWheelStepPoints, kWheelStepPoints}));
  EXPECT_EQ(input.zoom_factor, 1.0f);
  add_wheel(input, 0.0f, -2.0f, true);
  EXPECT_FLOAT_EQ(input.zoom_factor, std::exp(-2.0f * kWheelZoomPerStep));
  EXPECT_EQ(input.scroll_delta.y, kWheelStepPoints);
}

TEST(GlTextureStore, WithoutAGraphicsContextEveryUploadIsRefused) {
  GlTextureStore store;
  const std::vector<uint8_t> px(4, 255);
  EXPECT_FALSE(
      store.upload("composite", 1, 1, px, SourceAlpha::Straight, TextureFiltering::Linear));
  EXPECT_FALSE(store.find("composite"));
  store.release("composite");
}

}  // namespace
}  // namespace morv
