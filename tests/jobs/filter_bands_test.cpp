// The filters and spatial adjustments cut their rows into bands run on all
// cores: whatever the cuts, the bytes are those of the one-thread path. Also
// runs under ThreadSanitizer, where the bands run on plain threads.
#include <gtest/gtest.h>

#include <string>

#include "tools/adjustments.hpp"
#include "tools/filters.hpp"
#include "tools/pixel_reference.hpp"
#include "tools/row_bands.hpp"

namespace morv {
namespace {

using Bytes = std::vector<uint8_t>;

// Neither side a multiple of any band size below, alpha varied.
constexpr uint32_t kW = 61, kH = 47;

struct Case {
  std::string name;
  Adjustment adjustment;
};

std::vector<Case> cases() {
  std::vector<Case> out;
  for (size_t i = 0; i < kAdjustmentPresetCount; ++i) {
    out.push_back(
        {"preset " + std::to_string(i), Adjustment::Preset{static_cast<AdjustmentPreset>(i)}});
  }
  const std::vector<Case> spatial = {
      {"distortion", Adjustment::Distortion{0.4f}},
      {"sphere", Adjustment::Sphere{0.6f}},
      {"vortex", Adjustment::Vortex{120.0f}},
      {"arc warp", Adjustment::ArcWarp{0.3f}},
      {"wave", Adjustment::Wave{6.0f, 13.0f}},
      {"chromatic aberration", Adjustment::ChromaticAberration{1.0f}},
      {"halftone", Adjustment::Halftone{5.0f, 20.0f}},
      {"pixelate", Adjustment::Pixelate{4.0f}},
      {"radial blur", Adjustment::RadialBlur{0.6f}},
      {"motion blur", Adjustment::MotionBlur{30.0f, 9.0f}},
      {"bokeh", Adjustment::Bokeh{5.0f, 0.7f}},
      {"gaussian blur", Adjustment::GaussianBlur{4.5f}},
      {"denoise", Adjustment::Denoise{0.8f}},
  };
  out.insert(out.end(), spatial.begin(), spatial.end());
  return out;
}

Bytes applied(const Adjustment& a, Bytes px) {
  apply_adjustment(a, px, kW, kH);
  return px;
}

TEST(FilterBands, EveryCutGivesTheBytesOfTheOneThreadPath) {
  const Bytes px = reference::random_picture(kW, kH, 57);
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    Bytes one_thread;
    {
      const ScopedRowBands here(ScopedRowBands::kOneThread);
      one_thread = applied(c.adjustment, px);
    }
    ASSERT_NE(one_thread, px) << "the case must change the picture";
    EXPECT_EQ(applied(c.adjustment, px), one_thread) << "the filter's own bands";
    for (size_t units : {1, 7}) {
      const ScopedRowBands cut(units);
      EXPECT_EQ(applied(c.adjustment, px), one_thread) << "bands of " << units;
    }
  }
}

// Reporting from every band ends at the whole and leaves the bytes alone; a
// work cancelled before it starts runs no band.
TEST(FilterBands, BandsReportTheirProgressAndStopOnCancel) {
  const Bytes px = reference::random_picture(kW, kH, 7);
  const ScopedRowBands cut(3);
  for (size_t i = 0; i < kAdjustmentPresetCount; ++i) {
    SCOPED_TRACE(i);
    const auto preset = static_cast<AdjustmentPreset>(i);
    Bytes quiet = px, watched = px, stopped = px;
    apply_adjustment_preset(preset, quiet, kW, kH);
    WorkProgress progress;
    apply_adjustment_preset(preset, watched, kW, kH, ProgressSpan{&progress});
    EXPECT_EQ(watched, quiet);
    EXPECT_EQ(progress.permille(), 1000u);
    WorkProgress cancelled;
    cancelled.cancel();
    apply_adjustment_preset(preset, stopped, kW, kH, ProgressSpan{&cancelled});
    EXPECT_EQ(stopped, px);
  }
}

}  // namespace
}  // namespace morv
