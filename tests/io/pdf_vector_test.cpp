// The vector PDF byte for byte: the object layout, the graphics states, the
// coordinates turned upwards, the text encoding and the soft masks.
#include "io/pdf_vector.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "model/image.hpp"

namespace morv {
namespace {

// Builds small documents in memory with page, stroke, text and image, turns them into a PDF with
// build_vector_pdf and compares the bytes, read as a string, with exact PDF syntax. content_of
// cuts out the drawing operators and object_body the dictionary of a numbered object, so the
// expectations depend on the numbering: page 3, content 4, fonts 5 and 6, images from 7 on. The
// opacity table is also tested on its own, through lookup_opacity_state. A change in number
// formatting, spacing or object order breaks these tests even if the page looks the same.
std::string as_text(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

Document page(uint32_t w, uint32_t h) {
  Document d;
  d.size = {w, h};
  d.layers.emplace_back("Calque", 1);
  return d;
}

// The second value of every point and base_width are both 4, which is why the expected strokes
// read "4.00 w".
Stroke stroke(std::vector<Vec2> points, Rgba colour = {0, 0, 0, 255}, bool fill = false) {
  Stroke s;
  for (Vec2 p : points) s.points.push_back({p, 4.0f});
  s.color = colour;
  s.base_width = 4.0f;
  s.fill = fill;
  return s;
}

TextItem text(std::string content, Vec2 pos = {5, 10}, float size = 20.0f) {
  TextItem t;
  t.text = std::move(content);
  t.pos = pos;
  t.size = size;
  return t;
}

// All colour bytes are 200 and every pixel gets the same alpha. The default of 255 gives an opaque
// picture, which is written without a soft mask.
ImageItem image(Vec2 pos, Vec2 size, uint32_t pw, uint32_t ph, uint8_t alpha = 255) {
  ImageItem item;
  item.pos = pos;
  item.size = size;
  std::vector<uint8_t> px(size_t{pw} * ph * 4, 200);
  for (size_t i = 3; i < px.size(); i += 4) px[i] = alpha;
  item.pixels = make_pixels(pw, ph, std::move(px));
  return item;
}

// The content stream's text (object 4).
std::string content_of(const std::string& pdf) {
  const size_t at = pdf.find("4 0 obj\n");
  const size_t start = pdf.find("stream\n", at) + 7;
  return pdf.substr(start, pdf.find("\nendstream", start) - start);
}

// The line feed before the number keeps a search for object 7 from matching inside "17 0 obj". An
// absent object gives an empty string, which the tests use to show that nothing was written under
// that number.
std::string object_body(const std::string& pdf, int number) {
  const std::string head = "\n" + std::to_string(number) + " 0 obj\n";
  const size_t at = pdf.find(head);
  if (at == std::string::npos) return {};
  const size_t start = at + head.size();
  return pdf.substr(start, pdf.find("\nendobj\n", start) - start);
}

// Keys are thousandths of the opacity, held to 0..1: 128/255 is 0.50196, so 501.96 rounds to 502.
// A new key takes the next free name, a known one returns its first name, and NaN shares key 0
// with negative values.
TEST(OpacityState, KeysRoundHalfAwayAndFirstMatchWins) {
  OpacityStateTable table;
  EXPECT_EQ(lookup_opacity_state(table, 1.0f), "GS0");
  EXPECT_EQ(lookup_opacity_state(table, 128.0f / 255.0f), "GS1");
  EXPECT_EQ(lookup_opacity_state(table, 7.0f), "GS0");  // held to 1
  EXPECT_EQ(lookup_opacity_state(table, -1.0f), "GS2");
  EXPECT_EQ(lookup_opacity_state(table, std::nanf("")), "GS2");
  EXPECT_EQ(lookup_opacity_state(table, 0.0005f), "GS3");  // 0.5 goes up to 1
  const OpacityStateTable want{{1000, "GS0"}, {502, "GS1"}, {0, "GS2"}, {1, "GS3"}};
  EXPECT_EQ(table, want);
}

TEST(VectorPdf, EmptyPageIsSixObjectsWithAWellFormedTable) {
  Document d = page(1280, 800);
  // The hidden layer holds a stroke, so the empty content below proves that visibility is
  // respected, not merely that there was nothing to draw.
  d.layers[0].visible = false;
  d.layers[0].strokes.push_back(stroke({{1, 1}}));
  const std::string pdf = as_text(build_vector_pdf(d, {255, 255, 255}, 90));
  EXPECT_EQ(content_of(pdf), "1 1 1 rg\n0 0 1280 800 re f\n");
  // With no strokes, texts or images the resources list the two fonts only: no /ExtGState and no
  // /XObject dictionary.
  EXPECT_EQ(object_body(pdf, 3),
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 1280 800] /Resources << /Font << /F1 5 "
            "0 R /F2 6 0 R >> >> /Contents 4 0 R >>");
  EXPECT_EQ(object_body(pdf, 7), "");
  ASSERT_TRUE(pdf.starts_with("%PDF-1.4\n"));
  ASSERT_TRUE(pdf.ends_with("%%EOF"));

  // Every entry is 20 bytes and points at its own object.
  const size_t xref = pdf.rfind("xref\n0 7\n0000000000 65535 f \n");
  // Must stop here on failure, since the entry offsets below are computed from xref.
  ASSERT_NE(xref, std::string::npos);
  const std::string start_line = "startxref\n" + std::to_string(xref) + "\n%%EOF";
  EXPECT_TRUE(pdf.ends_with(start_line));
  EXPECT_NE(pdf.find("trailer\n<< /Size 7 /Root 1 0 R >>\n"), std::string::npos);
  // Skips the two header lines and the 20-byte free entry of object 0, so entry starts at the line
  // for object 1.
  size_t entry = xref + std::string("xref\n0 7\n").size() + 20;
  for (int i = 1; i <= 6; ++i, entry += 20) {
    SCOPED_TRACE(i);
    const std::string line = pdf.substr(entry, 20);
    // Checked before the conversion, because std::stoul throws on text that has no leading number.
    ASSERT_TRUE(line.ends_with(" 00000 n \n")) << line;
    const size_t offset = std::stoul(line.substr(0, 10));
    // " 0 obj" is 6 characters, so for object 1 the 7 characters "1 0 obj" are compared at the
    // recorded offset.
    EXPECT_EQ(pdf.compare(offset, std::to_string(i).size() + 6, std::to_string(i) + " 0 obj"), 0);
  }
  // The loop leaves entry just after the sixth line, so the trailer has to follow the table with
  // nothing in between.
  EXPECT_EQ(pdf.substr(entry, 8), "trailer\n");
}

// 250/255 is written as 0.98039216 and 252/255 as 0.9882353: the fewest digits that still read
// back as the same float. Stroke colours use three fixed decimals instead.
TEST(VectorPdf, PageColourIsShortestFloats) {
  const std::string pdf = as_text(build_vector_pdf(page(10, 10), {250, 250, 252}, 90));
  EXPECT_TRUE(content_of(pdf).starts_with("0.98039216 0.98039216 0.9882353 rg\n"));
}

TEST(VectorPdf, StrokesShareStatesAndTurnUpwards) {
  // PDF measures y from the bottom, so on this page of height 100 the point (10, 20) becomes
  // "10.00 80.00".
  Document d = page(200, 100);
  d.layers[0].strokes = {stroke({{10, 20}, {30, 40}}, {255, 0, 0, 255}),
                         stroke({{1, 2}}, {0, 0, 255, 255}),
                         stroke({{5, 5}, {6, 6}, {5, 6}}, {0, 128, 0, 128}, true)};
  d.layers[0].strokes.push_back(stroke({{50, 50}}));
  // The eraser stroke is opaque and has a valid point, yet the expected content ends with the
  // third stroke: erasers draw nothing.
  d.layers[0].strokes.back().tool = StrokeTool::Eraser;
  const std::string pdf = as_text(build_vector_pdf(d, {255, 255, 255}, 90));
  // The two opaque strokes share GS0, while alpha 128 opens GS1. The filled stroke sets its colour
  // with rg instead of RG, and closes and fills its outline with "h f" without any line width.
  EXPECT_EQ(content_of(pdf),
            "1 1 1 rg\n0 0 200 100 re f\n"
            "q /GS0 gs\n1.000 0.000 0.000 RG 4.00 w 1 J 1 j\n10.00 80.00 m\n30.00 60.00 l\nS\nQ\n"
            "q /GS0 gs\n0.000 0.000 1.000 RG 4.00 w 1 J 1 j\n1.00 98.00 m\nS\nQ\n"
            "q /GS1 gs\n0.000 0.502 0.000 rg\n5.00 95.00 m\n6.00 94.00 l\n5.00 94.00 l\nh f\nQ\n");
  EXPECT_NE(object_body(pdf, 3).find(" /ExtGState << /GS0 << /ca 1.000 /CA 1.000 >> /GS1 << /ca "
                                     "0.502 /CA 0.502 >> >> >>"),
            std::string::npos);
}

TEST(VectorPdf, TextsAndImagesArePlacedFromTheTop) {
  Document d = page(100, 100);
  d.layers[0].opacity = 0.5f;
  d.layers[0].texts = {text("f(x)"), text("a\\b"), text("Gras")};
  d.layers[0].texts[2].bold = true;
  d.layers[0].texts[2].font_family = "Serif";
  // The default ImageItem in the middle is skipped and uses up no name, so the third image is Im1.
  d.layers[0].images = {image({10, 20}, {30, 40}, 2, 2), ImageItem{}, image({0, 0}, {1, 1}, 1, 1)};
  const std::string content = content_of(as_text(build_vector_pdf(d, {255, 255, 255}, 90)));
  // An image is anchored at its lower left corner: 100 - 20 - 40 gives 40.00 for the first and 100
  // - 0 - 1 gives 99.00 for the second.
  EXPECT_NE(content.find("q /GS0 gs 30.00 0 0 40.00 10.00 40.00 cm /Im0 Do Q\n"
                         "q /GS0 gs 1.00 0 0 1.00 0.00 99.00 cm /Im1 Do Q\n"),
            std::string::npos)
      << content;
  // The baseline lies 16 units under pos.y, 0.8 of the size 20, so 100 - 10 - 16 gives 74.00.
  // Parentheses are escaped because they delimit a PDF string.
  EXPECT_NE(content.find("q /GS0 gs BT /F1 20.00 Tf 0.000 0.000 0.000 rg\n"
                         "1 0 0 1 5.00 74.00 Tm\n(f\\(x\\)) Tj\nET Q\n"),
            std::string::npos);
  EXPECT_NE(content.find("(a\\\\b) Tj\n"), std::string::npos);
  EXPECT_NE(content.find("BT /F2 20.00 Tf"), std::string::npos);
  const std::string pdf = as_text(build_vector_pdf(d, {255, 255, 255}, 90));
  EXPECT_NE(object_body(pdf, 3).find(" /XObject << /Im0 7 0 R /Im1 8 0 R >>"), std::string::npos);
  // /Length comes straight after the filter: an opaque image has no /SMask entry.
  EXPECT_TRUE(object_body(pdf, 7).starts_with(
      "<< /Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB "
      "/BitsPerComponent 8 /Filter /DCTDecode /Length "));
}

// Characters outside ASCII become one byte, written as a backslash and three octal digits: é is
// 0xE9, hence \351, and € is 0x80, hence \200. A character the encoding lacks and an invalid UTF-8
// byte each become one question mark.
TEST(VectorPdf, TextsAreWrittenInTheFontsEncoding) {
  struct Case {
    const char* text;
    const char* want;
  };
  const Case cases[] = {
      {"é à ç €", "(\\351 \\340 \\347 \\200) Tj"},
      {"l’œuvre – …", "(l\\222\\234uvre \\226 \\205) Tj"},
      {"漢 \xff!", "(? ?!) Tj"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Document d = page(100, 100);
    d.layers[0].texts = {text(c.text)};
    EXPECT_NE(content_of(as_text(build_vector_pdf(d, {0, 0, 0}, 90))).find(c.want),
              std::string::npos);
  }
}

// JPEG carries no alpha, so transparency goes into a separate grey image. That mask takes the
// number right after its picture, 8 after 7, which moves the second picture to object 9 although
// its name is still Im1.
TEST(VectorPdf, TranslucentImagesGetASoftMaskOpaqueOnesDoNot) {
  Document d = page(100, 100);
  d.layers[0].images = {image({0, 0}, {4, 4}, 4, 4, 0), image({0, 0}, {4, 4}, 4, 4, 255)};
  const std::string pdf = as_text(build_vector_pdf(d, {0, 0, 0}, 90));
  EXPECT_NE(object_body(pdf, 7).find("/DCTDecode /SMask 8 0 R /Length "), std::string::npos);
  EXPECT_TRUE(object_body(pdf, 8).starts_with(
      "<< /Type /XObject /Subtype /Image /Width 4 /Height 4 /ColorSpace /DeviceGray "
      "/BitsPerComponent 8 /Filter /FlateDecode /Length "));
  EXPECT_EQ(object_body(pdf, 9).find("/SMask"), std::string::npos);
  EXPECT_NE(object_body(pdf, 3).find("/XObject << /Im0 7 0 R /Im1 9 0 R >>"), std::string::npos);
}

TEST(VectorPdf, ValuesAReaderCannotTakeAreLeftOut) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::nanf("");
  Document d = page(100, 100);
  Layer& l = d.layers[0];
  // Only the NaN point of the first stroke is dropped, so its path starts at (2, 3), written "2.00
  // 97.00 m". The second stroke has no finite point left and disappears.
  l.strokes = {stroke({{nan, 1}, {2, 3}}), stroke({{inf, 1}})};
  l.strokes.push_back(stroke({{1, 1}}));
  l.strokes.back().base_width = nan;
  l.texts = {text("x", {inf, 0}), text("y", {0, 0}, nan)};
  l.images = {image({nan, 0}, {1, 1}, 1, 1), image({0, 0}, {1, inf}, 1, 1)};
  // This layer is not marked invisible: its NaN opacity alone keeps the valid stroke at (7, 7) off
  // the page.
  Layer hidden("NaN", 2);
  hidden.opacity = nan;
  hidden.strokes.push_back(stroke({{7, 7}}));
  // May reallocate the layers and leave the reference l dangling, so l must not be used from here
  // on.
  d.layers.push_back(hidden);
  const std::string pdf = as_text(build_vector_pdf(d, {0, 0, 0}, 90));
  EXPECT_EQ(content_of(pdf),
            "0 0 0 rg\n0 0 100 100 re f\nq /GS0 gs\n0.000 0.000 0.000 RG 4.00 w 1 J 1 j\n"
            "2.00 97.00 m\nS\nQ\n");
  EXPECT_EQ(pdf.find("nan"), std::string::npos);
  EXPECT_EQ(pdf.find("inf"), std::string::npos);
}

}  // namespace
}  // namespace morv
