// 3D colour look-up tables read from the .cube text format, and their
// application to straight RGBA8 pixels. The table holds values as read (no
// clamping); the output clamp happens per pixel.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "jobs/work_progress.hpp"

#include "base/result.hpp"

namespace morv {

// A .cube file is read whole; a 65³ table is about 7 MB of text, so anything
// past this is refused before a byte is read.
inline constexpr uint64_t kMaxCubeFileBytes = 256ull * 1024 * 1024;

struct LutColor {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
};

// Edge size n ≥ 2 and n³ samples; red varies fastest, then green, then blue.
struct Lut3d {
  uint64_t n = 0;
  std::vector<LutColor> samples;
};

// Asked with the bytes the declared samples will take, before any is kept; a
// refusal ends the reading with its text.
using SampleBudget = std::function<Status(uint64_t bytes)>;

// The table, or the reader's error text (French in every interface language,
// as the format's messages are, except the budget's own). The keywords are
// read first: a file holding more samples than its LUT_3D_SIZE declares is
// refused at the first one past the count, without reading further.
// Reports the text read; once cancelled it stops with an error text that
// its caller throws away.
std::variant<Lut3d, std::string> parse_cube_lut(std::string_view text,
                                                const SampleBudget& budget = {},
                                                ProgressSpan progress = {});

// Mixes each pixel's table colour with its own by `intensity` (clamped to
// 0..1); alpha never changes. A trailing partial pixel is left alone, and a
// table that is not n ≥ 2 with n³ samples changes nothing. Reports its
// progress; once cancelled it stops with the pixels partly mixed.
void apply_lut(std::span<uint8_t> rgba, const Lut3d& lut, float intensity,
               ProgressSpan progress = {});

}  // namespace morv
