#include "io/svg_export.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>

#include "io/base64.hpp"
#include "io/picture_encode.hpp"
#include "io/xml_text.hpp"
#include "model/draw_order.hpp"
#include "model/layer_shown.hpp"
#include "base/num_format.hpp"
#include "base/text_util.hpp"
#include "editing/resample.hpp"

namespace morv {
namespace {

std::string colour_text(uint8_t r, uint8_t g, uint8_t b) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "#";
  for (uint8_t c : {r, g, b}) {
    out += kHex[c >> 4];
    out += kHex[c & 15];
  }
  return out;
}

std::string fixed(float value, int decimals) { return format_fixed(value, decimals); }

bool finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// The data URL of an image's stored text, or none when that text is not
// strict base64 of a PNG or JPEG file. A text that does not decode is kept as
// stored in the document, and what it holds must never reach the file.
std::optional<std::string> image_data_url(const ImageItem& image) {
  static constexpr uint8_t kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  static constexpr uint8_t kJpeg[] = {0xFF, 0xD8, 0xFF};
  const auto bytes = base64_decode(image.png);
  if (!bytes) return std::nullopt;
  const auto starts_with = [&](std::span<const uint8_t> magic) {
    return bytes->size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes->begin());
  };
  const char* type = starts_with(kPng) ? "png" : starts_with(kJpeg) ? "jpeg" : nullptr;
  if (!type) return std::nullopt;
  std::string url = "data:image/" + std::string(type) + ";base64,";
  url += image.png.view();
  return url;
}

bool image_written(const ImageItem& image) {
  return !image.png.empty() && finite(image.pos) && finite(image.size);
}

// The elements the canvas does not show (an adjustment or fill layer's) are
// not written either, so that the file matches the canvas.
bool layer_written(const Layer& layer) {
  return layer_drawn(layer) && layer_shows_own_content(layer);
}

void write_stroke(std::string& out, const Stroke& stroke) {
  if (stroke.tool == StrokeTool::Eraser) return;
  std::string d;
  for (const StrokePoint& p : stroke.points) {
    if (!finite(p.pos)) continue;
    d += d.empty() ? "M" : "L";
    d += fixed(p.pos.x, 2) + " " + fixed(p.pos.y, 2) + " ";
  }
  if (d.empty()) return;
  const float alpha = static_cast<float>(stroke.color[3]) / 255.0f;
  const std::string colour = colour_text(stroke.color[0], stroke.color[1], stroke.color[2]);
  if (stroke.fill) {
    out += "<path d=\"" + d + "Z\" fill=\"" + colour + "\" fill-opacity=\"" + fixed(alpha, 3) +
           "\" stroke=\"none\"/>\n";
    return;
  }
  if (!std::isfinite(stroke.base_width)) return;
  out += "<path d=\"" + d + "\" fill=\"none\" stroke=\"" + colour + "\" stroke-opacity=\"" +
         fixed(alpha, 3) + "\" stroke-width=\"" + fixed(stroke.base_width, 2) +
         "\" stroke-linecap=\"round\" stroke-linejoin=\"round\"/>\n";
}

// libxml2 (and so every reader built on it) refuses an attribute value
// longer than 10 000 000 bytes unless told otherwise.
constexpr size_t kMaxAttributeBytes = 10'000'000;
constexpr std::string_view kPngData = "data:image/png;base64,";
constexpr std::string_view kJpegData = "data:image/jpeg;base64,";
constexpr uint8_t kJpegQuality = 92;

bool opaque(const std::vector<uint8_t>& rgba) {
  for (size_t i = 3; i < rgba.size(); i += 4) {
    if (rgba[i] != 255) return false;
  }
  return true;
}

