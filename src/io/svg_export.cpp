#include "io/svg_export.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>

#include "io/base64.hpp"
#include "io/xml_text.hpp"
#include "num_format.hpp"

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
  return "data:image/" + std::string(type) + ";base64," + image.png;
}

bool image_written(const ImageItem& image) {
  return !image.png.empty() && finite(image.pos) && finite(image.size);
}

// A layer opacity that is not a number draws nothing on the canvas either.
bool layer_written(const Layer& layer) {
  return layer.visible && std::isfinite(layer.opacity) && layer.opacity > 0.0f;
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

void write_image(std::string& out, const ImageItem& image) {
  if (!image_written(image)) return;
  const auto url = image_data_url(image);
  if (!url) return;
  out += "<image x=\"" + fixed(image.pos.x, 2) + "\" y=\"" + fixed(image.pos.y, 2) +
         "\" width=\"" + fixed(image.size.x, 2) + "\" height=\"" + fixed(image.size.y, 2) +
         "\" xlink:href=\"" + xml_escape(*url) + "\"/>\n";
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

std::string build_svg_text(const Document& document, Rgb background) {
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
    for (const Stroke& stroke : layer.strokes) write_stroke(out, stroke);
    for (const ImageItem& image : layer.images) write_image(out, image);
    for (const TextItem& text : layer.texts) write_text(out, text);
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
