/*
 * Builds a PDF by collecting object bodies in a vector, then writing them out one after another
 * with a table of their byte positions. build_vector_pdf sets four places aside, adds the fonts
 * and runs the drawn layers' elements through one PageBuilder, which grows the content stream, the
 * image objects and the shared opacity states together. The places set aside are filled last,
 * because the page's resources and the content's length are known only after the last element. An
 * object's number is its index plus one, so nothing may be inserted or removed before an object
 * whose number has been written.
 */
#include "io/pdf_vector.hpp"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "io/pdf_picture.hpp"
#include "io/picture_encode.hpp"
#include "model/draw_order.hpp"
#include "model/layer_shown.hpp"
#include "base/num.hpp"
#include "base/num_format.hpp"
#include "base/text_util.hpp"

namespace morv {
namespace {

// Both numbers follow from build_vector_pdf: four places set aside, then the regular font at index
// 4 and the bold one at index 5.
constexpr uint32_t kRegularFontObject = 5;
constexpr uint32_t kBoldFontObject = 6;

std::string fixed(float value, int decimals) { return format_fixed(value, decimals); }

bool finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

std::string colour_components(const Rgba& c) {
  return fixed(static_cast<float>(c[0]) / 255.0f, 3) + " " +
         fixed(static_cast<float>(c[1]) / 255.0f, 3) + " " +
         fixed(static_cast<float>(c[2]) / 255.0f, 3);
}

// The Windows-1252 byte of a character, 0 for one outside the set. Its
// 0x80–0x9F row holds typographic characters instead of Latin-1's controls.
uint8_t win_ansi_byte(char32_t c) {
  // In these two ranges the character's code is already its byte. U+0080 to U+009F fall through to
  // the table, match nothing and give 0.
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<uint8_t>(c);
  static constexpr std::pair<char32_t, uint8_t> kRow8[] = {
      {0x20AC, 0x80}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84}, {0x2026, 0x85},
      {0x2020, 0x86}, {0x2021, 0x87}, {0x02C6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8A},
      {0x2039, 0x8B}, {0x0152, 0x8C}, {0x017D, 0x8E}, {0x2018, 0x91}, {0x2019, 0x92},
      {0x201C, 0x93}, {0x201D, 0x94}, {0x2022, 0x95}, {0x2013, 0x96}, {0x2014, 0x97},
      {0x02DC, 0x98}, {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B}, {0x0153, 0x9C},
      {0x017E, 0x9E}, {0x0178, 0x9F},
  };
  for (const auto& [code, byte] : kRow8) {
    if (code == c) return byte;
  }
  return 0;
}

// A literal string's content: the text in the fonts' encoding, "\" doubled
// first, then "(" and ")" escaped, every byte from 0x80 up as "\ddd" so the
// content stream stays plain ASCII.
std::string pdf_string(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (char32_t c : decode_utf8_lossy(utf8)) {
    uint8_t byte = win_ansi_byte(c);
    // U+0000 has the byte 0 as well, so only a 0 that came from another character becomes "?".
    if (byte == 0 && c != 0) byte = '?';
    if (byte == '\\' || byte == '(' || byte == ')') {
      out += '\\';
      out += static_cast<char>(byte);
    } else if (byte >= 0x80) {
      char octal[8];
      // "é" is byte 0xE9 and goes out as \351. Bytes from 0x80 up take exactly three octal digits,
      // so a digit that follows in the text cannot join the escape.
      std::snprintf(octal, sizeof octal, "\\%03o", static_cast<unsigned>(byte));
      out += octal;
    } else {
      out += static_cast<char>(byte);
    }
  }
  return out;
}

// The alpha bytes zlib-compressed, or none when every pixel is opaque (or
// zlib fails, which leaves the image out).
struct SoftMask {
  // True with `deflated` empty means the compression failed: the image has transparency that
  // cannot be written.
  bool needed = false;
  std::string deflated;
};

SoftMask soft_mask_of(const uint8_t* rgba, uint64_t pixels) {
  SoftMask mask;
  // Stops at the first pixel that is not opaque, so only a fully opaque picture is read to its end
  // here.
  for (uint64_t i = 0; i < pixels && !mask.needed; ++i) mask.needed = rgba[i * 4 + 3] != 255;
  if (!mask.needed) return mask;
  std::vector<uint8_t> alpha(pixels);
  for (uint64_t i = 0; i < pixels; ++i) alpha[i] = rgba[i * 4 + 3];
  // Room for the worst case: compress2 puts the length it really used back into `size`, and the
  // string is cut to it afterwards.
  uLongf size = compressBound(static_cast<uLong>(pixels));
  mask.deflated.resize(size);
  if (compress2(reinterpret_cast<Bytef*>(mask.deflated.data()), &size, alpha.data(),
                static_cast<uLong>(pixels), Z_BEST_SPEED) != Z_OK) {
    mask.deflated.clear();
    return mask;
  }
  mask.deflated.resize(size);
  return mask;
}

// Gathers one page while its elements are drawn. Content is only ever appended, so the order of
// the calls is the painting order, and each element sits between `q` and `Q` so that its colour,
// opacity and matrix do not reach the next one.
struct PageBuilder {
  // Flips the document's downward y: on a page 100 high, a point at y 30 is written at 70.
  float page_height;
  uint8_t quality;
  std::vector<std::string> objects;
  OpacityStateTable states;
  std::string content;
  std::string xobjects;  // "/Im0 7 0 R " …
  uint32_t image_count = 0;
  size_t images_left_out = 0;  // shown on the canvas, but no JPEG could carry them

