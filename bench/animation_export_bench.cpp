// The animation exports on 24 frames of 1280 × 800, each encoded and written
// to a file, against reference encoders timed in the same run:
//   AnimatedGif/Photo   — photo-like frames, every one different, against
//                         ImageMagick's `convert -delay 10 -loop 0` run as a
//                         process on the same frames (raw RGBA files written
//                         before the clock starts);
//   AnimatedGif/Drawing — the same with drawing-like frames of few colours;
//   Apng/Photo          — the photo-like frames as one APNG, against libpng
//                         writing them as 24 single PNGs at its fastest level
//                         with the Sub filter.
// The "x_reference" counter is our time as a multiple of the reference's.
#include <benchmark/benchmark.h>
#include <png.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "io/animated_gif.hpp"
#include "io/apng_writer.hpp"
#include "platform/os/file_io.hpp"
#include "platform/os/process_runner.hpp"

namespace morv {
namespace {

// Builds two synthetic frame sets in memory and measures how long encoding them and writing the
// result takes, next to a reference encoder given the same pixels. Each benchmark makes its
// frames, wraps them as pictures, runs the reference once ahead of the measured loop, then times
// encoding and file writing together. The reference helpers return seconds, or a negative number
// on failure, which the benchmarks check before looping. The frames must stay alive while the
// pictures built from their addresses are in use.
constexpr uint32_t kWidth = 1280;
constexpr uint32_t kHeight = 800;
constexpr int kFrames = 24;

using Frames = std::vector<std::vector<uint8_t>>;

// Soft gradients, a moving blob and fine grain: a photograph that changes
// from frame to frame.
Frames photo_frames() {
  Frames frames(kFrames, std::vector<uint8_t>(size_t{kWidth} * kHeight * 4));
  // The fixed seed gives the same pixels in every run. The state carries on from one frame to the
  // next, so the grain differs between frames.
  uint32_t noise = 12345;
  for (int f = 0; f < kFrames; ++f) {
    // The blob's centre moves from 0.2 of the width in frame 0 to 0.775 in frame 23.
    const float cx = 0.2f + 0.6f * static_cast<float>(f) / kFrames;
    for (uint32_t y = 0; y < kHeight; ++y) {
      for (uint32_t x = 0; x < kWidth; ++x) {
        noise = noise * 1664525u + 1013904223u;
        const float u = static_cast<float>(x) / kWidth, v = static_cast<float>(y) / kHeight;
        // The top four bits give 0 to 15, so the grain runs from -8 to 7. The high bits are taken
        // because the low bits of such a generator repeat after short periods.
        const float grain = static_cast<float>(noise >> 28) - 8.0f;
        const float blob = std::exp(-((u - cx) * (u - cx) + (v - 0.5f) * (v - 0.5f)) * 12.0f);
        uint8_t* px = frames[f].data() + (size_t{y} * kWidth + x) * 4;
        // Only the upper end needs a clamp: the smallest sum is 30 - 8 = 22, while the terms'
        // separate maxima add up to 257.
        px[0] = static_cast<uint8_t>(std::fmin(255.0f, 30.0f + 150.0f * u + 70.0f * blob + grain));
        px[1] = static_cast<uint8_t>(std::fmin(255.0f, 60.0f + 120.0f * v + 40.0f * blob + grain));
        // This stays above zero too: a sine of -1 under the full blob with the lowest grain gives
        // 90 - 80 + 0 - 8 = 2.
        px[2] = static_cast<uint8_t>(std::fmin(
            255.0f, 90.0f + 80.0f * std::sin(u * 7.0f + v * 3.0f) + 60.0f * (1.0f - blob) + grain));
        px[3] = 255;
      }
    }
  }
  return frames;
}

// A flat page with a few filled shapes in a dozen colours, moving.
Frames drawing_frames() {
  static const uint8_t kInks[12][3] = {{20, 20, 30},    {200, 40, 40},  {40, 160, 60},
                                       {30, 80, 200},   {240, 200, 40}, {140, 60, 180},
                                       {250, 130, 30},  {20, 170, 170}, {120, 120, 120},
                                       {255, 255, 255}, {90, 50, 20},   {250, 250, 252}};
  Frames frames(kFrames, std::vector<uint8_t>(size_t{kWidth} * kHeight * 4));
  for (int f = 0; f < kFrames; ++f) {
    for (uint32_t y = 0; y < kHeight; ++y) {
      for (uint32_t x = 0; x < kWidth; ++x) {
        // Ink 11 is the page. The shapes take their ink modulo 11, so they never use it.
        int ink = 11;
        const int sx = static_cast<int>(x) - 20 * f, sy = static_cast<int>(y);
        // Left of the moving origin sx is negative, but the index is not: the two cell numbers add
        // up to a multiple of 7 that is at least 0, and the index adds twice the row to that. In
        // frame 23, x = 0 and y = 350 give cells -5 and 5, so ink (-5 + 15) % 11 = 10.
        if ((sx / 90 + sy / 70) % 7 == 0) ink = (sx / 90 + 3 * (sy / 70)) % 11;
        const int dx = static_cast<int>(x) - 640 - 10 * f, dy = static_cast<int>(y) - 400;
        // The disc is drawn over the cells and changes ink with each frame, repeating after 11
        // frames.
        if (dx * dx + dy * dy < 150 * 150) ink = f % 11;
        uint8_t* px = frames[f].data() + (size_t{y} * kWidth + x) * 4;
        px[0] = kInks[ink][0];
        px[1] = kInks[ink][1];
        px[2] = kInks[ink][2];
        px[3] = 255;
      }
    }
  }
  return frames;
}

std::vector<AnimationPicture> pictures_of(const Frames& frames) {
  std::vector<AnimationPicture> out;
  // Only the address of the pixels is passed here, so the frames must not be resized or destroyed
  // while the pictures are used.
  for (const auto& f : frames) out.push_back({{f.data(), kWidth, kHeight}, 100});
  return out;
}

std::string scratch_folder() {
  // The folder name is fixed, so a later run writes over the same files.
  const auto dir = std::filesystem::temp_directory_path() / "morv-animation-bench";
  std::filesystem::create_directories(dir);
  return dir.string();
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// ImageMagick making the GIF from raw files written beforehand.
double convert_seconds(const Frames& frames, const std::string& dir) {
  // Raw RGBA files have no header, so the size and depth must come before the inputs they
  // describe. The delay counts hundredths of a second, making 100 ms a frame.
  std::vector<std::string> args{
      "-delay", "10", "-loop", "0", "-size", std::to_string(kWidth) + "x" + std::to_string(kHeight),
      "-depth", "8"};
  for (size_t i = 0; i < frames.size(); ++i) {
    const std::string raw = dir + "/f" + std::to_string(i) + ".rgba";
    (void)write_file_atomically(
        raw, std::string_view(reinterpret_cast<const char*>(frames[i].data()), frames[i].size()));
    args.push_back("rgba:" + raw);
  }
  args.push_back(dir + "/reference.gif");
  PosixProcessRunner runner;
  // The time includes starting the process and reading the raw files.
  const auto start = std::chrono::steady_clock::now();
  const ProcessResult r = runner.run("convert", args, std::chrono::seconds(600));
  const double took = seconds_since(start);
  // A run counts only if the process started, exited normally and returned 0; -1 marks the rest.
  return r.started && r.exited && r.exit_code == 0 ? took : -1.0;
}

void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  (void)write_file_atomically(
      path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void gif_against_convert(benchmark::State& state, const Frames& frames) {
  const std::string dir = scratch_folder();
  const std::vector<AnimationPicture> pictures = pictures_of(frames);
  const double reference = convert_seconds(frames, dir);
  // An error set before the loop keeps its body from running.
  if (reference < 0) state.SkipWithError("convert failed");
  double ours = 0.0;
  for (auto _ : state) {
    // The file write is inside the clock because the reference's time includes its own.
    const auto start = std::chrono::steady_clock::now();
    const auto gif = encode_animated_gif(pictures);
    if (!gif) state.SkipWithError(gif.error().c_str());
    write_bytes(dir + "/ours.gif", *gif);
    ours = seconds_since(start);
  }
  state.counters["reference_ms"] = reference * 1000.0;
  // Below 1 means faster than the reference: 2 s against 4 s gives 0.5.
  state.counters["x_reference"] = ours / reference;
}

void BM_AnimatedGifPhoto(benchmark::State& state) { gif_against_convert(state, photo_frames()); }
// One iteration is enough for work this long, and wall time also counts waiting on the disk.
BENCHMARK(BM_AnimatedGifPhoto)
    ->Name("AnimatedGif/Photo")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

void BM_AnimatedGifDrawing(benchmark::State& state) {
  gif_against_convert(state, drawing_frames());
}
BENCHMARK(BM_AnimatedGifDrawing)
    ->Name("AnimatedGif/Drawing")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// libpng at its fastest level with the Sub filter, one file per frame.
double libpng_seconds(const Frames& frames, const std::string& dir) {
  const auto start = std::chrono::steady_clock::now();
  for (size_t i = 0; i < frames.size(); ++i) {
    const std::string path = dir + "/single" + std::to_string(i) + ".png";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return -1.0;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here with a non-zero value. Each file has a new
    // write structure, so the jump point must be set again for each.
    if (setjmp(png_jmpbuf(png))) {
      png_destroy_write_struct(&png, &info);
      std::fclose(file);
      return -1.0;
    }
    png_init_io(png, file);
    png_set_compression_level(png, 1);
    // Naming a single filter spares libpng from choosing one per row.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    for (uint32_t y = 0; y < kHeight; ++y) {
      // Rows are packed without padding, 1280 * 4 = 5120 bytes apart.
      png_write_row(png, frames[i].data() + size_t{y} * kWidth * 4);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing inside the clock counts the flush of buffered bytes.
    std::fclose(file);
  }
  return seconds_since(start);
}

void BM_ApngPhoto(benchmark::State& state) {
  const Frames frames = photo_frames();
  const std::string dir = scratch_folder();
  const std::vector<AnimationPicture> pictures = pictures_of(frames);
  // The reference runs once, outside the loop, so its time does not enter the benchmark's own.
  const double reference = libpng_seconds(frames, dir);
  if (reference < 0) state.SkipWithError("libpng failed");
  double ours = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const auto apng = encode_apng(pictures);
    if (!apng) state.SkipWithError(apng.error().c_str());
    write_bytes(dir + "/ours.png", *apng);
    ours = seconds_since(start);
  }
  state.counters["reference_ms"] = reference * 1000.0;
  state.counters["x_reference"] = ours / reference;
}
BENCHMARK(BM_ApngPhoto)
    ->Name("Apng/Photo")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace
}  // namespace morv
