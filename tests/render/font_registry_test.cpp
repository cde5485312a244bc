/*
 * Checks how a font registry loads families from a database and hands them to the text engine.
 * Each test starts with a new registry over the fixture database, whose read counter shows when a
 * face is loaded, and with an engine that has no fonts yet. The definitions map a family to a list
 * of data keys, and those keys to font bytes; the suffixes "#italic" and "#bold" mark the
 * variants. Registering a family extends the definitions and passes them to the engine, so the
 * tests compare both sides and the counter.
 */
#include "render/text/font_registry.hpp"

#include <gtest/gtest.h>

#include "fixture_font_database.hpp"
#include "render/text/text_engine.hpp"

namespace morv {
namespace {

class FontRegistryTest : public testing::Test {
 protected:
  FontRegistryTest() {
    auto database = std::make_unique<test::FixtureFontDatabase>();
    // Taken before the move, which leaves `database` null. The registry owns the object, so `db`
    // is valid only as long as `registry` lives.
    db = database.get();
    registry = std::make_unique<FontRegistry>(std::move(database));
  }
  const std::vector<std::string>& keys(const FontFamily& family) {
    // `at` throws for an unknown family, so a missing entry fails the test instead of reading as
    // an empty list.
    return registry->definitions().families.at(family);
  }

  test::FixtureFontDatabase* db = nullptr;
  std::unique_ptr<FontRegistry> registry;
  TextEngine engine;
};

TEST_F(FontRegistryTest, GenericFamiliesComeFromTheDatabase) {
  EXPECT_EQ(keys(TextFont::Proportional), (std::vector<std::string>{"sans-serif"}));
  EXPECT_EQ(keys(TextFont::Monospace), (std::vector<std::string>{"monospace"}));
  const auto& bold = registry->definitions().bold_families;
  EXPECT_EQ(bold.at(TextFont::Proportional), (std::vector<std::string>{"sans-serif#bold"}));
  EXPECT_EQ(bold.at(TextFont::Monospace), (std::vector<std::string>{"monospace#bold"}));
  // Two generic families with a regular and a bold face each: 2 * 2 = 4 entries, each read once
  // while the registry was constructed.
  EXPECT_EQ(registry->definitions().font_data.size(), 4u);
  EXPECT_EQ(db->reads, 4);
}

TEST_F(FontRegistryTest, BoldListsHoldOnlyBoldFacesOfTheFamily) {
  ASSERT_TRUE(registry->register_family(engine, "DejaVu Serif"));
  ASSERT_TRUE(registry->register_family(engine, "Fixture Slanted"));
  const FontDefinitions& defs = registry->definitions();
  EXPECT_EQ(defs.bold_families.at(std::string("DejaVu Serif")),
            (std::vector<std::string>{"DejaVu Serif#bold"}));
  EXPECT_EQ(defs.bold_families.at(std::string("DejaVu Serif#italic")),
            (std::vector<std::string>{"DejaVu Serif#bold"}))
      << "without an italic face, italic bold is the bold face";
  // The bytes are compared, not just the key, so a regular face stored under the bold key would be
  // noticed.
  EXPECT_EQ(*defs.font_data.at("DejaVu Serif#bold").bytes,
            *registry->database().read_face({test::dejavu("DejaVuSerif-Bold.ttf")}).value());
  // The matcher answers the regular face for a family without bold.
  EXPECT_FALSE(defs.bold_families.contains(std::string("Fixture Slanted")));
  EXPECT_FALSE(defs.bold_families.contains(std::string("Fixture Slanted#italic")));
  EXPECT_FALSE(defs.font_data.contains("Fixture Slanted#bold"));
}

TEST_F(FontRegistryTest, RegistersOnceAndFallsBackToTheRegularFaceForItalic) {
  // The constructor has already read the generic faces, so reads are counted from here: 4 before,
  // 6 after the first registration and still 6 after the second.
  const int reads = db->reads;
  EXPECT_TRUE(registry->register_family(engine, "DejaVu Sans"));
  EXPECT_EQ(db->reads, reads + 2) << "the family without italic reads its regular and bold faces";
  EXPECT_EQ(keys(std::string("DejaVu Sans")), (std::vector<std::string>{"DejaVu Sans"}));
  // The italic family exists even without an italic face and lists the regular data key, so italic
  // text still finds a font.
  EXPECT_EQ(keys(std::string("DejaVu Sans#italic")), (std::vector<std::string>{"DejaVu Sans"}));
  EXPECT_TRUE(engine.has_family(std::string("DejaVu Sans#italic")));
  EXPECT_EQ(engine.fonts(), registry->definitions());

  // A copy, since a reference would follow the registry and compare equal to itself whatever
  // changed.
  const FontDefinitions before = registry->definitions();
  EXPECT_TRUE(registry->register_family(engine, "DejaVu Sans"));
  EXPECT_EQ(db->reads, reads + 2) << "nothing is loaded again";
  EXPECT_EQ(registry->definitions(), before);

  EXPECT_TRUE(registry->register_family(engine, "Fixture Slanted"));
  EXPECT_EQ(keys(std::string("Fixture Slanted#italic")),
            (std::vector<std::string>{"Fixture Slanted#italic"}));
  EXPECT_NE(registry->definitions().font_data.at("Fixture Slanted#italic"),
            registry->definitions().font_data.at("Fixture Slanted"));
}

TEST_F(FontRegistryTest, UnknownFamilyChangesNothing) {
  const FontDefinitions before = registry->definitions();
  const int reads = db->reads;
  // The fixture, like fontconfig, answers with DejaVu Sans: the family check refuses it.
  EXPECT_FALSE(registry->register_family(engine, "Made Up Family"));
  EXPECT_FALSE(registry->is_registered("Made Up Family"));
  EXPECT_EQ(registry->definitions(), before);
  // The family is refused on the matched face's names alone, before any bytes are read.
  EXPECT_EQ(db->reads, reads);
  // Not even the generic families are here: the engine gets the definitions only when a
  // registration succeeds.
  EXPECT_TRUE(engine.fonts().families.empty());

  EXPECT_TRUE(registry->register_family(engine, "dejavu serif")) << "names match ignoring case";
}

}  // namespace
}  // namespace morv
