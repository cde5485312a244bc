// A family whose face FreeType cannot read: left out of the families the
// picker offers, and a document text asking for it is drawn in the default
// face with one status naming it.
#include <gtest/gtest.h>

#include <fstream>

#include "app/app.hpp"
#include "app/commands/elements/text_style.hpp"
#include "app/document_text.hpp"
#include "render/text/font_registry.hpp"
#include "render/text/text_engine.hpp"
#include "render/text/text_layout_job.hpp"
#include "support/temp_folder.hpp"

namespace morv {
namespace {

// "DejaVu Sans" is the real face; "Nimbus Broken" a file that is no font.
class OneBrokenFamily : public FontDatabase {
 public:
  explicit OneBrokenFamily(std::string broken) : broken_(std::move(broken)) {}
  std::optional<FontFace> match_face(const FontQuery& q) const override {
    if (q.family == "Nimbus Broken") return FontFace{broken_, 0, {"Nimbus Broken"}};
    return FontFace{"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, {"DejaVu Sans"}};
  }
  std::vector<std::string> families() const override { return {"DejaVu Sans", "Nimbus Broken"}; }
  size_t face_count() const override { return 2; }

 private:
  std::string broken_;
};

TEST(UnreadableFont, LeftOutOfThePickerAndReplacedWithAStatus) {
  testing::TempFolder folder;
  const std::string broken = folder / "NimbusBroken.t1";
  std::ofstream(broken) << "%!PS-AdobeFont-1.0: not really\n" << std::string(2000, '\x01');
  App app;
  app.font_registry = std::make_shared<FontRegistry>(std::make_unique<OneBrokenFamily>(broken));
  EXPECT_EQ(font_family_list(*app.font_registry), std::vector<std::string>{"DejaVu Sans"});

  const TextContext text = document_text(app);
  const TextItem item{.text = "Ab", .size = 24, .font_family = "Nimbus Broken"};
  const auto layout = text_layout_job(text.engine, text.fonts, item, 1.0f);
  EXPECT_GT(layout->rows.at(0).glyphs.at(0).advance, 0.0f) << "drawn in the default face";
  report_unreadable_fonts(app);
  ASSERT_TRUE(app.status.message);
  EXPECT_EQ(*app.status.message,
            "Police illisible, remplacée par la police par défaut : Nimbus Broken");
  EXPECT_FALSE(app.status.error);

  app.set_status("later");
  (void)text_layout_job(text.engine, text.fonts, item, 1.0f);
  report_unreadable_fonts(app);
  EXPECT_EQ(*app.status.message, "later") << "said once";
}

}  // namespace
}  // namespace morv
