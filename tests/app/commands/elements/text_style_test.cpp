// The text options' decisions: the restyle target and what a restyle
// writes, the shadow and curve switches, the font family list and picks.
#include "app/commands/elements/text_style.hpp"

#include <gtest/gtest.h>

#include "app/app.hpp"
#include "platform/os/font_database.hpp"
#include "render/text/font_registry.hpp"

namespace morv {
namespace {

// Families by name; only "DejaVu Sans" has a face.
class ListedFonts : public FontDatabase {
 public:
  explicit ListedFonts(std::vector<std::string> names) : names_(std::move(names)) {}
  std::optional<FontFace> match_face(const FontQuery& q) const override {
    // The list of names and the lookup of a face are independent: a family can be listed here and
    // still have no face to load.
    if (q.family != "DejaVu Sans") return std::nullopt;
    return FontFace{"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, {"DejaVu Sans"}};
  }
  std::vector<std::string> families() const override { return names_; }
  size_t face_count() const override { return names_.size() * 2; }

 private:
  std::vector<std::string> names_;
};

// Nearly every style field gets a value of its own, so a restyle that wrote one field too many
// would show up in a whole-item comparison. Bold stays at its default because a test turns it on.
TextItem own_style_item() {
  return TextItem{.id = 5,
                  .text = "abc",
                  .size = 40,
                  .color = {10, 20, 30, 99},
                  .font = TextFont::Monospace,
                  .font_family = "Own",
                  .italic = true,
                  .line_height = 2.0f,
                  .letter_spacing = 3.0f,
                  .align = TextAlign::Right,
                  .outline_w = 4.0f,
                  .outline_color = {1, 2, 3, 4},
                  .shadow = TextShadow{{7, 7}, {9, 9, 9, 9}},
                  .arc = TextArc{50, 10, true}};
}

// The active layer holds texts 5 and 6 and stroke 8, with nothing selected at first. The App's
// text options differ from text 5 so that copying one of them leaves a trace.
struct TextStyleTest : ::testing::Test {
  TextStyleTest() {
    Layer& layer = app.document.layers[app.document.active_layer];
    layer.texts = {own_style_item(), TextItem{.id = 6, .text = "x"}};
    layer.strokes = {Stroke{.id = 8, .points = {{{0, 0}, 1}}}};
    // Options that differ from the item everywhere.
    app.current_color = {200, 100, 50, 60};
    app.system_font_family = "Other";
    app.text_line_height = 1.0f;
    app.text_outline_width = 1.0f;
  }
  // Takes a position in the list, not an id: item(0) is the text with id 5.
  TextItem& item(size_t i) { return app.document.layers[app.document.active_layer].texts[i]; }
  App app;
};

TEST_F(TextStyleTest, TargetIsTheEditedItemElseTheOneSelectedText) {
  EXPECT_EQ(restyle_target(app), std::nullopt);
  app.selection.insert(5);
  EXPECT_EQ(restyle_target(app), 5u);
  app.selection.insert(6);
  EXPECT_EQ(restyle_target(app), std::nullopt) << "two selected";
  app.selection.clear();
  app.selection.insert(8);
  EXPECT_EQ(restyle_target(app), std::nullopt) << "a stroke";
  // The text being edited comes first: the stroke is still selected, which alone gave no target,
  // yet the answer is now 6.
  app.gesture.text_edit.text_id = 6;
  EXPECT_EQ(restyle_target(app), 6u);
}

TEST_F(TextStyleTest, ARestyleWritesOnlyTheChangedFieldGroup) {
  app.selection.insert(5);
  const uint64_t revision = app.history.revision;
  app.text_bold = true;
  TextStyleChanges bold;
  // The mark names which option to copy; the value itself is read from the App, here text_bold set
  // just above.
  bold.mark(TextStyleField::Bold);
  ASSERT_TRUE(restyle_text(app, bold));
  // This expected item is carried through the whole test, each restyle adding its one change, so a
  // field disturbed by a later step is noticed too.
  TextItem want = own_style_item();
  want.bold = true;
  EXPECT_EQ(item(0), want);
  EXPECT_EQ(app.history.revision, revision + 1);
  EXPECT_EQ(app.history.undo_list.size(), 1u) << "one step";

  TextStyleChanges colour;
  colour.mark(TextStyleField::Color);
  restyle_text(app, colour);
  // The colour is written opaque: neither the option's alpha of 60 nor the item's own 99 survives.
  want.color = {200, 100, 50, 255};
  EXPECT_EQ(item(0), want);

  pick_font_family(app, std::nullopt);
  want.font_family.reset();
  EXPECT_EQ(item(0), want) << "the built-in entry clears only the family";
  // Bold, colour and family were three separate restyles, so the revision has risen by three.
  EXPECT_EQ(app.history.revision, revision + 3);

  app.selection.clear();
  // Without a target the call returns false and records no revision.
  EXPECT_FALSE(restyle_text(app, bold));
  EXPECT_EQ(app.history.revision, revision + 3);
}

TEST_F(TextStyleTest, ShadowAndCurveSwitchesStartFresh) {
  // The values differ from the defaults, so switching off and on again must give the standard
  // offset and alpha 160 instead of bringing the old shadow back.
  app.text_shadow = TextShadow{{9, 9}, {1, 1, 1, 1}};
  set_text_shadow_enabled(app, false);
  EXPECT_EQ(app.text_shadow, std::nullopt);
  set_text_shadow_enabled(app, true);
  EXPECT_EQ(app.text_shadow, (TextShadow{{2, 2}, {0, 0, 0, 160}}));
  app.text_arc = TextArc{300, 5, true};
  // An arc is already present here, and switching on still replaces it with the default one.
  set_text_arc_enabled(app, true);
  EXPECT_EQ(app.text_arc, (TextArc{120, -90, false}));
  set_text_arc_enabled(app, false);
  EXPECT_EQ(app.text_arc, std::nullopt);
}

TEST(FontFamilies, SortedOnceFilteredInAnyCaseAndCapped) {
  const ListedFonts fonts({"b", "DejaVu Sans", "a", "b", "Émile", "DejaVu Serif", ""});
  const std::vector<std::string> list = font_family_list(fonts);
  // The order follows the bytes of the names: capitals come before small letters, and "É", which
  // is not ASCII in UTF-8, comes last. The repeated "b" is listed once.
  EXPECT_EQ(list, (std::vector<std::string>{"DejaVu Sans", "DejaVu Serif", "a", "b", "Émile"}));
  EXPECT_EQ(visible_font_rows(list, "DEJA"),
            (std::vector<std::string_view>{"DejaVu Sans", "DejaVu Serif"}));
  // Ignoring case has to work beyond ASCII as well, since "ÉMI" must find "Émile".
  EXPECT_EQ(visible_font_rows(list, "ÉMI"), (std::vector<std::string_view>{"Émile"}));
  EXPECT_TRUE(visible_font_rows(list, "zz").empty());

  std::vector<std::string> many;
  // The numbers start at 1000 so that all names have four digits. The last visible row, F1199,
  // shows that the list stops after 200 of the 500 names.
  for (int i = 0; i < 500; ++i) many.push_back("F" + std::to_string(1000 + i));
  const auto rows = visible_font_rows(many, "");
  ASSERT_EQ(rows.size(), kMaxFontRows);
  EXPECT_EQ(rows.front(), "F1000");
  EXPECT_EQ(rows.back(), "F1199");
}

TEST_F(TextStyleTest, APickRegistersTheFamilyForDocumentTextAndRestyles) {
  // A registry on top of the listed fonts keeps the test independent of the fonts installed on the
  // machine.
  app.font_registry = std::make_shared<FontRegistry>(
      std::make_unique<ListedFonts>(std::vector<std::string>{"DejaVu Sans"}));
  app.selection.insert(5);
  // One pick does three things: it registers the family, makes it the current option and restyles
  // the selected text.
  pick_font_family(app, "DejaVu Sans");
  EXPECT_TRUE(app.font_registry->is_registered("DejaVu Sans"));
  EXPECT_EQ(app.system_font_family, "DejaVu Sans");
  EXPECT_EQ(item(0).font_family, "DejaVu Sans");
  EXPECT_EQ(item(0).italic, true) << "nothing else written";
}

}  // namespace
}  // namespace morv
