/*
 * Feeds .cube text to parse_cube_lut and the resulting tables to apply_lut. The parser returns
 * either a Lut3d or an error text in the current interface language, and outcome() reduces that to
 * a string so that accepted and refused inputs fit in one table of cases. Small generators write
 * the text with red varying fastest, the order in which the samples are stored. The apply tests
 * then check the mix by intensity, the untouched alpha and the clamping to bytes.
 */
#include "editing/cube_lut.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "base/i18n.hpp"

namespace morv {
namespace {

// Writes the corners of a size 2 table. Each line is exactly six bytes, such as "1 0 0\n", so
// callers use substr(6) to drop one line and substr(12) to drop two before putting their own in
// front.
std::string eight_lines() {
  std::string s;
  for (int i = 0; i < 8; ++i) s += std::to_string(i & 1) + " " + std::to_string(i >> 1 & 1) + " " + std::to_string(i >> 2) + "\n";
  return s;
}

// Each entry is its own grid position, so applying the table should change nothing. n must be at
// least 2, as n - 1 is the divisor.
std::string identity_text(int n) {
  std::ostringstream out;
  out << "LUT_3D_SIZE " << n << "\n";
  for (int b = 0; b < n; ++b)
    for (int g = 0; g < n; ++g)
      for (int r = 0; r < n; ++r) out << r / double(n - 1) << ' ' << g / double(n - 1) << ' ' << b / double(n - 1) << '\n';
  return out.str();
}

// Binary mode keeps the line endings as they are in the fixture. A file that cannot be opened
// gives an empty string, which then shows up as a parse result the test does not expect.
std::string file_text(const std::string& name) {
  std::ifstream in(std::string(MORV_FIXTURES_DIR) + "/cube/" + name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The error text, or "" for a table.
std::string outcome(std::string_view text) {
  const auto result = parse_cube_lut(text);
  if (const auto* error = std::get_if<std::string>(&result)) return *error;
  return "";
}

TEST(CubeLut, ReaderOutcomes) {
  const std::string eight = eight_lines();
  // The search starts at size - 2 to skip the final newline: of 48 bytes it finds the one at index
  // 41, and the + 1 keeps it, leaving 42 bytes or seven whole lines.
  std::string seven = eight.substr(0, eight.rfind('\n', eight.size() - 2) + 1);
  // The expected texts are French, so these cases need Fr as the current language. A line counts
  // as a triplet when it holds exactly three numbers; words between them are skipped, and lines
  // with two or four numbers add nothing. The last size line decides, even when it is unreadable.
  // The size limit is where n³ leaves 64 bits: 2642245³ is 18446724184312856125, just below 2^64,
  // and 2642246³ is above it.
  struct Case {
    std::string name, text, expected;
  } cases[] = {
      {"size 2, eight lines", "LUT_3D_SIZE 2\n" + eight, ""},
      {"seven lines", "LUT_3D_SIZE 2\n" + seven, "nombre de triplets incorrect : attendu 8, trouvé 7"},
      {"nine lines", "LUT_3D_SIZE 2\n" + eight + "0 0 0\n", "nombre de triplets incorrect : attendu 8, trouvé plus de 8"},
      {"later abc unsets", "LUT_3D_SIZE 2\n" + eight + "LUT_3D_SIZE abc\n", "LUT_3D_SIZE manquant"},
      {"plus sign", "LUT_3D_SIZE +2\n" + eight, ""},
      {"minus", "LUT_3D_SIZE -2\n" + eight, "LUT_3D_SIZE manquant"},
      {"decimal", "LUT_3D_SIZE 2.0\n" + eight, "LUT_3D_SIZE manquant"},
      {"trailing word", "LUT_3D_SIZE 2 x\n" + eight, "LUT_3D_SIZE manquant"},
      {"empty rest", "LUT_3D_SIZE 2\nLUT_3D_SIZE   \n" + eight, "LUT_3D_SIZE manquant"},
      {"no space", "LUT_3D_SIZE33\n" + eight, "nombre de triplets incorrect : attendu 35937, trouvé 8"},
      {"lower-case keyword", "lut_3d_size 2\n" + eight, "LUT_3D_SIZE manquant"},
      {"keywords add nothing",
       "TITLE \"a b c\"\nDOMAIN_MIN 0 0 0\nDOMAIN_MAX 1 1 1\nLUT_3D_INPUT_RANGE 0 1 2\nLUT_3D_SIZE 2\n" + eight, ""},
      {"comment tokens dropped", "LUT_3D_SIZE 2\n0 0 0 # word\n" + eight.substr(6), ""},
      {"word among numbers", "LUT_3D_SIZE 2\n0.1 x 0.2 0.3\n" + eight.substr(6), ""},
      {"two and four numbers", "LUT_3D_SIZE 2\n0.1 0.2\n1 2 3 4\n" + seven, "nombre de triplets incorrect : attendu 8, trouvé 7"},
      {"words as numbers", "LUT_3D_SIZE 2\ninf Infinity nan\n" + seven, ""},
      {"nan(1) and hex are no numbers", "LUT_3D_SIZE 2\nnan(1) 0x1 0 0 0\n" + seven, ""},
      {"1D after a 3D table", "LUT_3D_SIZE 2\n" + eight + "LUT_1D_SIZE 4\n", "LUT 1D non supportée (seules les LUT 3D le sont)"},
      {"CR LF", "LUT_3D_SIZE 2\r\n0 0 0\r\n1 0 0\r\n0 1 0\r\n1 1 0\r\n0 0 1\r\n1 0 1\r\n0 1 1\r\n1 1 1", ""},
      {"lone CR joins lines", "LUT_3D_SIZE 2\n0 0 0\r1 0 0\n" + seven.substr(6), "nombre de triplets incorrect : attendu 8, trouvé 6"},
      {"Unicode spaces separate", "LUT_3D_SIZE\u00a02\n0\u00a00\u20030\n" + eight.substr(6), ""},
      {"only comments", "# a\n\n   \n# b\n", "LUT_3D_SIZE manquant"},
      {"size 0", "LUT_3D_SIZE 0\n", "LUT_3D_SIZE invalide : 0"},
      {"size 1", "LUT_3D_SIZE 1\n0 0 0\n", "LUT_3D_SIZE invalide : 1"},
      {"cube past 64 bits", "LUT_3D_SIZE 2642246\n", "LUT_3D_SIZE invalide : 2642246"},
      {"largest cube that fits", "LUT_3D_SIZE 2642245\n" + eight,
       "nombre de triplets incorrect : attendu 18446724184312856125, trouvé 8"},
      {"size past 64 bits", "LUT_3D_SIZE 18446744073709551616\n" + eight, "LUT_3D_SIZE manquant"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(outcome(c.text), c.expected);
  }
}

TEST(CubeLut, ErrorsInTheInterfaceLanguage) {
  set_current_language(Language::En);
  const std::string eight = eight_lines();
  EXPECT_EQ(outcome("LUT_3D_SIZE 2\n" + eight + "0 0 0\n"),
            "wrong number of triplets : expected 8, found more than 8");
  EXPECT_EQ(outcome("# a\n"), "LUT_3D_SIZE missing");
  EXPECT_EQ(outcome("LUT_3D_SIZE 1\n"), "invalid LUT_3D_SIZE : 1");
  // The language is shared by the whole process, so it goes back to Fr for the tests that expect
  // French. The checks above are EXPECT and not ASSERT, so a failed one still reaches this line.
  set_current_language(Language::Fr);
}

TEST(CubeLut, NumbersReadAsSinglePrecision) {
  // Two lines are cut from the eight and two written in front, which keeps the count right. 1e50
  // is beyond the float maximum of about 3.4e38 and becomes infinity; 1e-50 is below the smallest
  // denormal, about 1.4e-45, and becomes 0.
  const auto result = parse_cube_lut("LUT_3D_SIZE 2\n1e50 1e-50 +.5\n-INF NaN -2.5E+1\n" + eight_lines().substr(12));
  const Lut3d& lut = std::get<Lut3d>(result);
  ASSERT_EQ(lut.samples.size(), 8u);
  EXPECT_TRUE(std::isinf(lut.samples[0].r) && lut.samples[0].r > 0);
  EXPECT_EQ(lut.samples[0].g, 0.0f);
  EXPECT_EQ(lut.samples[0].b, 0.5f);
  EXPECT_TRUE(std::isinf(lut.samples[1].r) && lut.samples[1].r < 0);
  EXPECT_TRUE(std::isnan(lut.samples[1].g));
  EXPECT_EQ(lut.samples[1].b, -25.0f);
}

TEST(CubeLut, FilesAsOtherToolsWriteThem) {
  const auto warm = parse_cube_lut(file_text("warm_grade.cube"));
  // The std::get after << runs only when the assertion fails, which is when the result holds the
  // error text.
  ASSERT_TRUE(std::holds_alternative<Lut3d>(warm)) << std::get<std::string>(warm);
  const Lut3d& lut = std::get<Lut3d>(warm);
  EXPECT_EQ(lut.n, 2u);
  EXPECT_FLOAT_EQ(lut.samples[0].r, 1e-05f);
  EXPECT_FLOAT_EQ(lut.samples[7].g, 0.95f);
  EXPECT_EQ(outcome(file_text("curve_1d.cube")), "LUT 1D non supportée (seules les LUT 3D le sont)");
}

// A large table reports its reading as it goes and stops once cancelled.
TEST(CubeLut, ReadingReportsAndStopsOnCancel) {
  const std::string text = identity_text(48);  // 110,592 lines: two reports per pass
  WorkProgress progress;
  const auto read = parse_cube_lut(text, {}, ProgressSpan{&progress});
  ASSERT_TRUE(std::holds_alternative<Lut3d>(read));
  EXPECT_EQ(progress.permille(), 1000u);
  EXPECT_EQ(std::get<Lut3d>(read).samples.size(), 48u * 48 * 48);
  WorkProgress cancelled;
  cancelled.cancel();
  // Cancelling before the call must give the error alternative, never a partly filled table.
  EXPECT_TRUE(
      std::holds_alternative<std::string>(parse_cube_lut(text, {}, ProgressSpan{&cancelled})));
  EXPECT_LT(cancelled.permille(), 300u) << "stopped in the first pass";
}

TEST(CubeLut, SwapTableOf33MapsRedToBlue) {
  std::string text = "TITLE \"Swap R B\"\nLUT_3D_SIZE 33\n";
  char line[64];
  for (int b = 0; b < 33; ++b)
    for (int g = 0; g < 33; ++g)
      for (int r = 0; r < 33; ++r) {
        // Blue is written in the red place and red in the blue one, while r still varies fastest.
        // Multiples of 1/32 need at most five decimals, so %.6f loses nothing.
        std::snprintf(line, sizeof line, "%.6f %.6f %.6f\n", b / 32.0, g / 32.0, r / 32.0);
        text += line;
      }
  const Lut3d lut = std::get<Lut3d>(parse_cube_lut(text));
  ASSERT_EQ(lut.samples.size(), 35937u);
  std::vector<uint8_t> px{200, 10, 10, 77};
  apply_lut(px, lut, 1.0f);
  EXPECT_EQ(px, (std::vector<uint8_t>{10, 10, 200, 77}));
}

// The multipliers are odd, so each colour channel passes through all 256 byte values, each in its
// own order, while alpha counts up. The last two pixels add black and white at alpha 0.
std::vector<uint8_t> every_kind_of_pixel() {
  std::vector<uint8_t> px;
  for (int i = 0; i < 4096; ++i) {
    px.insert(px.end(), {uint8_t(i * 37), uint8_t(i * 91 + 3), uint8_t(i * 13 + 200), uint8_t(i)});
  }
  px.insert(px.end(), {0, 0, 0, 0, 255, 255, 255, 0});
  return px;
}

TEST(CubeLut, ApplyMixesByIntensityAndKeepsAlpha) {
  const std::vector<uint8_t> original = every_kind_of_pixel();
  // With size 2 a single cell spans the whole byte range, so nearly every value is interpolated;
  // size 33 splits it into 32 cells.
  for (int n : {2, 33}) {
    const Lut3d identity = std::get<Lut3d>(parse_cube_lut(identity_text(n)));
    for (float k : {1.0f, 0.5f}) {
      SCOPED_TRACE(testing::Message() << "identity " << n << " at " << k);
      std::vector<uint8_t> px = original;
      apply_lut(px, identity, k);
      EXPECT_EQ(px, original);
    }
  }
  Lut3d black{2, std::vector<LutColor>(8)};
  std::vector<uint8_t> px{200, 255, 0, 9, 1, 2, 3};  // a trailing partial pixel stays
  apply_lut(px, black, 0.5f);
  // Halfway to black, 200 gives 100 and 255 gives 127.5, which rounds up to 128. The last three
  // bytes are not a whole pixel.
  EXPECT_EQ(px, (std::vector<uint8_t>{100, 128, 0, 9, 1, 2, 3}));
  std::vector<uint8_t> unchanged = original;
  apply_lut(unchanged, black, 0.0f);
  EXPECT_EQ(unchanged, original);
  std::vector<uint8_t> all_black = original;
  apply_lut(all_black, black, 1.0f);
  for (size_t i = 0; i < all_black.size(); i += 4) {
    ASSERT_EQ(all_black[i] | all_black[i + 1] | all_black[i + 2], 0);
    ASSERT_EQ(all_black[i + 3], original[i + 3]);
  }
}

TEST(CubeLut, NonFiniteEntriesClampToBytes) {
  Lut3d nan_table{2, std::vector<LutColor>(8, LutColor{NAN, NAN, NAN})};
  std::vector<uint8_t> px{10, 20, 30, 40};
  apply_lut(px, nan_table, 1.0f);
  EXPECT_EQ(px, (std::vector<uint8_t>{0, 0, 0, 40}));
  // Reached from a finite neighbour, an infinite corner stays infinite.
  Lut3d inf_corner{2, std::vector<LutColor>(8)};
  // Sample 7 is the corner where red, green and blue are all 1. The pixel lies near the opposite
  // corner, but a share of infinity is still infinite: the positive ones clamp to 255, the
  // negative one to 0.
  inf_corner.samples[7] = {INFINITY, INFINITY, -INFINITY};
  px = {10, 20, 30, 40};
  apply_lut(px, inf_corner, 1.0f);
  EXPECT_EQ(px, (std::vector<uint8_t>{255, 255, 0, 40}));
  // A table that does not hold n³ samples is never read.
  Lut3d short_table{3, std::vector<LutColor>(8)};
  // Size 3 needs 27 samples and the table has 8. px still holds the result of the call before, so
  // the same bytes are expected again.
  apply_lut(px, short_table, 1.0f);
  EXPECT_EQ(px, (std::vector<uint8_t>{255, 255, 0, 40}));
}

}  // namespace
}  // namespace morv
