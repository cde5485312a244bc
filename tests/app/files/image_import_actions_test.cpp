/*
 * Checks that picking an image file leads from the open dialog to decoded pixels, with a cancel, a
 * failed load and a success each told apart in the result.
 */
#include "app/files/image_import_actions.hpp"

#include <gtest/gtest.h>

#include "base/i18n.hpp"
#include "io/codecs/png_codec.hpp"
#include "support/image_tools.hpp"

namespace morv {
namespace {

TEST(PickImageFile, OpensTheImageFilterAndLoadsTheChoice) {
  testing::TempDir dir;
  const std::vector<uint8_t> rgba{1, 2, 3, 4, 5, 6, 7, 8};
  testing::write_bytes(dir / "two.png", *encode_png_rgba(2, 1, rgba));

  FakeFileDialogs dialogs;
  // Each call takes the next scripted answer: first the written picture, then a path where no file
  // exists. The third call finds none left, which stands for a cancel.
  dialogs.script(dir / "two.png");
  dialogs.script(dir / "missing.png");
  const auto picked = pick_image_file(dialogs);
  ASSERT_TRUE(picked && *picked);
  EXPECT_EQ((**picked)->bytes, rgba);
  ASSERT_EQ(dialogs.calls.size(), 1u);
  EXPECT_EQ(dialogs.calls[0].kind, FakeFileDialogs::Kind::Open);
  EXPECT_EQ(dialogs.calls[0].filters,
            (std::vector<FileFilter>{
                {"Images", {"png", "jpg", "jpeg", "bmp", "gif", "webp", "tif", "tiff"}}}));

  set_current_language(Language::En);
  const auto failed = pick_image_file(dialogs);
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->error(), "unreadable image : No such file or directory");
  set_current_language(Language::Fr);

  EXPECT_FALSE(pick_image_file(dialogs)) << "a cancelled dialog gives none";
}

}  // namespace
}  // namespace morv
