/*
 * Checks the font lookup against the fontconfig and the fonts really installed, so DejaVu Sans has
 * to be present. The database lists families, matches a request to a face and reads that face's
 * bytes; the registry takes over a database and registers a family's faces with the text engine
 * under names derived from the family. A match may come from another family, which is why the
 * tests confirm it with `face_has_family` before trusting it.
 */
#include "platform/os/font_database_fc.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "render/text/font_registry.hpp"
#include "render/text/text_engine.hpp"

namespace morv {
namespace {

TEST(FontconfigDatabase, FindsTheInstalledDejaVuFamily) {
  const FontconfigDatabase db;
  EXPECT_GT(db.face_count(), 0u);
  const auto families = db.families();
  // The order is part of the contract: a later test looks a family up in this list by binary
  // search.
  EXPECT_TRUE(std::is_sorted(families.begin(), families.end()));
  EXPECT_NE(std::find(families.begin(), families.end(), "DejaVu Sans"), families.end());

  const auto face = db.match_face({.family = "DejaVu Sans"});
  ASSERT_TRUE(face);
  EXPECT_TRUE(face_has_family(*face, "DejaVu Sans"));
  EXPECT_EQ(face->slant, FontSlant::Upright);
  EXPECT_EQ(face->weight, 400);
  const auto bold = db.match_face({.family = "DejaVu Sans", .weight = 700});
  ASSERT_TRUE(bold);
  EXPECT_TRUE(face_has_family(*bold, "DejaVu Sans"));
  EXPECT_GE(bold->weight, 600);
  // Another path shows that the bold face has a file of its own and is not the regular one under a
  // bold label.
  EXPECT_NE(bold->path, face->path);
  const auto bytes = db.read_face(*face);
  ASSERT_TRUE(bytes.ok()) << bytes.error();
  EXPECT_GT(bytes.value()->size(), 1000u);

  const auto other = db.match_face({.family = "Made Up Family 7f3a"});
  // Both answers are allowed for an unknown family, no face or a substitute, as long as the
  // substitute does not claim the requested name.
  EXPECT_TRUE(!other || !face_has_family(*other, "Made Up Family 7f3a"));
}

TEST(FontconfigDatabase, RegistryRegistersRealFamiliesOnly) {
  FontRegistry registry(std::make_unique<FontconfigDatabase>());
  TextEngine engine;
  EXPECT_FALSE(registry.definitions().families.at(TextFont::Proportional).empty());
  EXPECT_TRUE(registry.register_family(engine, "DejaVu Sans"));
  EXPECT_TRUE(engine.has_family(std::string("DejaVu Sans#italic")));
  EXPECT_EQ(registry.definitions().bold_families.at(std::string("DejaVu Sans")),
            (std::vector<std::string>{"DejaVu Sans#bold"}));
  EXPECT_FALSE(registry.register_family(engine, "Made Up Family 7f3a"));
}

// fontconfig answers a bold request on a family without a bold face with its
// regular face relabelled bold: that face counts as regular, so that the
// family has no bold face and its bold text is thickened when drawn.
TEST(FontconfigDatabase, AFaceFontconfigWouldEmboldenIsNoBoldFace) {
  const FontconfigDatabase db;
  const std::vector<std::string> installed = db.families();
  int checked = 0;
  for (const char* family : {"WenQuanYi Micro Hei", "DejaVu Sans Light"}) {
    SCOPED_TRACE(family);
    // A family that is not installed is passed over. `checked` counts the others, so that a
    // machine with neither is reported as skipped and not as passed.
    if (!std::binary_search(installed.begin(), installed.end(), family)) continue;
    ++checked;
    const auto bold = db.match_face({.family = family, .weight = 700});
    ASSERT_TRUE(bold);
    ASSERT_TRUE(face_has_family(*bold, family));
    EXPECT_LT(bold->weight, 600);
    FontRegistry registry(std::make_unique<FontconfigDatabase>());
    TextEngine engine;
    ASSERT_TRUE(registry.register_family(engine, family));
    EXPECT_FALSE(registry.definitions().bold_families.contains(std::string(family)));
  }
  if (checked == 0) {
    GTEST_SKIP() << "neither WenQuanYi Micro Hei nor DejaVu Sans Light is installed";
  }
}

TEST(FontDatabase, ReadingRefusesWhatIsNotAFontFile) {
  EXPECT_FALSE(read_font_file("/nonexistent/font.ttf").ok());
  // The root folder exists, so this refusal differs from the missing file above: the path is there
  // but is no file.
  EXPECT_FALSE(read_font_file("/").ok());
}

}  // namespace
}  // namespace morv
