// The heavy pixel loops of the adjustment layers, the filters and retouch on
// one 4096 × 4096 photo-like picture, each on all cores (BM_Ours_) and on one
// thread (BM_OursOneThread_), with libvips and ImageMagick run on the same
// picture in the same run as a scale: libvips on one thread (BM_Vips_) and
// on all cores (BM_VipsAllCores_). Each reference is the median of three runs
// minus the same tool's pass-through time (reading and writing the picture);
// a tool that is not installed skips its rows.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>

#include <unistd.h>

#include "platform/os/process_runner.hpp"
#include "editing/adjustments.hpp"
#include "editing/inpaint.hpp"
#include "editing/row_bands.hpp"

namespace morv {
namespace {

// The raw file written by Folder, the rawload call and the -size option all take this side, so the
// three must agree. One picture is 4096 × 4096 × 4 = 67,108,864 bytes.
constexpr uint32_t kSide = 4096;
namespace fs = std::filesystem;

// Soft gradients, a few hard-edged shapes and fine noise, opaque.
std::vector<uint8_t> make_photo(uint32_t side) {
  // Widening to size_t before multiplying keeps the byte count out of 32-bit arithmetic, where a
  // side of 32768 would already wrap to zero.
  std::vector<uint8_t> px(size_t{side} * side * 4);
  // The fixed seed makes the picture identical in every run and for every caller with the same
  // side, so timings compare like with like.
  uint32_t noise = 12345;
  for (uint32_t y = 0; y < side; ++y) {
    for (uint32_t x = 0; x < side; ++x) {
      // Unsigned overflow is well defined and acts as the generator's modulus of 2^32.
      noise = noise * 1664525u + 1013904223u;
      const float fx = float(x) / float(side), fy = float(y) / float(side);
      float r = 60 + 120 * fx + 40 * std::sin(fy * 9.0f);
      float g = 90 + 80 * fy + 30 * std::cos(fx * 7.0f);
      float b = 140 - 70 * fx * fy;
      const float dx = fx - 0.6f, dy = fy - 0.4f;
      // The disc has radius 0.2 of the side, since 0.2² = 0.04: about 819 pixels on a 4096
      // picture, centred at 60 % across and 40 % down.
      if (dx * dx + dy * dy < 0.04f) r = 230, g = 210, b = 120;  // a bright disc
      // Blocks are 512 pixels wide whatever the side. A 4096 picture has 8 × 8 of them, darkened
      // where the block indices add up to 0, 5 or 10; a 1024 picture has 2 × 2, and only the top
      // left one is darkened. This runs after the disc, so green inside both becomes 210 × 0.4 =
      // 84.
      if ((x / 512 + y / 512) % 5 == 0) g *= 0.4f;                 // hard-edged blocks
      // The top four bits give 0 to 15, so n runs from -8 to 7. The same n goes to all three
      // channels, which makes the grain one of brightness.
      const float n = float(noise >> 28) - 8.0f;
      uint8_t* p = px.data() + (size_t{y} * side + x) * 4;
      // Clamping has to come before the cast, because converting a float outside the range of
      // uint8_t is undefined.
      p[0] = uint8_t(std::clamp(r + n, 0.0f, 255.0f));
      p[1] = uint8_t(std::clamp(g + n, 0.0f, 255.0f));
      p[2] = uint8_t(std::clamp(b + n, 0.0f, 255.0f));
      p[3] = 255;
    }
  }
  return px;
}

// Built on the first call and then shared by the adjustment rows and the raw file for the tools.
// It must stay unchanged, so callers that edit pixels take a copy.
const std::vector<uint8_t>& photo() {
  static const std::vector<uint8_t> px = make_photo(kSide);
  return px;
}

void run_adjustment(benchmark::State& state, const Adjustment& adjustment, bool one_thread) {
  // The optional holds the thread setting only in the one-thread case. Being declared outside the
  // loop, it stays in force for all iterations and ends with the function.
  std::optional<ScopedRowBands> bands;
  if (one_thread) bands.emplace(ScopedRowBands::kOneThread);
  std::vector<uint8_t> px;
  for (auto _ : state) {
    // The adjustment works in place, so each iteration needs the original pixels again; otherwise
    // the second pass would filter an already filtered picture. The copy is kept out of the
    // measured time.
    state.PauseTiming();
    px = photo();
    state.ResumeTiming();
    apply_adjustment(adjustment, px, kSide, kSide);
    benchmark::DoNotOptimize(px.data());
  }
}

// Each use defines and registers two benchmarks, one per thread mode. UseRealTime makes wall-clock
// time the measure, since CPU time of the calling thread would leave out work done on other
// threads. The last line has no semicolon, so the use supplies it.
#define OURS(name, adjustment)                                                                \
  void BM_Ours_##name(benchmark::State& state) { run_adjustment(state, adjustment, false); }  \
  BENCHMARK(BM_Ours_##name)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();     \
  void BM_OursOneThread_##name(benchmark::State& state) {                                     \
    run_adjustment(state, adjustment, true);                                                  \
  }                                                                                           \
  BENCHMARK(BM_OursOneThread_##name)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime()

OURS(GaussianBlur3, Adjustment::GaussianBlur{3});
OURS(GaussianBlur10, Adjustment::GaussianBlur{10});
OURS(GaussianBlur40, Adjustment::GaussianBlur{40});
// The outer parentheses are needed because the preprocessor splits arguments at commas inside
// braces: without them {0, 20} would arrive as two macro arguments.
OURS(MotionBlur0deg20, (Adjustment::MotionBlur{0, 20}));
OURS(MotionBlur30deg20, (Adjustment::MotionBlur{30, 20}));
OURS(MotionBlur0deg60, (Adjustment::MotionBlur{0, 60}));
OURS(MotionBlur30deg60, (Adjustment::MotionBlur{30, 60}));
OURS(Sharpen, Adjustment::Preset{AdjustmentPreset::Sharpen});
OURS(Bokeh40, (Adjustment::Bokeh{40, 0.5f}));
OURS(Denoise1, Adjustment::Denoise{1});

// The other filters and spatial adjustments, against their one-thread path.
using P = AdjustmentPreset;
OURS(Brighter, Adjustment::Preset{P::Brighter});
OURS(Darker, Adjustment::Preset{P::Darker});
OURS(Contrast, Adjustment::Preset{P::Contrast});
OURS(Saturate, Adjustment::Preset{P::Saturate});
OURS(Desaturate, Adjustment::Preset{P::Desaturate});
OURS(Grayscale, Adjustment::Preset{P::Grayscale});
OURS(Invert, Adjustment::Preset{P::Invert});
OURS(Blur, Adjustment::Preset{P::Blur});
OURS(FilmGrain, Adjustment::Preset{P::FilmGrain});
OURS(Vintage, Adjustment::Preset{P::Vintage});
OURS(AutoLevels, Adjustment::Preset{P::AutoLevels});
OURS(Sketch, Adjustment::Preset{P::Sketch});
OURS(Comic, Adjustment::Preset{P::Comic});
OURS(OilPainting, Adjustment::Preset{P::OilPainting});
OURS(Watercolor, Adjustment::Preset{P::Watercolor});
OURS(Canny, Adjustment::Preset{P::Canny});
OURS(Distortion, Adjustment::Distortion{0.4f});
OURS(Sphere, Adjustment::Sphere{0.6f});
OURS(Vortex, Adjustment::Vortex{120.0f});
OURS(ArcWarp, Adjustment::ArcWarp{0.3f});
OURS(Wave, (Adjustment::Wave{20.0f, 80.0f}));
OURS(ChromaticAberration, Adjustment::ChromaticAberration{1.0f});
OURS(Halftone, (Adjustment::Halftone{8.0f, 15.0f}));
OURS(Pixelate, Adjustment::Pixelate{12.0f});
OURS(RadialBlur, Adjustment::RadialBlur{0.5f});

// A 200 × 200 marked square in the middle of a side × side picture: the
// cost should follow the square, not the picture.
void BM_Ours_Inpaint200(benchmark::State& state) {
  const uint32_t side = static_cast<uint32_t>(state.range(0));
  const std::vector<uint8_t> source = make_photo(side);
  // One byte per pixel, not four: 1 marks a pixel of the square, 0 the rest.
  std::vector<uint8_t> mask(size_t{side} * side, 0);
  // For a side of 1024 this covers rows 412 to 611, and the fill below covers the same columns.
  // The side must be at least 200, or the unsigned subtraction wraps.
  for (uint32_t y = side / 2 - 100; y < side / 2 + 100; ++y)
    std::fill_n(mask.begin() + std::ptrdiff_t(size_t{y} * side + side / 2 - 100), 200, 1);
  std::vector<uint8_t> px;
  for (auto _ : state) {
    state.PauseTiming();
    px = source;
    state.ResumeTiming();
    inpaint_region(px, side, side, mask);
    benchmark::DoNotOptimize(px.data());
  }
}
BENCHMARK(BM_Ours_Inpaint200)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond)->Iterations(3);

// --- References ---

struct Folder {
  // The process id in the name keeps two benchmark runs at the same time from sharing files.
  fs::path dir;
  bool ok = false;
  Folder() {
    dir = fs::temp_directory_path() / ("morv-filters-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream raw(dir / "in.rgba", std::ios::binary);
    raw.write(reinterpret_cast<const char*>(photo().data()), std::streamsize(photo().size()));
    ok = bool(raw);
  }
  ~Folder() {
    // With an error code remove_all reports failure instead of throwing; an exception leaving a
    // destructor would end the program.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // Division binds tighter than addition, so "rgba:" + folder() / "in.rgba" first builds the path
  // and then puts the prefix in front.
  std::string operator/(const std::string& name) const { return (dir / name).string(); }
};

// Created on first use, so a run of only our own rows writes no files. The directory is removed
// when static objects are destroyed at normal exit.
Folder& folder() {
  static Folder f;
  return f;
}

std::string convert_program() {
  return fs::exists("/usr/bin/convert") ? "/usr/bin/convert" : "convert";
}

// Seconds of one run, or nothing when the tool cannot be started or fails.
std::optional<double> timed(const std::string& program, const std::vector<std::string>& args) {
  PosixProcessRunner runner;
  const auto start = std::chrono::steady_clock::now();
  const ProcessResult r = runner.run(program, args, std::chrono::minutes(10));
  // The clock is read before the result is examined. The span covers the whole process, start-up
  // and file access included, which is why the pass-through time is subtracted later.
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!r.started || !r.exited || r.exit_code != 0) return std::nullopt;
  return s;
}

// A single failed run voids the result, so a median always rests on three successes. Times of 2.1,
// 5.0 and 1.9 sort to 1.9, 2.1, 5.0 and give 2.1; one slow run does not shift it.
std::optional<double> median_of_3(const std::string& program, const std::vector<std::string>& args) {
  std::vector<double> t;
  for (int i = 0; i < 3; ++i) {
    const std::optional<double> s = timed(program, args);
    if (!s) return std::nullopt;
    t.push_back(*s);
  }
  std::sort(t.begin(), t.end());
  return t[1];
}

// One thread, or as many as the machine has.
std::vector<std::string> vips_args(std::vector<std::string> op, bool all_cores = false) {
  // hardware_concurrency may return 0 when the count is unknown, hence the floor of one.
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  // The list is meant for the program env, which sets the variable and then starts vips. {"copy",
  // a, b} becomes VIPS_CONCURRENCY=1 vips copy a b.
  op.insert(op.begin(), {"VIPS_CONCURRENCY=" + std::to_string(all_cores ? cores : 1u), "vips"});
  return op;
}

// Besides testing for the tool, this converts in.rgba into in.v, the input of all later vips runs,
// so it must succeed before pass_through(true) or any vips operation. The outcome is kept, and the
// conversion is tried once.
bool vips_ready() {
  static const bool ready = [] {
    Folder& f = folder();
    return f.ok && timed("env", vips_args({"rawload", f / "in.rgba", f / "in.v",
                                            std::to_string(kSide), std::to_string(kSide), "4"}))
                       .has_value();
  }();
  return ready;
}

// Raw RGBA has no header, so size and depth must stand before the input name. The operation goes
// between input and output; an empty one gives the pass-through command.
std::vector<std::string> convert_args(const std::vector<std::string>& op) {
  const std::string size = std::to_string(kSide) + "x" + std::to_string(kSide);
  std::vector<std::string> args = {"-limit", "thread", "1", "-size", size, "-depth", "8",
                                   "rgba:" + folder() / "in.rgba"};
  args.insert(args.end(), op.begin(), op.end());
  args.push_back("rgba:" + folder() / "out.rgba");
  return args;
}

// Pass-through medians, measured once per tool.
std::optional<double> pass_through(bool vips) {
  static std::map<bool, std::optional<double>> memo;
  // Testing for the key rather than for a value means a failed measurement is remembered too and
  // not repeated.
  if (!memo.contains(vips)) {
    memo[vips] = vips ? median_of_3("env", vips_args({"copy", folder() / "in.v", folder() / "out.v"}))
                      : median_of_3(convert_program(), convert_args({}));
  }
  return memo[vips];
}

void report(benchmark::State& state, std::optional<double> tool, std::optional<double> base,
            const char* missing) {
  for (auto _ : state) {
    if (!tool || !base) {
      state.SkipWithError(missing);
      break;
    }
    state.SetIterationTime(std::max(*tool - *base, 0.0));
  }
}

void run_vips(benchmark::State& state, std::vector<std::string> op, bool all_cores = false) {
  if (!vips_ready()) {
    for (auto _ : state) state.SkipWithError("vips is not installed: libvips-tools");
    return;
  }
  // vips expects input and output right after the operation name and further arguments behind
  // them: {"conv", mat} becomes conv in.v out.v mat.
  op.insert(op.begin() + 1, {folder() / "in.v", folder() / "out.v"});
  report(state, median_of_3("env", vips_args(op, all_cores)), pass_through(true), "vips failed");
}

void run_convert(benchmark::State& state, const std::vector<std::string>& op) {
  if (!folder().ok || !timed(convert_program(), {"-version"})) {
    for (auto _ : state) state.SkipWithError("ImageMagick convert is not installed");
    return;
  }
  report(state, median_of_3(convert_program(), convert_args(op)), pass_through(false),
         "convert failed");
}

// Four significant digits: 10 / 3 becomes 3.333 and 40 / 3 becomes 13.33.
std::string decimal(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4g", v);
  return text;
}

std::string write_matrix(const std::string& name, const std::string& text) {
  const std::string path = folder() / name;
  // The temporary stream is closed at the end of this statement, so the file is complete before a
  // tool opens it.
  std::ofstream(path) << text;
  return path;
}

// Our radius r reaches k = ceil(r) pixels with σ = r / 3.
void vips_gauss_blur(benchmark::State& state, bool all_cores) {
  const double r = double(state.range(0));
  // The mask ends where the Gaussian falls below the given amplitude. At three σ, which is r, it
  // is exp(-4.5) ≈ 0.0111, so 0.011 makes the mask reach about as far as ours.
  run_vips(state, {"gaussblur", decimal(r / 3), "--min-ampl", "0.011"}, all_cores);
}
void BM_Vips_GaussBlur(benchmark::State& state) { vips_gauss_blur(state, false); }
void BM_VipsAllCores_GaussBlur(benchmark::State& state) { vips_gauss_blur(state, true); }
BENCHMARK(BM_Vips_GaussBlur)->Arg(3)->Arg(10)->Arg(40)->UseManualTime()->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VipsAllCores_GaussBlur)->Arg(3)->Arg(10)->Arg(40)->UseManualTime()->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_Convert_GaussianBlur(benchmark::State& state) {
  const double r = double(state.range(0));
  // The geometry is radius x sigma, so r = 10 gives 10x3.333. This operator uses a full
  // two-dimensional kernel, whose work per pixel grows with the square of the radius.
  run_convert(state, {"-gaussian-blur", decimal(r) + "x" + decimal(r / 3)});
}
BENCHMARK(BM_Convert_GaussianBlur)->Arg(3)->Arg(10)->UseManualTime()->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_Convert_Blur(benchmark::State& state) {
  const double r = double(state.range(0));
  // Same radius and sigma as above, but -blur works in two one-dimensional passes, so its cost
  // grows far more slowly with the radius.
  run_convert(state, {"-blur", decimal(r) + "x" + decimal(r / 3)});
}
BENCHMARK(BM_Convert_Blur)->Arg(3)->Arg(10)->Arg(40)->UseManualTime()->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void vips_sharpen(benchmark::State& state, bool all_cores) {
  // The header gives width, height, divisor and offset. The weights add up to 5 - 4 = 1, so a flat
  // area keeps its value.
  const std::string mat = write_matrix("sharpen.mat", "3 3 1 0\n0 -1 0\n-1 5 -1\n0 -1 0\n");
  run_vips(state, {"conv", mat, "--precision", "integer"}, all_cores);
}
void BM_Vips_Sharpen(benchmark::State& state) { vips_sharpen(state, false); }
void BM_VipsAllCores_Sharpen(benchmark::State& state) { vips_sharpen(state, true); }
BENCHMARK(BM_Vips_Sharpen)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VipsAllCores_Sharpen)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Convert_Sharpen(benchmark::State& state) {
  run_convert(state, {"-morphology", "Convolve", "3x3: 0,-1,0 -1,5,-1 0,-1,0"});
}
BENCHMARK(BM_Convert_Sharpen)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// A row of n + 1 ones, scaled to a mean: the work of our n-pixel motion
// blur along x.
void vips_motion_row(benchmark::State& state, bool all_cores) {
  const int64_t n = state.range(0);
  // For n = 20 the header is "21 1 21 0": 21 wide, 1 high, divided by 21, offset 0.
  std::string text = std::to_string(n + 1) + " 1 " + std::to_string(n + 1) + " 0\n";
  for (int64_t i = 0; i <= n; ++i) text += i ? " 1" : "1";
  // The length is part of the file name, so the matrices for 20 and 60 do not overwrite each
  // other.
  const std::string mat = write_matrix("motion" + std::to_string(n) + ".mat", text + "\n");
  run_vips(state, {"conv", mat}, all_cores);
}
void BM_Vips_MotionRow(benchmark::State& state) { vips_motion_row(state, false); }
void BM_VipsAllCores_MotionRow(benchmark::State& state) { vips_motion_row(state, true); }
BENCHMARK(BM_Vips_MotionRow)->Arg(20)->Arg(60)->UseManualTime()->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VipsAllCores_MotionRow)->Arg(20)->Arg(60)->UseManualTime()->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_Convert_MotionBlur(benchmark::State& state) {
  const int64_t n = state.range(0), angle = state.range(1);
  // Radius 0 lets ImageMagick choose the kernel size from sigma. Length 20 at 30 degrees gives
  // 0x10+30.
  run_convert(state, {"-motion-blur", "0x" + decimal(double(n) / 2) + "+" + std::to_string(angle)});
}
BENCHMARK(BM_Convert_MotionBlur)->Args({20, 0})->Args({20, 30})->Args({60, 0})->Args({60, 30})
    ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace morv