  void stroke(const Stroke& s, float layer_opacity) {
    if (s.tool == StrokeTool::Eraser) return;
    // A fill does not use the width, so only an outline is refused for it.
    if (!s.fill && !std::isfinite(s.base_width)) return;
    std::string path;
    for (const StrokePoint& p : s.points) {
      const float y = page_height - p.pos.y;
      // A dropped point does not split the path: the points on either side of it are joined by a
      // straight line.
      if (!std::isfinite(p.pos.x) || !std::isfinite(y)) continue;
      // The right side is evaluated before the append, so the first point kept gives `m` and the
      // later ones `l`.
      path += fixed(p.pos.x, 2) + " " + fixed(y, 2) + (path.empty() ? " m\n" : " l\n");
    }
    // Leaving before the lookup keeps a stroke that draws nothing from adding an opacity state to
    // the file.
    if (path.empty()) return;
    // The colour's alpha and the layer's opacity multiply: 128 / 255 × 0.5 is about 0.251, which
    // is key 251.
    const std::string state =
        lookup_opacity_state(states, static_cast<float>(s.color[3]) / 255.0f * layer_opacity);
    content += "q /" + state + " gs\n";
    if (s.fill) {
      content += colour_components(s.color) + " rg\n";
    } else {
      content += colour_components(s.color) + " RG " + fixed(s.base_width, 2) + " w 1 J 1 j\n";
    }
    content += path;
    content += s.fill ? "h f\n" : "S\n";
    content += "Q\n";
  }

