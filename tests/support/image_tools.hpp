// Test helpers for picture files: a temporary folder, ImageMagick as the
// independent writer and reader of fixtures, and pixel comparisons.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/os/process_runner.hpp"

namespace morv::testing {

class TempDir {
 public:
  TempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "morv-pictures-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

inline void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<uint8_t> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct CommandOutput {
  bool ok = false;
  std::string out;
  std::string err;
};

inline CommandOutput run_tool(const std::string& program, const std::vector<std::string>& args) {
  PosixProcessRunner runner;
  const ProcessResult r = runner.run(program, args, std::chrono::seconds(120));
  return {r.started && r.exited && r.exit_code == 0, r.stdout_text, r.stderr_text};
}

// Runs ImageMagick's convert; true on success.
inline bool convert(const std::vector<std::string>& args) { return run_tool("convert", args).ok; }

// A straight RGBA8 picture.
struct Picture {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> rgba;
};

// What ImageMagick reads from the file's first picture, as 8-bit RGBA.
inline Picture magick_read(const std::string& path) {
  Picture p;
  const CommandOutput size = run_tool("identify", {"-format", "%w %h", path + "[0]"});
  std::istringstream(size.out) >> p.width >> p.height;
  // A warning (such as a length field that disagrees with the file size)
  // makes convert fail after writing every pixel.
  const CommandOutput pixels = run_tool("convert", {path + "[0]", "-depth", "8", "rgba:-"});
  if (pixels.out.size() != size_t{p.width} * p.height * 4) return {};
  p.rgba.assign(pixels.out.begin(), pixels.out.end());
  return p;
}

// Writes a raw RGBA8 picture through ImageMagick with extra options before the
// output name (e.g. {"-compress", "LZW"}, "TIFF:out.tif").
inline bool magick_write(const Picture& picture, const std::string& raw_path,
                         const std::vector<std::string>& options, const std::string& output) {
  write_bytes(raw_path, picture.rgba);
  std::vector<std::string> args{
      "-size", std::to_string(picture.width) + "x" + std::to_string(picture.height), "-depth", "8",
      "rgba:" + raw_path};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back(output);
  return convert(args);
}

// The largest difference of one channel over all pixels, with `channels`
// picking which of R, G, B, A take part (bit 0 = R … bit 3 = A).
inline int max_channel_difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b,
                                  unsigned channels = 0xF) {
  if (a.size() != b.size()) return 256;
  int worst = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    if (!(channels & (1u << (i % 4)))) continue;
    worst = std::max(worst, std::abs(int{a[i]} - int{b[i]}));
  }
  return worst;
}

// Peak signal-to-noise ratio over R, G and B, in dB (infinite when equal).
inline double psnr_rgb(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  if (a.size() != b.size() || a.empty()) return 0.0;
  double sum = 0.0;
  size_t n = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    if (i % 4 == 3) continue;
    const double d = static_cast<double>(a[i]) - static_cast<double>(b[i]);
    sum += d * d;
    ++n;
  }
  if (sum == 0.0) return INFINITY;
  return 10.0 * std::log10(255.0 * 255.0 / (sum / static_cast<double>(n)));
}

// A smooth, photo-like opaque picture: soft gradients and a few blobs.
inline Picture smooth_picture(uint32_t width, uint32_t height) {
  Picture p{width, height, std::vector<uint8_t>(size_t{width} * height * 4)};
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      const double u = static_cast<double>(x) / width, v = static_cast<double>(y) / height;
      uint8_t* px = p.rgba.data() + (size_t{y} * width + x) * 4;
      px[0] = static_cast<uint8_t>(40 + 180 * u + 20 * std::sin(v * 6.0));
      px[1] = static_cast<uint8_t>(60 + 150 * v + 25 * std::cos(u * 5.0));
      px[2] = static_cast<uint8_t>(120 + 100 * std::sin((u + v) * 3.0));
      px[3] = 255;
    }
  }
  return p;
}

}  // namespace morv::testing
