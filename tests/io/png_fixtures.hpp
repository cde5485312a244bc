// Builds PNG inputs of every stored form (palette, grey, 16-bit, transparency
// keys, interlacing) with libpng's own writer, so that the decoder is tested
// against files it did not write.
#pragma once

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <vector>

namespace morv::testing {

struct PngLayout {
  uint32_t width = 0;
  uint32_t height = 0;
  int color_type = PNG_COLOR_TYPE_RGBA;
  int bit_depth = 8;
  bool interlaced = false;
  std::vector<png_color> palette;
  std::vector<uint8_t> trns_alpha;  // palette alpha entries
  bool grey_key = false;            // tRNS of a grey picture
  uint16_t grey_key_value = 0;
  bool rgb_key = false;  // tRNS of an RGB picture
  png_color_16 rgb_key_value{};
  // libpng's row filters (PNG_FILTER_*); its own choice when 0.
  int filters = 0;
  // Packed rows in the stored form (row bytes as libpng expects them, 16-bit
  // samples big-endian). One row given for a taller picture is repeated.
  std::vector<std::vector<uint8_t>> rows;
};

struct FixtureOutput {
  std::vector<uint8_t> bytes;
};

inline void fixture_write(png_structp png, png_bytep data, size_t n) {
  auto* out = static_cast<FixtureOutput*>(png_get_io_ptr(png));
  out->bytes.insert(out->bytes.end(), data, data + n);
}

inline void fixture_flush(png_structp) {}

// Empty on failure.
inline std::vector<uint8_t> write_png(const PngLayout& layout) {
  FixtureOutput out;
  std::vector<png_bytep> row_pointers;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, fixture_write, fixture_flush);
  png_set_IHDR(png, info, layout.width, layout.height, layout.bit_depth, layout.color_type,
               layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!layout.palette.empty()) {
    png_set_PLTE(png, info, layout.palette.data(), static_cast<int>(layout.palette.size()));
  }
  if (!layout.trns_alpha.empty()) {
    png_set_tRNS(png, info, layout.trns_alpha.data(), static_cast<int>(layout.trns_alpha.size()),
                 nullptr);
  }
  if (layout.grey_key) {
    png_color_16 key{};
    key.gray = layout.grey_key_value;
    png_set_tRNS(png, info, nullptr, 0, &key);
  }
  if (layout.rgb_key) {
    png_color_16 key = layout.rgb_key_value;
    png_set_tRNS(png, info, nullptr, 0, &key);
  }
  if (layout.filters != 0) png_set_filter(png, PNG_FILTER_TYPE_BASE, layout.filters);
  png_write_info(png, info);
  for (uint32_t y = 0; y < layout.height; ++y) {
    const auto& row = layout.rows.size() == 1 ? layout.rows[0] : layout.rows.at(y);
    row_pointers.push_back(const_cast<png_bytep>(row.data()));
  }
  png_set_interlace_handling(png);
  png_write_image(png, row_pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out.bytes;
}

}  // namespace morv::testing