  void image(const ImageItem& item, float layer_opacity) {
    if (!item.has_pixels()) return;
    const uint32_t w = item.pixel_width();
    const uint32_t h = item.pixel_height();
    if (w == 0 || h == 0) return;
    const uint64_t pixels = uint64_t{w} * h;
    // Keeps `pixels * 4` below from wrapping to a small number that would pass the size test.
    if (pixels > std::numeric_limits<uint64_t>::max() / 4) return;
    const std::vector<uint8_t>& rgba = item.pixels->bytes;
    // soft_mask_of reads four bytes per pixel without checking bounds, so a shorter buffer must
    // stop here.
    if (rgba.size() < pixels * 4) return;
    const float bottom = page_height - item.pos.y - item.size.y;
    if (!finite(item.pos) || !finite(item.size) || !std::isfinite(bottom)) return;
    // The JPEG takes R, G and B as they are; the alpha goes to the mask.
    const auto jpeg = encode_image(w, h, rgba, ExportFormat::Jpg, quality);
    const SoftMask mask = jpeg ? soft_mask_of(rgba.data(), pixels) : SoftMask{};
    // Tested before anything is pushed, so an image left out uses no object number, name or
    // opacity state.
    if (!jpeg || (mask.needed && mask.deflated.empty())) {
      ++images_left_out;
      return;
    }

    // With the six fixed objects in place, the first image is object 7 and its mask, if any,
    // object 8.
    const uint32_t number = static_cast<uint32_t>(objects.size()) + 1;
    const std::string size_text = " /Width " + std::to_string(w) + " /Height " + std::to_string(h);
    std::string body = "<< /Type /XObject /Subtype /Image" + size_text +
                       " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode";
    // Names the mask before it exists, so the mask must be the very next object pushed after this
    // one.
    if (mask.needed) body += " /SMask " + std::to_string(number + 1) + " 0 R";
    body += " /Length " + std::to_string(jpeg->size()) + " >>\nstream\n";
    body.append(reinterpret_cast<const char*>(jpeg->data()), jpeg->size());
    body += "\nendstream";
    objects.push_back(std::move(body));
    if (mask.needed) {
      objects.push_back("<< /Type /XObject /Subtype /Image" + size_text +
                        " /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /FlateDecode"
                        " /Length " +
                        std::to_string(mask.deflated.size()) + " >>\nstream\n" + mask.deflated +
                        "\nendstream");
    }

    const std::string name = "Im" + std::to_string(image_count++);
    xobjects += "/" + name + " " + std::to_string(number) + " 0 R ";
    const std::string state = lookup_opacity_state(states, layer_opacity);
    // An image fills the unit square, and the matrix stretches it to the item's size from its
    // lower left corner. An item of 40 × 30 at (5, 10) on a page 100 high gives `40.00 0 0 30.00
    // 5.00 60.00 cm`.
    content += "q /" + state + " gs " + fixed(item.size.x, 2) + " 0 0 " + fixed(item.size.y, 2) +
               " " + fixed(item.pos.x, 2) + " " + fixed(bottom, 2) + " cm /" + name + " Do Q\n";
  }

  // PDF places text by its baseline, measured from the page's bottom: size 20 at y 10 on a page
  // 100 high gives 100 − (16 + 10) = 74.
  void text(const TextItem& t, float layer_opacity) {
    if (t.text.empty()) return;
    // The baseline at 0.8 of the size below the element's top, as on the canvas.
    const float baseline = page_height - (t.size * 0.8f + t.pos.y);
    if (!std::isfinite(t.pos.x) || !std::isfinite(t.size) || !std::isfinite(baseline)) return;
    const std::string state =
        lookup_opacity_state(states, static_cast<float>(t.color[3]) / 255.0f * layer_opacity);
    content += "q /" + state + " gs BT /" + (t.bold ? "F2 " : "F1 ") + fixed(t.size, 2) + " Tf " +
               colour_components(t.color) + " rg\n";
    content += "1 0 0 1 " + fixed(t.pos.x, 2) + " " + fixed(baseline, 2) + " Tm\n";
    content += "(" + pdf_string(t.text) + ") Tj\n";
    content += "ET Q\n";
  }

  // Call it only after the last element is drawn, since it lists the images and opacity states met
  // so far. The fonts are listed even when no text uses them.
  std::string resources() const {
    std::string out = "<< /Font << /F1 " + std::to_string(kRegularFontObject) + " 0 R /F2 " +
                      std::to_string(kBoldFontObject) + " 0 R >>";
    if (image_count > 0) out += " /XObject << " + xobjects + ">>";
    if (!states.empty()) {
      out += " /ExtGState << ";
      for (const auto& [key, name] : states) {
        // The key turns back into an opacity, 251 into 0.251. `/ca` acts on fills, text and images
        // and `/CA` on outlines, so setting both lets one state serve every kind of element.
        const std::string value = fixed(static_cast<float>(key) / 1000.0f, 3);
        out += "/" + name + " << /ca " + value + " /CA " + value + " >> ";
      }
      out += ">>";
    }
    return out + " >>";
  }
};

}  // namespace

std::string lookup_opacity_state(OpacityStateTable& table, float opacity) {
  // Not a number is replaced before the clamp, whose comparisons would let it through.
  const float held = std::clamp(std::isnan(opacity) ? 0.0f : opacity, 0.0f, 1.0f);
  // Rounding to thousandths makes close opacities share a state: 0.5 and 0.5004 both give key 500.
  const uint16_t key = sat_cast<uint16_t>(round_half_away(held * 1000.0f));
  for (const auto& [k, name] : table) {
    if (k == key) return name;
  }
  // The size before the insertion is the new entry's position, so names stay unique as long as
  // entries are only added.
  std::string name = "GS" + std::to_string(table.size());
  table.emplace_back(key, name);
  return name;
}

