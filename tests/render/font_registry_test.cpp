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
    db = database.get();
    registry = std::make_unique<FontRegistry>(std::move(database));
  }
  const std::vector<std::string>& keys(const FontFamily& family) {
    return registry->definitions().families.at(family);
  }

  test::FixtureFontDatabase* db = nullptr;
  std::unique_ptr<FontRegistry> registry;
  TextEngine engine;
};

TEST_F(FontRegistryTest, GenericFamiliesComeFromTheDatabase) {
  EXPECT_EQ(keys(TextFont::Proportional), (std::vector<std::string>{"sans-serif"}));
  EXPECT_EQ(keys(TextFont::Monospace), (std::vector<std::string>{"monospace"}));
  EXPECT_EQ(registry->definitions().font_data.size(), 2u);
  EXPECT_EQ(db->reads, 2);
}

TEST_F(FontRegistryTest, RegistersOnceAndFallsBackToTheRegularFaceForItalic) {
  const int reads = db->reads;
  EXPECT_TRUE(registry->register_family(engine, "DejaVu Sans"));
  EXPECT_EQ(db->reads, reads + 1) << "the upright-only family reads one face";
  EXPECT_EQ(keys(std::string("DejaVu Sans")), (std::vector<std::string>{"DejaVu Sans"}));
  EXPECT_EQ(keys(std::string("DejaVu Sans#italic")), (std::vector<std::string>{"DejaVu Sans"}));
  EXPECT_TRUE(engine.has_family(std::string("DejaVu Sans#italic")));
  EXPECT_EQ(engine.fonts(), registry->definitions());

  const FontDefinitions before = registry->definitions();
  EXPECT_TRUE(registry->register_family(engine, "DejaVu Sans"));
  EXPECT_EQ(db->reads, reads + 1) << "nothing is loaded again";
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
  EXPECT_EQ(db->reads, reads);
  EXPECT_TRUE(engine.fonts().families.empty());

  EXPECT_TRUE(registry->register_family(engine, "dejavu serif")) << "names match ignoring case";
}

}  // namespace
}  // namespace morv
