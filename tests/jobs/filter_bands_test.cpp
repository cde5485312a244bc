// The filters and spatial adjustments cut their rows into bands run on all
// cores: whatever the cuts, the bytes are those of the one-thread path. Also
// runs under ThreadSanitizer, where the bands run on plain threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "editing/adjustments.hpp"
#include "editing/filters.hpp"
#include "editing/pixel_reference.hpp"
#include "editing/row_bands.hpp"
#include "jobs/cancel_point.hpp"

namespace morv {
namespace {

using Bytes = std::vector<uint8_t>;

// Neither side a multiple of any band size below, alpha varied.
constexpr uint32_t kW = 61, kH = 47;

struct Case {
  std::string name;
  Adjustment adjustment;
};

// The adjustments that read around each pixel.
std::vector<Case> spatial_cases() {
  return {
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
}

std::vector<Case> cases() {
  std::vector<Case> out;
  for (size_t i = 0; i < kAdjustmentPresetCount; ++i) {
    out.push_back(
        {"preset " + std::to_string(i), Adjustment::Preset{static_cast<AdjustmentPreset>(i)}});
  }
  const std::vector<Case> spatial = spatial_cases();
  out.insert(out.end(), spatial.begin(), spatial.end());
  return out;
}

Bytes applied_to(const Adjustment& a, Bytes px, uint32_t w, uint32_t h) {
  apply_adjustment(a, px, w, h);
  return px;
}

Bytes applied(const Adjustment& a, const Bytes& px) { return applied_to(a, px, kW, kH); }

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

// A weak path that snakes down and up across every cut to the one strong
// pixel at its far end is kept whole, whatever the cuts; a weak pixel apart
// from it is not.
TEST(FilterBands, CannyEdgesFollowWeakPathsAcrossEveryCut) {
  constexpr uint32_t w = 11, h = 9;
  std::vector<float> n(w * h, 0.0f);
  Bytes expected(w * h, 0);
  const auto mark = [&](uint32_t x, uint32_t y, float v) {
    n[y * w + x] = v;
    expected[y * w + x] = v >= 200.0f;
  };
  for (uint32_t column = 0; column < 4; ++column) {
    const uint32_t x = 1 + 2 * column;
    for (uint32_t y = 1; y < 8; ++y) mark(x, y, 300.0f);
    if (column < 3) mark(x + 1, column % 2 == 0 ? 7 : 1, 250.0f);
  }
  mark(7, 1, 600.0f);
  mark(10, 4, 300.0f);
  expected[4 * w + 10] = 0;
  for (size_t units : {ScopedRowBands::kOneThread, size_t{1}, size_t{2}, size_t{3}, size_t{5}}) {
    SCOPED_TRACE(units);
    const ScopedRowBands cut(units);
    EXPECT_EQ(canny_edges_from_suppressed(n, w, h), expected);
  }
}

// The whole filter on a picture: a faint vertical step (grey 50 | 150, weak)
// down every band, strong (0 | 255) only in the last rows, stays an edge to
// the top whatever the cuts.
TEST(FilterBands, CannyFollowsAFaintEdgeDownEveryBand) {
  constexpr uint32_t w = 12, h = 23;
  Bytes px(w * h * 4, 255);
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      const bool strong = y >= h - 3, right = x >= w / 2;
      const uint8_t grey = strong ? (right ? 255 : 0) : (right ? 150 : 50);
      std::fill_n(px.begin() + (y * w + x) * 4, 3, grey);
    }
  }
  Bytes one_thread;
  {
    const ScopedRowBands here(ScopedRowBands::kOneThread);
    one_thread = applied_to(Adjustment::Preset{AdjustmentPreset::Canny}, px, w, h);
  }
  ASSERT_EQ(one_thread[(w / 2) * 4], 0) << "the faint step is an edge in the top row";
  for (size_t units : {1, 4}) {
    SCOPED_TRACE(units);
    const ScopedRowBands cut(units);
    EXPECT_EQ(applied_to(Adjustment::Preset{AdjustmentPreset::Canny}, px, w, h), one_thread);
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

// A composite's adjustment gets no span: the cancel of the job composing
// reaches its bands all the same, and ends it as a cancel point does, on
// however many threads it ran.
TEST(FilterBands, AnAdjustmentInACancelledJobStopsAsACancelPointDoes) {
  const Bytes px = reference::random_picture(kW, kH, 7);
  for (const size_t units : {ScopedRowBands::kOneThread, size_t{3}}) {
    const ScopedRowBands cut(units);
    for (const Case& c : spatial_cases()) {
      SCOPED_TRACE(c.name);
      WorkProgress job;
      job.cancel();
      const CurrentWork current(&job);
      Bytes stopped = px;
      EXPECT_THROW(apply_adjustment(c.adjustment, stopped, kW, kH), WorkCancelled);
    }
  }
}

}  // namespace
}  // namespace morv
