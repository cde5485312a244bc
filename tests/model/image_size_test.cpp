/*
 * Checks the two size guards against tables of sizes and expected messages. One shared routine
 * runs each row in French and in English, since the guard builds its message in the current
 * language, and sets French again once the table is done.
 */
#include "model/image_size.hpp"

#include <gtest/gtest.h>

#include "base/i18n.hpp"

namespace morv {
namespace {

struct Case {
  uint64_t width, height;
  const char* fr;  // "" when accepted
  const char* en;
};

// Takes the guard as a plain function pointer, so a lambda passed here must not capture anything.
void check_table(Status (*check)(uint64_t, uint64_t), const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    for (Language lang : {Language::Fr, Language::En}) {
      set_current_language(lang);
      Status s = check(c.width, c.height);
      const std::string want = lang == Language::Fr ? c.fr : c.en;
      // Success is turned into an empty string, so accepted and refused rows go through the same
      // comparison.
      EXPECT_EQ(s.ok() ? std::string() : s.error(), want);
    }
  }
  set_current_language(Language::Fr);
}

TEST(ImageSize, GeneralGuard) {
  // Emptiness is tested first: 16385 x 0 is reported as empty although its side is over 16384.
  // Then comes the side, then the area. 16384 x 3906 is 63,995,904 pixels and passes; 8001 x 8000
  // is 64,008,000 and fails, although its message shows 64 Mpx because the fraction is dropped.
  check_table(
      [](uint64_t w, uint64_t h) {
        return check_image_size(static_cast<uint32_t>(w), static_cast<uint32_t>(h));
      },
      {
          {0, 500, "dimensions vides", "empty dimensions"},
          {16385, 0, "dimensions vides", "empty dimensions"},
          {20000, 100, "dimensions trop grandes (20000\u00d7100, max 16384px)",
           "dimensions too large (20000\u00d7100, max 16384px)"},
          {10000, 7000, "image trop grande (10000\u00d77000 = 70 Mpx, max 64 Mpx)",
           "image too large (10000\u00d77000 = 70 Mpx, max 64 Mpx)"},
          {16384, 16384, "image trop grande (16384\u00d716384 = 268 Mpx, max 64 Mpx)",
           "image too large (16384\u00d716384 = 268 Mpx, max 64 Mpx)"},
          {16384, 3906, "", ""},
          {8001, 8000, "image trop grande (8001\u00d78000 = 64 Mpx, max 64 Mpx)",
           "image too large (8001\u00d78000 = 64 Mpx, max 64 Mpx)"},
          {1, 1, "", ""},
      });
}

TEST(ImageSize, EmbeddedPixelsGuard) {
  // Looser limits than the general guard: a side of 16640 passes. 16896 x 16896 is the largest
  // area accepted, and one more row is refused. 49408 x 256 is far below that area, so it is
  // refused for its side alone.
  check_table(check_embedded_pixels_size,
              {
                  {16896, 16896, "", ""},
                  {16640, 256, "", ""},
                  {49152, 256, "", ""},
                  {16896, 16897, "image trop grande (16896\u00d716897, max 16896\u00d716896)",
                   "image too large (16896\u00d716897, max 16896\u00d716896)"},
                  {49408, 256, "dimensions trop grandes (49408\u00d7256, max 49152px)",
                   "dimensions too large (49408\u00d7256, max 49152px)"},
                  {0, 256, "dimensions vides", "empty dimensions"},
              });
}

}  // namespace
}  // namespace morv
