// Index: shared geometry · warps · chromatic aberration · halftone ·
// pixelate · radial blur.
#include <algorithm>
#include <cmath>

#include "base/num.hpp"
#include "editing/color_math.hpp"
#include "editing/pixel_buffer.hpp"
#include "editing/row_bands.hpp"
#include "editing/spatial_adjustments.hpp"

namespace morv {
namespace {

// --- Shared geometry ---

bool fits(const std::vector<uint8_t>& px, uint32_t w, uint32_t h) { return holds_picture(px, w, h); }
void replace_with(std::vector<uint8_t>& px, std::vector<uint8_t>& out) { replace_picture(px, out); }

float radians(float degrees) { return degrees * kPiF / 180.0f; }

// The buffer (w × h) inside its picture (pw × ph, buffer corner at x0, y0).
struct Place {
  // Picture coordinates of the buffer's first pixel. They are signed 64-bit values, so subtracting
  // them from a picture position can go below zero without wrapping.
  int64_t x0, y0;
  uint32_t w, h, pw, ph;
  // A window width or height of 0 means that the buffer spans the whole picture in that direction:
  // a buffer 256 wide with window width 0 gets pw = 256.
  Place(PictureWindow win, uint32_t bw, uint32_t bh)
      : x0(win.x0), y0(win.y0), w(bw), h(bh), pw(win.width ? win.width : bw),
        ph(win.height ? win.height : bh) {}
  // The buffer index of picture pixel (x, y); false outside the buffer, where
  // only pixels that the caller throws away read.
  bool local(int64_t x, int64_t y, size_t& index) const {
    x -= x0;
    y -= y0;
    // The sign is tested before the casts below, which would turn −1 into a huge index.
    if (x < 0 || y < 0 || x >= int64_t{w} || y >= int64_t{h}) return false;
    // Counts pixels, not bytes, so callers multiply by 4. With w = 50 and a corner at (100, 0),
    // picture pixel (120, 2) gives 2 · 50 + 20 = 120.
    index = static_cast<size_t>(y) * w + static_cast<size_t>(x);
    return true;
  }
  // The picture's coordinate of the centre of buffer column x or row y.
  float centre_x(size_t x) const { return static_cast<float>(int64_t(x) + x0) + 0.5f; }
  // The sum is made in integers before the conversion, so a picture row gives the same float
  // whichever buffer holds it.
  float centre_y(size_t y) const { return static_cast<float>(int64_t(y) + y0) + 0.5f; }
};

// Centre and reach of the picture: half the diagonal, at least 1.
struct Frame {
  // The order matters: members are initialised as declared, and reach is computed from cx and cy.
  // An 800 × 600 picture gives 400, 300 and 500.
  float cx, cy, reach;
  Frame(uint32_t w, uint32_t h)
      : cx(static_cast<float>(w) * 0.5f), cy(static_cast<float>(h) * 0.5f),
        reach(std::max(std::sqrt(cx * cx + cy * cy), 1.0f)) {}
  // Takes the picture's size rather than the buffer's, so that buffers cut from one picture share
  // a centre and a scale.
  explicit Frame(const Place& p) : Frame(p.pw, p.ph) {}
};

// Index of the source pixel holding position (sx, sy), or false when the
// position lies outside the picture (NaN included). Comparing the float with
// the whole width is the same as comparing its truncation.
bool nearest(float sx, float sy, const Place& p, size_t& index) {
  // Written as a negated test because comparisons with NaN are false. It also stops −0.5, which
  // truncation would bring into column 0.
  if (!(sx >= 0.0f && sy >= 0.0f)) return false;
  // A double holds each 32-bit size exactly, which a float does not above 2^24. Infinity is turned
  // away here too, before the integer casts, where it would be undefined.
  if (!(double{sx} < static_cast<double>(p.pw) && double{sy} < static_cast<double>(p.ph))) {
    return false;
  }
  return p.local(static_cast<int64_t>(sx), static_cast<int64_t>(sy), index);
}

// Builds the output pixel by pixel from the source position that `where`
// gives for each pixel centre; pixels without a usable position stay
// transparent black.
template <class Where>
void warp(std::vector<uint8_t>& px, const Place& p, Where where) {
  const uint32_t w = p.w, h = p.h;
  // A second buffer is needed because a source pixel may lie anywhere; writing into px would let
  // later pixels read ones already moved.
  std::vector<uint8_t> out(size_t{w} * h * 4, 0);
  RowBands(h).run({}, [&](size_t y0, size_t y1) {
    for (size_t y = y0; y < y1; ++y) {
      const float py = p.centre_y(y);
      uint8_t* o = out.data() + y * w * 4;
      for (uint32_t x = 0; x < w; ++x, o += 4) {
        float sx = 0, sy = 0;
        // The loop header advances o, so a skipped pixel still keeps its four bytes in the output.
        if (!where(p.centre_x(x), py, sx, sy)) continue;
        size_t i;
        if (nearest(sx, sy, p, i)) std::copy_n(px.data() + i * 4, 4, o);
      }
    }
  });
  replace_with(px, out);
}

// A column shift: output (x, y) reads source (x, trunc(y − offset(x))).
template <class Offset>
void shift_columns(std::vector<uint8_t>& px, const Place& p, Offset offset) {
  const uint32_t w = p.w, h = p.h;
  std::vector<uint8_t> out(size_t{w} * h * 4, 0);
  // The shift depends on the column alone, so it is worked out once per column and then only read
  // by the row loops.
  std::vector<float> offsets(w);
  for (uint32_t x = 0; x < w; ++x) offsets[x] = offset(static_cast<float>(int64_t{x} + p.x0));
  RowBands(h).run({}, [&](size_t y0, size_t y1) {
    for (size_t y = y0; y < y1; ++y) {
      for (size_t x = 0; x < w; ++x) {
        // Uses whole row numbers, not centres, so a zero offset copies a row onto itself. For row
        // 10, an offset of 2.5 gives 7.5 and reads row 7; a positive offset thus moves the content
        // down.
        const float sy = static_cast<float>(int64_t(y) + p.y0) - offsets[x];
        if (!(sy >= 0.0f && double{sy} < static_cast<double>(p.ph))) continue;
        size_t from;
        if (!p.local(int64_t(x) + p.x0, static_cast<int64_t>(sy), from)) continue;
        std::copy_n(px.data() + from * 4, 4, out.data() + (y * w + x) * 4);
      }
    }
  });
  replace_with(px, out);
}

}  // namespace

// --- Warps ---

void apply_distortion(const Adjustment::Distortion& a, std::vector<uint8_t>& px, uint32_t w,
                      uint32_t h, PictureWindow window) {
  if (std::fabs(a.amount) < 1e-4f || !fits(px, w, h)) return;
  const Place p(window, w, h);
  const Frame f(p);
  warp(px, p, [&](float x, float y, float& sx, float& sy) {
    const float nx = (x - f.cx) / f.reach, ny = (y - f.cy) / f.reach;
    // The factor grows with the squared distance from the centre. With amount 0.5 it is 1.125
    // halfway to the reach and 1.5 at the reach, so the corners read outside the picture and turn
    // transparent. A negative amount reads nearer the centre and enlarges instead.
    const float k = (nx * nx + ny * ny) * a.amount + 1.0f;
    sx = f.cx + nx * k * f.reach;
    sy = f.cy + ny * k * f.reach;
    return true;
  });
}

void apply_sphere(const Adjustment::Sphere& a, std::vector<uint8_t>& px, uint32_t w, uint32_t h,
                  PictureWindow window) {
  if (std::fabs(a.amount) < 1e-4f || !fits(px, w, h)) return;
  const Place p(window, w, h);
  const Frame f(p);
  warp(px, p, [&](float x, float y, float& sx, float& sy) {
    const float nx = (x - f.cx) / f.reach, ny = (y - f.cy) / f.reach;
    // Beyond the reach q stays 1, which makes k equal 1 and leaves the position where it is.
    const float q = std::min(nx * nx + ny * ny, 1.0f);
    // Runs from 1 − amount at the centre to 1 at the reach. With amount 0.5 the centre has k =
    // 0.5, so pixels there read from about twice as far out and the middle looks smaller.
    const float k = 1.0f - (1.0f - q) * a.amount;
    // From amount 1 upwards k can reach zero: with amount 2 it does so at q = 0.5. Those pixels
    // stay transparent instead of dividing by almost nothing.
    if (std::fabs(k) < 1e-6f) return false;
    sx = f.cx + nx / k * f.reach;
    sy = f.cy + ny / k * f.reach;
    return true;
  });
}

void apply_vortex(const Adjustment::Vortex& a, std::vector<uint8_t>& px, uint32_t w, uint32_t h,
                  PictureWindow window) {
  if (std::fabs(a.angle) < 1e-4f || !fits(px, w, h)) return;
  const Place p(window, w, h);
  const Frame f(p);
  const float theta = radians(a.angle);
  warp(px, p, [&](float x, float y, float& sx, float& sy) {
    const float dx = x - f.cx, dy = y - f.cy;
    // The cap makes the turn end at the reach; without it, pixels farther out would turn the
    // opposite way.
    const float r = std::min(std::sqrt(dx * dx + dy * dy) / f.reach, 1.0f);
    // The full angle applies at the centre and fades to none at the reach: 90 degrees becomes 45
    // halfway out.
    const float phi = (1.0f - r) * theta;
    const float c = std::cos(phi), s = std::sin(phi);
    // A plain rotation of the pixel offset, which keeps its distance from the centre, so no
    // scaling by reach is needed.
    sx = f.cx + dx * c - dy * s;
    sy = f.cy + dx * s + dy * c;
    return true;
  });
}

void apply_arc_warp(const Adjustment::ArcWarp& a, std::vector<uint8_t>& px, uint32_t w,
                    uint32_t h, PictureWindow window) {
  if (std::fabs(a.amount) < 1e-4f || !fits(px, w, h)) return;
  const Place p(window, w, h);
  const float fw = static_cast<float>(p.pw), fh = static_cast<float>(p.ph);
  // Half a sine period over the picture's width: no shift at the left edge, the largest in the
  // middle. For height 1000 and amount 0.5 the peak is 150 pixels.
  shift_columns(px, p, [&](float x) { return std::sin(kPiF * x / fw) * a.amount * fh * 0.3f; });
}

void apply_wave(const Adjustment::Wave& a, std::vector<uint8_t>& px, uint32_t w, uint32_t h,
                PictureWindow window) {
  // The wavelength is a divisor below, so zero and negative values leave the picture as it is.
  if (std::fabs(a.amplitude) < 1e-4f || a.wavelength <= 1e-4f || !fits(px, w, h)) return;
  // Both settings are in pixels, and x counts from the picture's edge, so the wave keeps its phase
  // across buffers. Amplitude 5 and wavelength 40 shift column 10 by 5.
  shift_columns(px, Place(window, w, h),
                [&](float x) { return std::sin(kTwoPiF * x / a.wavelength) * a.amplitude; });
}

// --- Chromatic aberration ---

void apply_chromatic_aberration(const Adjustment::ChromaticAberration& a,
                                std::vector<uint8_t>& px, uint32_t w, uint32_t h,
                                PictureWindow window) {
  if (std::fabs(a.amount) < 1e-4f || !fits(px, w, h)) return;
  const Place p(window, w, h);
  const Frame f(p);
  std::vector<uint8_t> out(size_t{w} * h * 4);
  const float scale = 0.04f * a.amount;
  RowBands(h).run({}, [&](size_t y0, size_t y1) {
    for (size_t y = y0; y < y1; ++y) {
      const float py = p.centre_y(y);
      for (uint32_t x = 0; x < w; ++x) {
        const float pxc = p.centre_x(x);
        // The offset grows with the distance from the centre. At amount 1, a pixel 100 to the
        // right of it takes red from 4 pixels farther out and blue from 4 pixels farther in.
        const float ox = scale * (pxc - f.cx), oy = scale * (py - f.cy);
        const size_t i = (y * w + x) * 4;
        size_t s;
        // Only red and blue move. Each falls to 0 when its source is unavailable, while green and
        // alpha come from the pixel itself.
        out[i] = nearest(pxc + ox, py + oy, p, s) ? px[s * 4] : 0;
        out[i + 1] = px[i + 1];
        out[i + 2] = nearest(pxc - ox, py - oy, p, s) ? px[s * 4 + 2] : 0;
        out[i + 3] = px[i + 3];
      }
    }
  });
  replace_with(px, out);
}

// --- Halftone ---

void apply_halftone(const Adjustment::Halftone& a, std::vector<uint8_t>& px, uint32_t w,
                    uint32_t h, PictureWindow window) {
  if (a.cell <= 1e-4f || !fits(px, w, h)) return;
  const Place p(window, w, h);
  const float theta = radians(a.angle);
  const float c = std::cos(theta), s = std::sin(theta), cell = a.cell;
  // Starts as opaque white, which remains where the cell's sample lies outside the buffer.
  std::vector<uint8_t> out(size_t{w} * h * 4, 255);
  RowBands(h).run({}, [&](size_t y0, size_t y1) {
    for (size_t y = y0; y < y1; ++y) {
      const float py = p.centre_y(y);
      for (uint32_t x = 0; x < w; ++x) {
        const float pxc = p.centre_x(x);
        // Turns the picture position into the coordinates of the rotated dot grid.
        const float u = c * pxc + s * py, v = -s * pxc + c * py;
        // floor rather than truncation keeps cells equally wide on both sides of zero: with cell
        // 10, u = 23 gives centre 25 and u = −3 gives −5.
        const float cu = (std::floor(u / cell) + 0.5f) * cell;
        const float cv = (std::floor(v / cell) + 0.5f) * cell;
        // Turns the cell centre back into picture coordinates, so all pixels of a cell sample the
        // same source pixel.
        const float sx = c * cu - s * cv, sy = s * cu + c * cv;
        // A cell cut by the picture's edge can have its centre outside, so the nearest edge pixel
        // stands in for it.
        const int64_t ix = std::clamp<int64_t>(sat_cast<int64_t>(sx), 0, int64_t{p.pw} - 1);
        const int64_t iy = std::clamp<int64_t>(sat_cast<int64_t>(sy), 0, int64_t{p.ph} - 1);
        size_t at;
        if (!p.local(ix, iy, at)) continue;
        const uint8_t* sample = px.data() + at * 4;
        const float l = luma(sample[0], sample[1], sample[2]);
        // Darker samples give larger dots. At luma 0 the radius is half the cell's diagonal, 7.07
        // for cell 10, which covers the cell to its corners.
        const float radius = (1.0f - l / 255.0f) * cell * 0.70710677f;
        const float du = u - cu, dv = v - cv;
        const float d = std::sqrt(du * du + dv * dv);
        const size_t i = (y * w + x) * 4;
        const uint8_t ink = d <= radius ? 0 : 255;
        out[i] = out[i + 1] = out[i + 2] = ink;
        out[i + 3] = px[i + 3];
      }
    }
  });
  replace_with(px, out);
}

// --- Pixelate ---

void apply_pixelate(const Adjustment::Pixelate& a, std::vector<uint8_t>& px, uint32_t w,
                    uint32_t h, PictureWindow window) {
  // The side is counted in 64 bits so that stepping past the edge never wraps.
  const uint64_t n = round_to<uint32_t>(a.block);
  // A side of 0 or 1 changes nothing, and 0 would divide by zero below. The unsigned remainders
  // need a window corner that is not negative.
  if (n < 2 || !fits(px, w, h) || window.x0 < 0 || window.y0 < 0) return;
  // The blocks lie on the picture's grid: the buffer's first block row and
  // column may start before it and are cut at its edge, as at the picture's.
  const uint64_t skip_x = uint64_t(window.x0) % n, skip_y = uint64_t(window.y0) % n;
  // In bands of whole rows of blocks, in the buffer's coordinates shifted by
  // the part of the first block outside it.
  RowBands((h + skip_y + n - 1) / n).run({}, [&](size_t first, size_t end) {
    for (uint64_t sby = first * n; sby < end * n; sby += n) {
      // The maximum comes before the subtraction so that the unsigned value cannot drop below
      // zero. With n = 8, x0 = 10 and w = 20, skip_x is 2 and the blocks cover columns 0–5, 6–13
      // and 14–19.
      const uint64_t by = std::max(sby, skip_y) - skip_y;
      const uint64_t rows = std::min<uint64_t>(sby + n - skip_y, h) - by;
      for (uint64_t sbx = 0; sbx < w + skip_x; sbx += n) {
        const uint64_t bx = std::max(sbx, skip_x) - skip_x;
        const uint64_t cols = std::min<uint64_t>(sbx + n - skip_x, w) - bx;
        uint64_t sum[4] = {0, 0, 0, 0};
        for (uint64_t y = by; y < by + rows; ++y) {
          const uint8_t* p = px.data() + (y * w + bx) * 4;
          for (uint64_t x = 0; x < cols * 4; x += 4) {
            for (int c = 0; c < 4; ++c) sum[c] += p[x + c];
          }
        }
        // Never zero, since both loops stop before a block that would begin past the buffer's
        // edge.
        const uint64_t count = rows * cols;
        uint8_t mean[4];
        for (int c = 0; c < 4; ++c) mean[c] = static_cast<uint8_t>(sum[c] / count);
        // Writing in place works because the block has been summed in full and blocks do not
        // overlap.
        for (uint64_t y = by; y < by + rows; ++y) {
          uint8_t* p = px.data() + (y * w + bx) * 4;
          for (uint64_t x = 0; x < cols * 4; x += 4) std::copy_n(mean, 4, p + x);
        }
      }
    }
  });
}

// --- Radial blur ---

void apply_radial_blur(const Adjustment::RadialBlur& a, std::vector<uint8_t>& px, uint32_t w,
                       uint32_t h, PictureWindow window) {
  if (a.amount <= 1e-4f || !fits(px, w, h)) return;
  const Place p(window, w, h);
  const Frame f(p);
  const float amount = std::min(a.amount, 1.0f);
  float steps[9];
  // Nine points from the pixel towards the centre. Amount 0.5 ends halfway at 0.5; the cap at 1
  // ends at the centre, so no sample crosses to the other side.
  for (int i = 0; i < 9; ++i) steps[i] = 1.0f - 0.125f * static_cast<float>(i) * amount;
  std::vector<uint8_t> out(size_t{w} * h * 4);
  RowBands(h).run({}, [&](size_t y0, size_t y1) {
    for (size_t y = y0; y < y1; ++y) {
      const float dy = p.centre_y(y) - f.cy;
      for (uint32_t x = 0; x < w; ++x) {
        const float dx = p.centre_x(x) - f.cx;
        uint32_t sum[4] = {0, 0, 0, 0}, count = 0;
        for (float step : steps) {
          // Truncation toward zero, so −1 < v < 0 lands in column or row 0.
          const int64_t col = sat_cast<int64_t>(f.cx + dx * step);
          const int64_t row = sat_cast<int64_t>(f.cy + dy * step);
          if (col < 0 || row < 0 || col >= int64_t{p.pw} || row >= int64_t{p.ph}) continue;
          size_t at;
          if (!p.local(col, row, at)) continue;
          const uint8_t* s = px.data() + at * 4;
          for (int c = 0; c < 4; ++c) sum[c] += s[c];
          // Counts only the samples taken, so those outside do not darken the mean.
          ++count;
        }
        uint8_t* o = out.data() + (y * w + x) * 4;
        for (int c = 0; c < 4; ++c) {
          o[c] =
              count == 0 ? 0 : round_byte(static_cast<float>(sum[c]) / static_cast<float>(count));
        }
      }
    }
  });
  replace_with(px, out);
}

}  // namespace morv