std::vector<uint8_t> write_pdf_document(const std::vector<std::string>& objects) {
  // One entry more than the objects, because numbers start at 1 and entry 0 stands for the free
  // object.
  std::vector<uint64_t> positions(objects.size() + 1, 0);
  size_t total = 64;
  // The 48 bytes allow for the object's header, its ending and its table entry; this only sizes
  // the reservation.
  for (const std::string& body : objects) total += body.size() + 48;
  const std::string_view header = "%PDF-1.4\n";
  std::vector<uint8_t> out(header.begin(), header.end());
  out.reserve(total);
  for (size_t i = 0; i < objects.size(); ++i) {
    write_pdf_object(out, positions, static_cast<uint32_t>(i + 1), objects[i]);
  }
  // Taken once the last object is written, because `startxref` must give the exact position of the
  // word `xref`.
  const uint64_t xref = out.size();
  std::string tail = "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t i = 1; i < positions.size(); ++i) {
    char entry[32];
    std::snprintf(entry, sizeof entry, "%010llu 00000 n \n",
                  static_cast<unsigned long long>(positions[i]));
    tail += entry;
  }
  tail += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
          " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF";
  out.insert(out.end(), tail.begin(), tail.end());
  return out;
}

std::vector<uint8_t> build_vector_pdf(const Document& document, Rgb background, uint8_t quality,
                                      size_t* images_left_out) {
  PageBuilder page{static_cast<float>(document.size.height),
                   std::clamp<uint8_t>(quality, 1, 100), {}, {}, {}, {}, 0, 0};
  // Reserves objects 1 to 4 before any push, which puts the fonts at 5 and 6.
  page.objects.resize(4);
  page.objects.push_back(
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  page.objects.push_back(
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>");

  const std::string width = std::to_string(document.size.width);
  const std::string height = std::to_string(document.size.height);
  // The background goes in first so that it lies under every element, and no opacity state is set
  // for it.
  page.content = format_shortest(static_cast<float>(background[0]) / 255.0f) + " " +
                 format_shortest(static_cast<float>(background[1]) / 255.0f) + " " +
                 format_shortest(static_cast<float>(background[2]) / 255.0f) + " rg\n";
  page.content += "0 0 " + width + " " + height + " re f\n";
  for (const Layer& layer : document.layers) {
    // As the canvas: an adjustment or fill layer's elements do not show.
    if (!layer_drawn(layer) || !layer_shows_own_content(layer)) continue;
    // Held to 1 before it is multiplied by an element's alpha: an opacity of 1.5 with alpha 0.4
    // would otherwise give 0.6 instead of 0.4.
    const float v = std::min(layer.opacity, 1.0f);
    // An entry's index counts within the list of its own kind, so it must be read together with
    // `kind`.
    for (const DrawOrderEntry& e : layer.draw_order()) {
      if (e.kind == ElementKind::Stroke) page.stroke(layer.strokes[e.index], v);
      if (e.kind == ElementKind::Image) page.image(layer.images[e.index], v);
      if (e.kind == ElementKind::Text) page.text(layer.texts[e.index], v);
    }
  }

  if (images_left_out) *images_left_out = page.images_left_out;
  // The length covers the content alone, not the line feed before `endstream`.
  page.objects[3] = "<< /Length " + std::to_string(page.content.size()) + " >>\nstream\n" +
                    page.content + "\nendstream";
  page.objects[2] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " +
                    format_shortest(static_cast<float>(document.size.width)) + " " +
                    format_shortest(static_cast<float>(document.size.height)) +
                    "] /Resources " + page.resources() + " /Contents 4 0 R >>";
  page.objects[1] = "<< /Type /Pages /Kids [3 0 R] /Count 1 >>";
  page.objects[0] = "<< /Type /Catalog /Pages 2 0 R >>";
  return write_pdf_document(page.objects);
}

}  // namespace morv
