/*
 * Checks the upload rules shared by texture stores and the fake store that stands in for a real
 * one without a graphics context. An upload is checked for size, premultiplied if its source is
 * straight, then recorded under its name, where it replaces the previous texture with a new
 * handle.
 */
#include "platform/gui/texture_store.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace morv {
namespace {

TEST(TextureStore, UploadChecksRefuseBadSizes) {
  struct Case {
    uint32_t w, h;
    size_t bytes;
    bool ok;
  };
  // A valid upload has exactly width × height × 4 bytes, with sides from 1 to the limit: 2 × 3
  // needs 24, and 16385 fails for its side alone.
  const Case cases[] = {
      {2, 3, 24, true},  {0, 3, 0, false},        {2, 3, 23, false},
      {2, 3, 25, false}, {16384, 1, 65536, true}, {16385, 1, 65540, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(check_texture_upload(c.w, c.h, c.bytes, 16384).ok(), c.ok) << c.w << "×" << c.h;
  }
}

TEST(TextureStore, StraightSourcesArePremultipliedOnce) {
  // Colours are scaled by alpha / 255 and alpha is kept: 200 × 128 / 255 is about 100.4, stored as
  // 100.
  const std::vector<uint8_t> straight{200, 100, 50, 128, 9, 8, 7, 255, 255, 255, 255, 0};
  EXPECT_EQ(premultiply_rgba(straight),
            (std::vector<uint8_t>{100, 50, 25, 128, 9, 8, 7, 255, 0, 0, 0, 0}));

  FakeTextureStore store;
  ASSERT_TRUE(
      store.upload("img1", 3, 1, straight, SourceAlpha::Straight, TextureFiltering::LinearMipmaps));
  ASSERT_TRUE(
      store.upload("pre", 3, 1, straight, SourceAlpha::Premultiplied, TextureFiltering::Linear));
  EXPECT_EQ(store.last_upload("img1")->premultiplied, premultiply_rgba(straight));
  EXPECT_EQ(store.last_upload("pre")->premultiplied, straight);
}

TEST(TextureStore, FakeRecordsUploadsAndReleasesByName) {
  FakeTextureStore store;
  const std::vector<uint8_t> px(4, 255);
  const auto first =
      store.upload("composite", 1, 1, px, SourceAlpha::Premultiplied, TextureFiltering::Linear);
  const auto second =
      store.upload("composite", 1, 1, px, SourceAlpha::Premultiplied, TextureFiltering::Linear);
  ASSERT_TRUE(first && second);
  EXPECT_NE(first->handle, second->handle);
  EXPECT_EQ(store.find("composite"), *second);
  EXPECT_EQ(store.upload_count("composite"), 2u);

  // Refused because 2 × 1 needs 8 bytes and px has 4.
  EXPECT_FALSE(
      store.upload("composite", 2, 1, px, SourceAlpha::Premultiplied, TextureFiltering::Linear));
  EXPECT_EQ(store.find("composite"), *second);  // a refused upload keeps what was there

  store.release("composite");
  // Releasing an unknown name is harmless and is not recorded.
  store.release("never-uploaded");
  EXPECT_FALSE(store.find("composite"));
  EXPECT_EQ(store.releases, std::vector<std::string>{"composite"});
}

}  // namespace
}  // namespace morv
