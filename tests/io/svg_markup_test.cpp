// Text reaching the SVG export is escaped and stripped of what XML forbids by
// one function, and an image whose stored text is no picture never reaches
// the file: hostile documents export as SVG an XML reader that is not ours
// (xmllint) takes, with no markup of theirs in it.
#include <gtest/gtest.h>

#include "io/base64.hpp"
#include "io/svg_export.hpp"
#include "io/xml_text.hpp"
#include "support/image_tools.hpp"

namespace morv {
namespace {

// Forbidden characters and malformed bytes are dropped with nothing put in their place. In
// "invalid bytes" the lead byte C3 has no continuation byte, so it goes alone and the "(" after it
// stays.
TEST(XmlEscape, EscapesMarkupAndLeavesOutWhatXmlForbids) {
  struct Case {
    const char* name;
    // A std::string, since the C0 row holds a NUL that would end a C string: its explicit length 9
    // counts a, seven controls and b. Literals are split before letters such as b, which a \x
    // escape would otherwise take in as a hex digit.
    std::string text;
    std::string escaped;
  };
  const Case cases[] = {
      {"markup", "<a href='x'>\"&\"</a>", "&lt;a href=&apos;x&apos;&gt;&quot;&amp;&quot;&lt;/a&gt;"},
      {"entity stays text", "&amp;", "&amp;amp;"},
      {"kept white space", "a\tb\nc\rd", "a\tb\nc\rd"},
      {"C0 controls", std::string("a\x00\x01\x08\x0b\x0c\x1b\x1f" "b", 9), "ab"},
      {"U+FFFE and U+FFFF", "x\xEF\xBF\xBEy\xEF\xBF\xBFz", "xyz"},
      {"U+FFFD itself stays", "\xEF\xBF\xBD", "\xEF\xBF\xBD"},
      {"encoded surrogates", "a\xED\xA0\x80" "b\xED\xBF\xBF" "c", "abc"},
      {"invalid bytes", "a\xC3(b\xFF\xFE" "c\xE2\x82", "a(bc"},
      {"beyond U+FFFF", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"C1 control allowed", "\xC2\x85", "\xC2\x85"},
      {"French", "« été » — ça", "« été » — ça"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(xml_escape(c.text), c.escaped);
  }
}

std::string b64(const std::vector<uint8_t>& bytes) { return base64_encode(bytes); }

TEST(SvgExport, HostileTextsAndImageTextsExportAsWellFormedSvgWithoutTheirMarkup) {
  Document d;
  d.size = {32, 32};
  d.layers.emplace_back("<g onload=\"alert(1)\">", 1);
  // This reference may dangle once d.layers grows, so its last use comes before the hidden layer
  // is pushed.
  Layer& layer = d.layers[0];
  const std::string hostile_texts[] = {
      "</text><script>alert(1)</script>",
      "\"/><image xlink:href=\"javascript:alert(1)\"/>",
      std::string("nul\x00 bell\x07 esc\x1b", 15),
      "\xEF\xBF\xBE\xEF\xBF\xBF non-characters",
      "\xED\xA0\x80 lone surrogate, \xC3 cut sequence",
      "]]><!-- <!DOCTYPE x [<!ENTITY e \"boom\">]> &e;",
  };
  for (const std::string& text : hostile_texts) {
    layer.texts.push_back(TextItem{.id = layer.texts.size() + 1, .text = text, .size = 12});
  }
  // Only the opening bytes of each format, with no picture behind them: enough for an image to be
  // written. The last two refused rows are this signature's base64 without its "=" and with a
  // space inside.
  const std::vector<uint8_t> png_signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  const std::vector<uint8_t> jpeg_start = {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F'};
  struct ImageCase {
    std::string text;
    bool written;
  };
  const ImageCase images[] = {
      {b64(png_signature), true},
      {b64(jpeg_start), true},
      {"\" onload=\"alert(1)", false},
      {"AAAA\"/><script>alert(1)</script><x a=\"", false},
      {b64({'<', 's', 'v', 'g', '>'}), false},  // base64, but no PNG or JPEG
      {"iVBORw0KGgo", false},                   // padding missing
      {"iVBO Rw0KGgo=", false},
  };
  for (const ImageCase& image : images) {
    // Ids run from 100 to 106, clear of the texts' 1 to 6.
    layer.images.push_back(ImageItem{.id = 100 + layer.images.size(),
                                     .pos = {1, 1},
                                     .size = {4, 4},
                                     .png = image.text});
  }
  Layer hidden("hidden", 2);
  hidden.visible = false;
  hidden.images.push_back(layer.images.back());
  d.layers.push_back(hidden);

  const std::string svg = build_svg_text(d, {255, 255, 255});
  // Escaping turns "<script" into "&lt;script" but leaves a bare word alone, so "onload" is absent
  // only if neither the layer's name nor the refused image text is written at all.
  for (const char* markup : {"<script", "onload", "href=\"javascript", "<!DOCTYPE", "<!--", "]]>"}) {
    EXPECT_EQ(svg.find(markup), std::string::npos) << markup;
  }
  size_t written = 0;
  // The "<image" inside a hostile text comes out as "&lt;image" and is not counted.
  for (size_t at = svg.find("<image"); at != std::string::npos; at = svg.find("<image", at + 1)) {
    ++written;
  }
  EXPECT_EQ(written, 2u);
  EXPECT_NE(svg.find("data:image/jpeg;base64," + b64(jpeg_start)), std::string::npos);
  // Five refused rows in the visible layer; counting the hidden copy would give 6.
  EXPECT_EQ(svg_images_left_out(d), 5u) << "the hidden layer's image is not counted";

  testing::TempDir dir;
  testing::write_bytes(dir / "hostile.svg", std::vector<uint8_t>(svg.begin(), svg.end()));
  // The searches above can't show that the file is well formed; xmllint parses it, and --noout
  // keeps it from printing the document.
  const auto lint = testing::run_tool("xmllint", {"--noout", dir / "hostile.svg"});
  EXPECT_TRUE(lint.ok) << lint.err;
}

}  // namespace
}  // namespace morv
