// Mipmaps brought up to date over a changed rectangle hold what a whole
// rebuild gives, level by level, on a real OpenGL context: sides that halve
// evenly, odd sides met on the way down, an odd side at the top, and sides
// of one reached long before the last level; and a texture made empty then
// written in bands holds what one upload gives. Runs only when MORV_GL_TEST
// is set (the window test runs it under Xvfb on the software driver).
#include "platform/gui/gl_texture_store.hpp"

#include <SDL_opengl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "gl_context.hpp"
#include "platform/gui/frame_look.hpp"
#include "support/deadline.hpp"

namespace morv {
namespace {

struct Level {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
};

std::vector<Level> read_levels(const GlTextureStore& store, std::string_view name) {
  std::vector<Level> levels;
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(store.find(name)->handle));
  for (GLint i = 0;; ++i) {
    Level level;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, i, GL_TEXTURE_WIDTH, &level.width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, i, GL_TEXTURE_HEIGHT, &level.height);
    if (level.width == 0) break;
    level.rgba.resize(size_t(level.width) * size_t(level.height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, i, GL_RGBA, GL_UNSIGNED_BYTE, level.rgba.data());
    levels.push_back(std::move(level));
    if (levels.back().width == 1 && levels.back().height == 1) break;
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  return levels;
}

// Premultiplied noise: no colour byte above its alpha.
void fill_noise(std::vector<uint8_t>& image, uint32_t width, PixelRect rect, std::mt19937& rng) {
  for (int32_t y = rect.y0; y < rect.y1; ++y) {
    for (int32_t x = rect.x0; x < rect.x1; ++x) {
      uint8_t* p = &image[(size_t(y) * width + size_t(x)) * 4];
      p[3] = uint8_t(rng());
      for (int c = 0; c < 3; ++c) p[c] = uint8_t(rng() % (uint32_t(p[3]) + 1));
    }
  }
}

// Every level of the texture `name` holds what a whole upload of `image`
// gives, to the byte (the largest difference is reported).
void expect_levels_of_whole_upload(GlTextureStore& store, const char* name,
                                   const std::vector<uint8_t>& image, uint32_t width,
                                   uint32_t height) {
  ASSERT_TRUE(store.upload("whole", width, height, image, SourceAlpha::Premultiplied,
                           TextureFiltering::LinearMipmaps));
  const std::vector<Level> made = read_levels(store, name);
  const std::vector<Level> whole = read_levels(store, "whole");
  ASSERT_EQ(made.size(), whole.size());
  ASSERT_GT(whole.size(), 1u);
  for (size_t i = 0; i < whole.size(); ++i) {
    SCOPED_TRACE("level " + std::to_string(i));
    ASSERT_EQ(made[i].width, whole[i].width);
    ASSERT_EQ(made[i].height, whole[i].height);
    int largest = 0;
    for (size_t b = 0; b < whole[i].rgba.size(); ++b) {
      largest = std::max(largest, std::abs(int(made[i].rgba[b]) - int(whole[i].rgba[b])));
    }
    EXPECT_EQ(largest, 0);
  }
}

// Writes `image` into the texture "bands" in bands of `band` rows, its
// levels brought up to date after each, then checks every level against a
// whole upload of the same pixels (under the name "whole").
void expect_bands_match_whole(GlTextureStore& store, const std::vector<uint8_t>& image,
                              uint32_t width, uint32_t height, int32_t band) {
  for (int32_t y = 0; y < int32_t(height); y += band) {
    const PixelRect rows{0, y, int32_t(width), std::min(y + band, int32_t(height))};
    ASSERT_TRUE(store.update("bands", rows, image, width));
    store.refresh_mipmaps("bands");
  }
  expect_levels_of_whole_upload(store, "bands", image, width, height);
}

TEST(GlTextureStore, MipmapsRebuiltOverChangedRectanglesMatchAWholeRebuild) {
  if (std::getenv("MORV_GL_TEST") == nullptr) GTEST_SKIP() << "run by the window test";
  GlContext gl;
  ASSERT_TRUE(gl.ok()) << "no OpenGL 3.3 context";
  struct Case {
    const char* name;
    uint32_t width, height;
    std::vector<PixelRect> changes;  // written one after the other, then rebuilt
  };
  const Case cases[] = {
      {"even sides", 256, 128, {{37, 5, 41, 6}}},
      {"odd sides below", 300, 200, {{149, 99, 151, 101}, {0, 190, 7, 200}}},
      {"odd side on top", 257, 130, {{250, 1, 257, 3}}},
      {"a column", 64, 96, {{63, 0, 64, 96}}},
      {"a side of one early, across", 128, 4, {{61, 1, 67, 2}, {127, 3, 128, 4}}},
      {"a side of one early, down", 2, 256, {{1, 99, 2, 104}}},
      {"taller than one strip read back", 1024, 256, {{3, 0, 1021, 256}}},
  };
  std::mt19937 rng(5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GlTextureStore store;
    std::vector<uint8_t> image(size_t(c.width) * c.height * 4);
    fill_noise(image, c.width, {0, 0, int32_t(c.width), int32_t(c.height)}, rng);
    ASSERT_TRUE(store.upload("partial", c.width, c.height, image, SourceAlpha::Premultiplied,
                             TextureFiltering::LinearMipmaps));
    for (const PixelRect& rect : c.changes) {
      fill_noise(image, c.width, rect, rng);
      ASSERT_TRUE(store.update("partial", rect, image, c.width));
    }
    store.refresh_mipmaps("partial");
    expect_levels_of_whole_upload(store, "partial", image, c.width, c.height);
  }
}

// The window keeps its last picture while a frame would show the same:
// every change to a texture's pixels, or to which texture a name holds, is
// counted.
TEST(GlTextureStore, WritesAreCounted) {
  if (std::getenv("MORV_GL_TEST") == nullptr) GTEST_SKIP() << "run by the window test";
  GlContext gl;
  ASSERT_TRUE(gl.ok()) << "no OpenGL 3.3 context";
  GlTextureStore store;
  std::vector<uint8_t> image(size_t(32) * 32 * 4, 200);
  uint64_t before = textures_written();
  const auto wrote = [&](const char* what) {
    const uint64_t now = textures_written();
    EXPECT_GT(now, before) << what;
    before = now;
  };
  ASSERT_TRUE(store.upload("a", 32, 32, image, SourceAlpha::Premultiplied,
                           TextureFiltering::LinearMipmaps));
  wrote("uploaded");
  ASSERT_TRUE(store.update("a", {0, 0, 8, 8}, image, 32));
  wrote("updated");
  store.refresh_mipmaps("a");
  wrote("levels refreshed");
  ASSERT_TRUE(store.allocate("b", 16, 16, TextureFiltering::Linear));
  wrote("made empty");
  store.rename("b", "a");
  wrote("renamed over another");
  store.release("a");
  wrote("released");
}

// A texture made empty and written in bands of rows, its levels brought up
// to date after each band, ends with every level a whole upload gives; also
// where the name held a texture of another size before.
TEST(GlTextureStore, TextureWrittenInBandsMatchesAWholeUpload) {
  if (std::getenv("MORV_GL_TEST") == nullptr) GTEST_SKIP() << "run by the window test";
  GlContext gl;
  ASSERT_TRUE(gl.ok()) << "no OpenGL 3.3 context";
  struct Case {
    const char* name;
    uint32_t width, height;
    int32_t band;
    uint32_t before_side;  // of the texture the name held, 0 for none
  };
  const Case cases[] = {
      {"even sides", 256, 128, 16, 0},
      {"odd sides, a last band cut short", 300, 203, 32, 0},
      {"over a smaller texture", 512, 256, 64, 64},
      {"over a larger texture", 96, 64, 8, 512},
  };
  std::mt19937 rng(11);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GlTextureStore store;
    if (c.before_side != 0) {
      std::vector<uint8_t> old(size_t(c.before_side) * c.before_side * 4);
      fill_noise(old, c.before_side, {0, 0, int32_t(c.before_side), int32_t(c.before_side)}, rng);
      ASSERT_TRUE(store.upload("bands", c.before_side, c.before_side, old,
                               SourceAlpha::Premultiplied, TextureFiltering::LinearMipmaps));
    }
    std::vector<uint8_t> image(size_t(c.width) * c.height * 4);
    fill_noise(image, c.width, {0, 0, int32_t(c.width), int32_t(c.height)}, rng);
    ASSERT_TRUE(store.allocate("bands", c.width, c.height, TextureFiltering::LinearMipmaps));
    expect_bands_match_whole(store, image, c.width, c.height, c.band);
    if (HasFatalFailure()) return;
  }
}

// Storage made on the store's own thread, on a context sharing this one's
// objects, then written in bands: every level ends as a whole upload gives
// it, also where the name was asked for at another size just before, or
// where storage asked for was released before it was made and the names
// went to other textures, which the worker leaves alone. A store prepared
// for large textures has its thread before the first is asked for; closed
// while its storage is made, it waits for it and leaves no error behind.
TEST(GlTextureStore, StorageMadeElsewhereThenWrittenInBandsMatchesAWholeUpload) {
  if (std::getenv("MORV_GL_TEST") == nullptr) GTEST_SKIP() << "run by the window test";
  GlContext gl;
  ASSERT_TRUE(gl.ok()) << "no OpenGL 3.3 context";
  enum class Before : uint8_t {
    Nothing,
    AskedAtAnotherSize,
    ReleasedAndNamesGiven,
    MadeAndReleased
  };
  struct Case {
    const char* name;
    uint32_t width, height;
    int32_t band;
    Before before;
  };
  const Case cases[] = {
      {"even sides", 256, 128, 16, Before::Nothing},
      {"odd sides, a last band cut short", 300, 203, 32, Before::Nothing},
      {"asked for at another size first", 512, 256, 64, Before::AskedAtAnotherSize},
      {"released before made, names given again", 128, 96, 8, Before::ReleasedAndNamesGiven},
      // A picture large enough to be deleted by the worker, whose name the
      // next texture must not lose.
      {"made, then released and names given again", 200, 100, 16, Before::MadeAndReleased},
  };
  std::mt19937 rng(17);
  const auto wait_ready = [](GlTextureStore& store, std::string_view name) {
    return testing::wait_until([&] { return store.storage_ready(name); });
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GlTextureStore store;
    std::vector<uint8_t> other(64 * 64 * 4);
    if (c.before == Before::AskedAtAnotherSize) {
      ASSERT_TRUE(store.allocate_later("bands", 2048, 1024, TextureFiltering::LinearMipmaps));
    } else if (c.before == Before::ReleasedAndNamesGiven) {
      ASSERT_TRUE(store.allocate_later("made", 2048, 2048, TextureFiltering::LinearMipmaps));
      ASSERT_TRUE(store.allocate_later("queued", 1024, 1024, TextureFiltering::LinearMipmaps));
      store.release("queued");
      store.release("made");
    } else if (c.before == Before::MadeAndReleased) {
      ASSERT_TRUE(store.allocate_later("made", 4096, 2048, TextureFiltering::LinearMipmaps));
      ASSERT_TRUE(wait_ready(store, "made"));
      store.release("made");
    }
    const bool names_again =
        c.before == Before::ReleasedAndNamesGiven || c.before == Before::MadeAndReleased;
    if (names_again) {
      fill_noise(other, 64, {0, 0, 64, 64}, rng);
      ASSERT_TRUE(store.upload("other", 64, 64, other, SourceAlpha::Premultiplied,
                               TextureFiltering::LinearMipmaps));
    }
    std::vector<uint8_t> image(size_t(c.width) * c.height * 4);
    fill_noise(image, c.width, {0, 0, int32_t(c.width), int32_t(c.height)}, rng);
    ASSERT_TRUE(store.allocate_later("bands", c.width, c.height, TextureFiltering::LinearMipmaps));
    ASSERT_TRUE(store.makes_storage_elsewhere()) << "no context shared with this one";
    ASSERT_TRUE(wait_ready(store, "bands")) << "the storage was never made";
    expect_bands_match_whole(store, image, c.width, c.height, c.band);
    if (HasFatalFailure()) return;
    // The worker took its jobs in turn: what it had to delete went before
    // the storage waited for above.
    if (names_again) {
      EXPECT_TRUE(read_levels(store, "other")[0].rgba == other) << "deleted by the worker";
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  }
  {
    GlTextureStore store;
    store.prepare_large_textures();
    EXPECT_TRUE(store.makes_storage_elsewhere()) << "the storage thread was not made ahead";
    ASSERT_TRUE(store.allocate_later("closed", 4096, 4096, TextureFiltering::LinearMipmaps));
  }
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "closed while its storage was made";
}

}  // namespace
}  // namespace morv