// The data URI of a picture whose stored PNG is too long for one attribute:
// its PNG at the size drawn on the page when that is smaller, else (or when
// still too long) a JPEG when it is opaque; empty when nothing fits.
std::string smaller_picture(const ImageItem& image, SvgExportReport& report) {
  if (!image.has_pixels()) return {};
  uint32_t w = image.pixel_width(), h = image.pixel_height();
  if (image.pixels->bytes.size() != size_t{w} * h * 4) return {};
  const std::vector<uint8_t>* rgba = &image.pixels->bytes;
  std::vector<uint8_t> drawn;
  const double dw = std::ceil(std::fabs(static_cast<double>(image.size.x)));
  const double dh = std::ceil(std::fabs(static_cast<double>(image.size.y)));
  if (dw >= 1.0 && dh >= 1.0 && dw * dh < static_cast<double>(w) * h && dw <= w && dh <= h) {
    const auto nw = static_cast<uint32_t>(dw), nh = static_cast<uint32_t>(dh);
    drawn = resample_rgba(*rgba, w, h, nw, nh, triangle_kernel());
    if (!drawn.empty()) {
      w = nw;
      h = nh;
      rgba = &drawn;
      if (auto png = encode_image(w, h, *rgba, ExportFormat::Png, 0)) {
        std::string uri = std::string(kPngData) + base64_encode(*png);
        if (uri.size() <= kMaxAttributeBytes) {
          ++report.resized;
          return uri;
        }
      }
    }
  }
  if (!opaque(*rgba)) return {};
  auto jpeg = encode_image(w, h, *rgba, ExportFormat::Jpg, kJpegQuality);
  if (!jpeg) return {};
  std::string uri = std::string(kJpegData) + base64_encode(*jpeg);
  if (uri.size() > kMaxAttributeBytes) return {};
  ++report.as_jpeg;
  return uri;
}

void write_image(std::string& out, const ImageItem& image, SvgExportReport& report) {
  if (!image_written(image)) return;
  // Counted apart (svg_images_left_out): what such a text holds never reaches the file.
  const auto url = image_data_url(image);
  if (!url) return;
  std::string smaller;
  if (url->size() > kMaxAttributeBytes) {
    smaller = smaller_picture(image, report);
    if (smaller.empty()) {
      ++report.left_out;
      return;
    }
  }
  // Stretched to its box, as on the canvas, whatever the picture's own shape.
  out += "<image x=\"" + fixed(image.pos.x, 2) + "\" y=\"" + fixed(image.pos.y, 2) +
         "\" width=\"" + fixed(image.size.x, 2) + "\" height=\"" + fixed(image.size.y, 2) +
         "\" preserveAspectRatio=\"none\" xlink:href=\"" + xml_escape(smaller.empty() ? *url : smaller) +
         "\"/>\n";
}

void write_text(std::string& out, const TextItem& text) {
  // The baseline sits at 0.8 of the size below the top, as on the canvas.
  const float baseline = text.pos.y + 0.8f * text.size;
  if (!std::isfinite(text.pos.x) || !std::isfinite(baseline) || !std::isfinite(text.size)) return;
  const std::string content = xml_escape(text.text);
  if (content.empty()) return;
  const float alpha = static_cast<float>(text.color[3]) / 255.0f;
  out += "<text x=\"" + fixed(text.pos.x, 2) + "\" y=\"" + fixed(baseline, 2) +
         "\" font-family=\"sans-serif\" font-size=\"" + fixed(text.size, 2) + "\" fill=\"" +
         colour_text(text.color[0], text.color[1], text.color[2]) + "\" fill-opacity=\"" +
         fixed(alpha, 3) + "\">" + content + "</text>\n";
}

}  // namespace

std::string build_svg_text(const Document& document, Rgb background, SvgExportReport* report) {
  SvgExportReport unused;
  SvgExportReport& pictures = report ? *report : unused;
  const std::string w = std::to_string(document.size.width);
  const std::string h = std::to_string(document.size.height);
  std::string out;
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
         "width=\"" + w + "\" height=\"" + h + "\" viewBox=\"0 0 " + w + " " + h + "\">\n";
  out += "<rect width=\"" + w + "\" height=\"" + h + "\" fill=\"" +
         colour_text(background[0], background[1], background[2]) + "\"/>\n";
  for (const Layer& layer : document.layers) {
    if (!layer_written(layer)) continue;
    out += "<g opacity=\"" + fixed(std::min(layer.opacity, 1.0f), 3) + "\">\n";
    for (const DrawOrderEntry& e : layer.draw_order()) {
      if (e.kind == ElementKind::Stroke) write_stroke(out, layer.strokes[e.index]);
      if (e.kind == ElementKind::Image) write_image(out, layer.images[e.index], pictures);
      if (e.kind == ElementKind::Text) write_text(out, layer.texts[e.index]);
    }
    out += "</g>\n";
  }
  out += "</svg>\n";
  return out;
}

size_t svg_images_left_out(const Document& document) {
  size_t count = 0;
  for (const Layer& layer : document.layers) {
    if (!layer_written(layer)) continue;
    for (const ImageItem& image : layer.images) {
      count += image_written(image) && !image_data_url(image);
    }
  }
  return count;
}

}  // namespace morv
