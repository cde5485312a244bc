// What the vector exports leave out of a document, and the sentence that
// names it, over documents holding each kind alone and several together.
#include "io/vector_left_out.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/i18n.hpp"
#include "model/image.hpp"
#include "io/pdf_vector.hpp"

namespace morv {
namespace {

// Puts French back when the test's scope ends, however it ends, so a language set here does not
// leak into later tests. It does not remember the earlier language.
struct LanguageGuard {
  ~LanguageGuard() { set_current_language(Language::Fr); }
};

// The baseline holds a single stroke, which exports as vector, so a sentence that is not empty can
// only come from what a case adds.
Document drawing() {
  Document doc;
  doc.size = {40, 30};
  doc.layers = {Layer("Dessin", 1)};
  Stroke s;
  s.points = {{{2, 3}, 2}, {{20, 10}, 2}};
  doc.layers[0].strokes.push_back(s);
  return doc;
}

TEST(VectorLeftOut, NamesOnlyTheKindsTheShownLayersHold) {
  LanguageGuard guard;
  struct Case {
    const char* name;
    std::function<void(Document&)> add;
    std::string fr, en;
  };
  // The expected sentences also fix the order of the kinds, which does not follow the layers: in
  // the adjustment case the pixels lie on the bottom layer, yet are named last, after adjustments
  // and masks.
  const Case cases[] = {
      {"strokes, texts and pictures only", [](Document&) {}, "", ""},
      {"raster pixels", [](Document& d) { d.layers[0].raster.set_pixel(1, 1, 0xff0000ffu); },
       "Non exporté en vectoriel : pixels.", "Not written as vector: pixels."},
      {"a blend mode", [](Document& d) { d.layers[0].blend = BlendMode::Multiply; },
       "Non exporté en vectoriel : modes de fusion.", "Not written as vector: blend modes."},
      {"a hidden adjustment layer with a mask",
       [](Document& d) {
         Layer a("Réglage", 2);
         a.adjustment = Adjustment::Preset{AdjustmentPreset::Invert};
         a.mask.emplace();
         a.mask->set_pixel(0, 0, 0xffffffffu);
         // Hiding the layer silences both its adjustment and its mask; the visible twin below
         // names both.
         a.visible = false;
         d.layers.push_back(std::move(a));
       },
       "", ""},
      {"an adjustment layer with a mask, over pixels",
       [](Document& d) {
         d.layers[0].raster.set_pixel(1, 1, 0xff0000ffu);
         Layer a("Réglage", 2);
         a.adjustment = Adjustment::Preset{AdjustmentPreset::Invert};
         a.mask.emplace();
         a.mask->set_pixel(0, 0, 0xffffffffu);
         d.layers.push_back(std::move(a));
       },
       "Non exporté en vectoriel : réglages, masques, pixels.",
       "Not written as vector: adjustments, masks, pixels."},
      {"a fill layer and a style",
       [](Document& d) {
         Layer f("Fond", 2);
         // A default fill, like the default style added below, already counts as left out.
         f.fill.emplace();
         d.layers.push_back(std::move(f));
         d.layers[0].styles.push_back(LayerStyle{});
       },
       "Non exporté en vectoriel : calques de remplissage, styles de calque.",
       "Not written as vector: fill layers, layer styles."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Document doc = drawing();
    c.add(doc);
    // The scan runs once and its result carries no wording. The sentence takes the language
    // current at the call, so each language is set just before its check.
    const VectorLeftOut left_out = vector_left_out(doc);
    set_current_language(Language::Fr);
    EXPECT_EQ(vector_left_out_sentence(left_out), c.fr);
    set_current_language(Language::En);
    EXPECT_EQ(vector_left_out_sentence(left_out), c.en);
  }
}

// The PDF counts the pictures no JPEG can carry (a side past 65500), and
// the sentence names them.
TEST(VectorLeftOut, PicturesTooLargeForThePdf) {
  LanguageGuard guard;
  set_current_language(Language::En);
  Document doc = drawing();
  ImageItem wide;
  // The size on the page stays the same for both widths, so only the pixel width can change the
  // outcome. One row keeps even the wide buffer at 280,000 bytes.
  wide.size = {40, 1};
  for (const uint32_t width : {70000u, 4000u}) {
    SCOPED_TRACE(width);
    wide.pixels = make_pixels(width, 1, std::vector<uint8_t>(size_t{width} * 4, 200));
    doc.layers[0].images = {wide};
    // Starts at a value neither width expects, so the check of 0 for the 4000-pixel picture passes
    // only if the export really writes the count.
    size_t left_out = 9;
    build_vector_pdf(doc, {255, 255, 255}, 90, &left_out);
    EXPECT_EQ(left_out, width > 65500 ? 1u : 0u);
  }
  // The flag is set by hand, which checks the wording apart from the count returned by the PDF
  // export.
  VectorLeftOut left_out;
  left_out.pictures = true;
  EXPECT_EQ(vector_left_out_sentence(left_out), "Not written as vector: pictures too large.");
}

}  // namespace
}  // namespace morv
