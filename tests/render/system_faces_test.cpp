// Every face the system's font configuration lists goes through the same
// check as the registry and the interface atlas, and each one that passes is
// drawn by the text engine: TrueType, OpenType with CFF outlines, Type 1 and
// the faces of a collection alike.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "fixture_font_database.hpp"
#include "platform/os/font_database.hpp"
#include "render/text/face_check.hpp"
#include "render/text/font_registry.hpp"
#include "render/text/text_engine.hpp"
#include "render/text/text_layout_job.hpp"
#include "support/listed_faces.hpp"
#include "support/temp_folder.hpp"
#include "base/text_util.hpp"

namespace morv {
namespace {

// The result is unwrapped without a check, so `path` must name a file that can be read, as the
// fixture's DejaVu does.
FontBytes bytes_of(const std::string& path) { return read_font_file(path).value(); }

TEST(FontFaceCheck, RefusesWhatFreeTypeCannotDraw) {
  const FontBytes dejavu = bytes_of(test::dejavu("DejaVuSans.ttf"));
  // Both vectors are copied out of the shared bytes. The font must be longer than 200 bytes, or
  // `begin() + 200` would run past its end; the cut keeps the file's opening but loses most of
  // what it refers to.
  const std::vector<uint8_t> whole(dejavu->begin(), dejavu->end());
  const std::vector<uint8_t> truncated(dejavu->begin(), dejavu->begin() + 200);
  const std::vector<uint8_t> garbage(4096, 0x5a);
  struct Case {
    const char* name;
    // A reference, so the vector behind each case has to outlive the loop. That is why the empty
    // one is the named `none` below and not a temporary.
    const std::vector<uint8_t>& bytes;
    int32_t index;
    bool readable;
  };
  const std::vector<uint8_t> none;
  // The file holds one face, so index 0 is the only valid one and 3 is past the end. FreeType
  // takes a negative index as a question about the file rather than a face to open, so -1 has to
  // be refused as well.
  for (const Case& c : {Case{"TrueType", whole, 0, true}, Case{"missing face", whole, 3, false},
                        Case{"negative index", whole, -1, false},
                        Case{"truncated", truncated, 0, false}, Case{"garbage", garbage, 0, false},
                        Case{"empty", none, 0, false}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(font_face_readable(c.bytes, c.index), c.readable);
  }
}

TEST(SystemFaces, EveryOutlineFormatIsReadAndDrawnByTheTextEngine) {
  bool type1 = false, cff = false, collection = false;
  for (const testing::ListedFace& face : testing::listed_faces()) {
    SCOPED_TRACE(face.path + " #" + std::to_string(face.index));
    const auto bytes = read_font_file(face.path);
    ASSERT_TRUE(bytes.ok()) << bytes.error();
    const bool readable = font_face_readable(**bytes, face.index);
    // A face with an outline format must pass the check. Any other face may fail it and is
    // skipped, but if it passes it has to draw like the rest.
    if (face.outline_format()) {
      EXPECT_TRUE(readable);
    }
    if (!readable) continue;
    // Set after the `continue`, so a format counts as found only when a face of it passed the
    // check.
    type1 |= face.type1();
    cff |= face.extension() == "otf";
    collection |= face.index > 0;

    // A new engine for each face, with that face as its only font: no fallback can supply the
    // glyph in its place.
    FontDefinitions fonts;
    fonts.font_data["face"] = FontData{*bytes, face.index};
    fonts.families[TextFont::Proportional] = {"face"};
    TextEngine engine;
    engine.set_fonts(fonts);
    TextLayoutRequest request;
    const uint32_t ch = testing::first_mapped_char(**bytes, face.index);
    ASSERT_NE(ch, 0u);
    request.text.clear();
    append_utf8(request.text, ch);
    request.font_px = 24.0f;
    const auto layout = engine.layout(request);
    ASSERT_EQ(layout->rows.size(), 1u);
    ASSERT_EQ(layout->rows[0].glyphs.size(), 1u);
    const LayoutGlyph& glyph = layout->rows[0].glyphs[0];
    // The advance shows only that metrics were read; the width of the atlas rectangle shows that a
    // bitmap was made too.
    EXPECT_GT(glyph.advance, 0.0f);
    EXPECT_GT(glyph.u1, glyph.u0) << "the glyph has ink in the atlas";
  }
  // The install list brings these formats in (fonts-urw-base35, fonts-wqy-microhei).
  EXPECT_TRUE(type1) << "no Type 1 face installed";
  EXPECT_TRUE(cff) << "no OpenType CFF face installed";
  EXPECT_TRUE(collection) << "no second face of a collection installed";
}

// DejaVu Sans by name, and "Broken" whose file is not a font.
class BrokenFamily : public FontDatabase {
 public:
  explicit BrokenFamily(std::string broken_path) : broken_path_(std::move(broken_path)) {}
  // Any name but "Broken" gets DejaVu Sans, even one that `families()` does not list. The family
  // names in the returned face are what tell such a substitute from a real match.
  std::optional<FontFace> match_face(const FontQuery& q) const override {
    if (q.family == "Broken") return FontFace{broken_path_, 0, {"Broken"}};
    return FontFace{test::dejavu("DejaVuSans.ttf"), 0, {"DejaVu Sans"}};
  }
  std::vector<std::string> families() const override { return {"Broken", "DejaVu Sans"}; }
  size_t face_count() const override { return 2; }
  // Counts reads of the broken file only, then reads as the base class does. The counter is
  // mutable because this override is const.
  Result<FontBytes> read_face(const FontFace& face) const override {
    if (face.path == broken_path_) ++broken_reads;
    return FontDatabase::read_face(face);
  }
  mutable int broken_reads = 0;

 private:
  std::string broken_path_;
};

TEST(FontRegistryUnreadable, AFaceFreeTypeCannotReadIsLeftOutOnceAndTextUsesTheDefault) {
  testing::TempFolder folder;
  const std::string broken = folder / "broken.pfb";
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // registry reads it. It can be read as a file, so the refusal comes from its contents.
  std::ofstream(broken) << std::string(3000, '%');
  auto database = std::make_unique<BrokenFamily>(broken);
  // Taken before the move: the registry then owns the database, and this reference still reaches
  // its counter.
  const BrokenFamily& db = *database;
  FontRegistry registry(std::move(database));
  TextEngine engine;
  engine.set_fonts(registry.definitions());

  EXPECT_FALSE(registry.family_readable("Broken"));
  EXPECT_TRUE(registry.family_readable("DejaVu Sans"));
  EXPECT_FALSE(registry.family_readable("Absent")) << "the matcher's DejaVu is no face of it";
  EXPECT_FALSE(registry.register_family(engine, "Broken"));
  EXPECT_FALSE(registry.is_registered("Broken"));
  EXPECT_EQ(registry.take_unreadable_families(), std::vector<std::string>{"Broken"});

  // Drawn as every frame draws it: in the default face, the file read no more.
  const int reads = db.broken_reads;
  TextItem item{.text = "A", .size = 20, .font_family = "Broken"};
  for (int frame = 0; frame < 3; ++frame) {
    const auto layout = text_layout_job(engine, registry, item, 1.0f);
    EXPECT_GT(layout->rows.at(0).glyphs.at(0).advance, 0.0f);
  }
  EXPECT_EQ(db.broken_reads, reads);
  EXPECT_TRUE(registry.take_unreadable_families().empty()) << "named once";
  EXPECT_FALSE(registry.register_family(engine, "Absent"));
  EXPECT_TRUE(registry.take_unreadable_families().empty()) << "an absent family is not unreadable";
}

}  // namespace
}  // namespace morv
