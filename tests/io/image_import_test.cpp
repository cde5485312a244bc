// load_image_file: the extension table, conversions checked against
// ImageMagick's own reading of files ImageMagick wrote, files that Debian
// packages ship, and refusals of damaged files.
#include "io/image_import.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>

#include "base/i18n.hpp"
#include "png_fixtures.hpp"
#include "support/image_tools.hpp"

namespace morv {
namespace {

namespace fs = std::filesystem;
using testing::Picture;

// Gives each test a scratch folder and a known language. GoogleTest builds a new fixture object
// per test, so the folder is not shared between them; English is set because the tests compare
// whole messages.
class ImageImport : public ::testing::Test {
 protected:
  void SetUp() override { set_current_language(Language::En); }
  // Runs even when a failed ASSERT has ended the test body early, so a language switched inside a
  // test does not reach the next one.
  void TearDown() override { set_current_language(Language::Fr); }

  // Writes `picture` through ImageMagick as `output` (with a format prefix
  // such as "PNG8:" when wanted); returns the file's path.
  std::string make(const Picture& picture, const std::vector<std::string>& options,
                   const std::string& name, const std::string& prefix = "") {
    const std::string path = dir_ / name;
    // The prefix goes only into ImageMagick's argument, where it overrides the format the
    // extension implies. The returned path leaves it out, since load_image_file needs the real
    // name. source.rgba is the same path on every call, so pictures have to be made one after
    // another.
    EXPECT_TRUE(testing::magick_write(picture, dir_ / "source.rgba", options, prefix + path))
        << name;
    return path;
  }

  testing::TempDir dir_;
};

// 24 × 16 with every kind of alpha: opaque, partial, and zero.
Picture alpha_picture() {
  Picture p = testing::smooth_picture(24, 16);
  for (uint32_t i = 0; i < 24 * 16; ++i) {
    const uint32_t x = i % 24;
    // As 24 is a multiple of 3, i % 3 equals x % 3 and the alpha forms columns: 0 to 7 are opaque,
    // 8 to 15 rise from 162 to 225, and of the last eight only 18 and 21 are opaque while the rest
    // are clear.
    p.rgba[i * 4 + 3] = x < 8 ? 255 : x < 16 ? static_cast<uint8_t>(90 + x * 9) : (i % 3 ? 0 : 255);
  }
  return p;
}

// Few colours, alpha 0 or 255 only: fits a palette and a GIF exactly.
Picture palette_picture() {
  Picture p{20, 12, {}};
  for (uint32_t y = 0; y < 12; ++y) {
    for (uint32_t x = 0; x < 20; ++x) {
      // Five values of c and twelve of y give 60 colours, well below the 256 a palette holds, so
      // no colour has to be merged. The hole is the 4 × 4 corner at the bottom right.
      const uint8_t c = static_cast<uint8_t>((x / 4) * 50);
      const bool hole = x >= 16 && y >= 8;
      p.rgba.insert(p.rgba.end(), {c, static_cast<uint8_t>(255 - c), static_cast<uint8_t>(y * 20),
                                   static_cast<uint8_t>(hole ? 0 : 255)});
    }
  }
  return p;
}

Picture pixels_of(const Result<SharedPixels>& loaded) {
  // A failed load becomes an empty picture, over which a loop on pixels passes without checking
  // anything, so the load itself must be checked elsewhere, as expect_like_magick does.
  if (!loaded) return {};
  return {(*loaded)->width, (*loaded)->height, (*loaded)->bytes};
}

// Colours under alpha 0 carry nothing; formats may store anything there.
void clear_hidden_colours(std::vector<uint8_t>& rgba) {
  for (size_t i = 0; i < rgba.size(); i += 4) {
    if (rgba[i + 3] == 0) std::fill_n(rgba.begin() + static_cast<ptrdiff_t>(i), 3, uint8_t{0});
  }
}

// Decodes the file and compares with what ImageMagick reads from it.
void expect_like_magick(const std::string& path, int tolerance) {
  SCOPED_TRACE(path);
  const auto loaded = load_image_file(path);
  ASSERT_TRUE(loaded) << loaded.error();
  Picture ours = pixels_of(loaded);
  Picture theirs = testing::magick_read(path);
  ASSERT_FALSE(theirs.rgba.empty());
  EXPECT_EQ(ours.width, theirs.width);
  EXPECT_EQ(ours.height, theirs.height);
  clear_hidden_colours(ours.rgba);
  clear_hidden_colours(theirs.rgba);
  EXPECT_LE(testing::max_channel_difference(ours.rgba, theirs.rgba), tolerance);
}

TEST_F(ImageImport, ConversionsMatchImageMagick) {
  struct Case {
    const char* name;
    Picture picture;
    std::vector<std::string> options;
    std::string prefix;
    // Largest difference allowed in a channel. 0 asks for identical bytes; 1 leaves room for
    // rounding, as when 16-bit samples become 8-bit or associated alpha is divided out; the JPEG
    // cases get 3.
    int tolerance;
    // Looks for the property the case is about in our own pixels. Agreement with ImageMagick would
    // not reveal a file written without its transparency, since both readers would then see the
    // same opaque pixels.
    std::function<void(const Picture&)> extra;
  };
  const Picture alpha = alpha_picture();
  const Picture opaque = testing::smooth_picture(40, 24);
  const Picture few = palette_picture();
  auto grey = [](const Picture& p) {
    for (size_t i = 0; i < p.rgba.size(); i += 4) {
      ASSERT_EQ(p.rgba[i], p.rgba[i + 1]);
      ASSERT_EQ(p.rgba[i], p.rgba[i + 2]);
    }
  };
  auto opaque_only = [](const Picture& p) {
    for (size_t i = 3; i < p.rgba.size(); i += 4) ASSERT_EQ(p.rgba[i], 255);
  };
  auto has_transparency = [](const Picture& p) {
    bool any = false;
    for (size_t i = 3; i < p.rgba.size(); i += 4) any |= p.rgba[i] == 0;
    EXPECT_TRUE(any);
  };
  auto partial_alpha = [](const Picture& p) {
    bool any = false;
    for (size_t i = 3; i < p.rgba.size(); i += 4) any |= p.rgba[i] > 0 && p.rgba[i] < 255;
    EXPECT_TRUE(any);
  };
  auto both = [](auto f, auto g) {
    // f and g are captured by value because the returned lambda outlives this call's parameters. A
    // failed ASSERT in f leaves only f, so g still runs.
    return [f, g](const Picture& p) {
      f(p);
      g(p);
    };
  };
  const Case cases[] = {
      {"grey-alpha.png",
       alpha,
       {"-colorspace", "Gray", "-define", "png:color-type=4"},
       "",
       0,
       both(grey, partial_alpha)},
      {"deep.png", alpha, {"-depth", "16"}, "PNG64:", 1, partial_alpha},
      {"palette.png", few, {}, "PNG8:", 0, has_transparency},
      {"interlaced.png", alpha, {"-interlace", "PNG"}, "PNG32:", 0, partial_alpha},
      {"progressive.jpg", opaque, {"-interlace", "Plane", "-quality", "90"}, "", 3, opaque_only},
      {"grey.jpg", opaque, {"-colorspace", "Gray"}, "", 3, both(grey, opaque_only)},
      {"cmyk.jpg", opaque, {"-colorspace", "CMYK"}, "", 3, opaque_only},
      {"lzw.tif", alpha, {"-compress", "LZW"}, "", 1, partial_alpha},
      {"tiled.tif", opaque, {"-define", "tiff:tile-geometry=16x16"}, "", 0, opaque_only},
      {"deep.tif", opaque, {"-depth", "16"}, "", 1, opaque_only},
      {"associated.tif", alpha, {"-define", "tiff:alpha=associated"}, "", 1, partial_alpha},
      {"interlaced.gif", few, {"-interlace", "GIF"}, "", 0, has_transparency},
      {"palette.bmp",
       opaque,
       {"-colors", "200", "-type", "Palette", "-compress", "None"},
       "BMP3:",
       0,
       opaque_only},
      {"rgb.bmp", opaque, {"-type", "TrueColor"}, "BMP3:", 0, opaque_only},
      {"rgba.bmp", alpha, {"-type", "TrueColorAlpha"}, "BMP:", 0, partial_alpha},
      {"lossless.webp", alpha, {"-define", "webp:lossless=true"}, "", 0, partial_alpha},
      {"lossy.webp", opaque, {"-quality", "80"}, "", 0, opaque_only},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = make(c.picture, c.options, c.name, c.prefix);
    expect_like_magick(path, c.tolerance);
    if (c.extra) c.extra(pixels_of(load_image_file(path)));
  }
  // A BMP starts with a 14-byte file header, and the bit count sits 14 bytes into the header that
  // follows, hence byte 28. This shows that the file really has palette indices and not 24-bit
  // pixels, which would compare equally well.
  EXPECT_EQ(testing::read_bytes(dir_ / "palette.bmp").at(28), 8) << "8 bits per pixel";

  const std::string rle =
      make(opaque, {"-colors", "200", "-type", "Palette", "-compress", "RLE"}, "rle.bmp", "BMP3:");
  EXPECT_EQ(load_image_file(rle).error(), "unreadable image : BMP RLE");
}

TEST_F(ImageImport, MultiPictureFilesGiveTheirFirstPicture) {
  const Picture first = palette_picture();
  Picture second = first;
  // Red becomes 255 − red. Red is a multiple of 50 here and never equals its own inverse, so the
  // two pictures differ at every visible pixel and the wrong one cannot pass.
  for (size_t i = 0; i < second.rgba.size(); i += 4) second.rgba[i] = 255 - second.rgba[i];
  const std::string a = make(first, {}, "a.png");
  const std::string b = make(second, {}, "b.png");
  for (const char* name : {"anim.gif", "pages.tif"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(testing::convert({"-delay", "10", a, b, dir_ / name}));
    const Picture decoded = pixels_of(load_image_file(dir_ / name));
    // The source itself is the reference, so this comparison does not depend on which picture
    // ImageMagick picks from the file.
    Picture want = first;
    clear_hidden_colours(want.rgba);
    Picture got = decoded;
    clear_hidden_colours(got.rgba);
    EXPECT_EQ(got.rgba, want.rgba);
    expect_like_magick(dir_ / name, 0);
  }
}

TEST_F(ImageImport, ExtensionChoosesTheDecoder) {
  const Picture p = palette_picture();
  const std::string png = make(p, {}, "source.png");
  const std::string jpeg = make(testing::smooth_picture(8, 8), {}, "source.jpg");
  struct Case {
    std::string name;
    std::string copy_of;  // empty: a file with some bytes
    std::string error;    // empty: decodes
  };
  // The name decides: case is ignored, the last dot counts, and a name whose only dot is its first
  // or last character has no extension. The last case is a PNG named .jpg; it goes to the JPEG
  // decoder, which refuses its first two bytes.
  const Case cases[] = {
      {"photo.JPG", jpeg, ""},
      {"photo.JfIf", jpeg, ""},
      {"a.b.png", png, ""},
      {"anim.APNG", png, ""},
      {"photo", png, "unreadable image : unsupported format"},
      {".png", png, "unreadable image : unsupported format"},
      {"trailing.", png, "unreadable image : unsupported format"},
      {"icon.ico", "", "unreadable image : unsupported format"},
      {"pic.tga", "", "unreadable image : unsupported format"},
      {"pic.avif", "", "unreadable image : unsupported format"},
      {"x.jpg", png, "unreadable image : Not a JPEG file: starts with 0x89 0x50"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir_ / c.name;
    if (c.copy_of.empty()) {
      testing::write_bytes(path, {1, 2, 3});
    } else {
      fs::copy_file(c.copy_of, path, fs::copy_options::overwrite_existing);
    }
    const auto loaded = load_image_file(path);
    if (c.error.empty()) {
      EXPECT_TRUE(loaded) << loaded.error();
    } else {
      ASSERT_FALSE(loaded);
      EXPECT_EQ(loaded.error(), c.error);
    }
  }
  EXPECT_EQ(load_image_file(dir_ / "missing.png").error(),
            "unreadable image : No such file or directory");
  fs::create_directory(dir_ / "folder.png");
  EXPECT_EQ(load_image_file(dir_ / "folder.png").error(), "unreadable image : Is a directory");
  // With no extension this could equally be called an unsupported format; the expected message
  // requires the directory to be reported first.
  fs::create_directory(dir_ / "folder");
  EXPECT_EQ(load_image_file(dir_ / "folder").error(), "unreadable image : Is a directory");
  // A pipe would block the editor until someone writes to it.
  ASSERT_EQ(mkfifo((dir_ / "pipe.png").c_str(), 0600), 0);
  // The extension is an accepted one, so the refusal can only come from the kind of file.
  EXPECT_EQ(load_image_file(dir_ / "pipe.png").error(), "unreadable image : not a regular file");

  set_current_language(Language::Fr);
  // Reads the copy that the loop above left under this name.
  EXPECT_EQ(load_image_file(dir_ / "photo").error(), "image illisible : format non pris en charge");
}

TEST_F(ImageImport, ImageMagicksOwnUnsupportedFormatsAreRefusedByName) {
  const Picture p = palette_picture();
  for (const char* name : {"real.ico", "real.tga"}) {
    SCOPED_TRACE(name);
    // These are well-formed files, yet they get the same answer as the three arbitrary bytes that
    // ExtensionChoosesTheDecoder stores under such names.
    const std::string path = make(p, {}, name);
    EXPECT_EQ(load_image_file(path).error(), "unreadable image : unsupported format");
  }
}

TEST_F(ImageImport, SizeGuardSpeaksAloneFromTheHeader) {
  // One-colour 1-bit pictures: tiny files, and never decoded. (ImageMagick's
  // policy caps the sides it writes at 16384, so libpng writes these.)
  const auto one_colour = [&](uint32_t w, uint32_t h, const std::string& name) {
    // At one bit per pixel a row is rounded up to whole bytes: 16385 pixels take 2049.
    testing::write_bytes(dir_ / name,
                         testing::write_png({.width = w,
                                             .height = h,
                                             .color_type = PNG_COLOR_TYPE_GRAY,
                                             .bit_depth = 1,
                                             .rows = {std::vector<uint8_t>((w + 7) / 8)}}));
  };
  one_colour(16385, 10, "wide.png");
  // Both sides are below 16384, but 10000 × 6401 is 64,010,000 pixels, one row more than 64
  // million, which the message rounds to 64 Mpx. wide.png is the opposite case: few pixels, one
  // side too long.
  one_colour(10000, 6401, "big.png");
  EXPECT_EQ(load_image_file(dir_ / "wide.png").error(),
            "dimensions too large (16385\u00d710, max 16384px)");
  set_current_language(Language::Fr);
  EXPECT_EQ(load_image_file(dir_ / "big.png").error(),
            "image trop grande (10000\u00d76401 = 64 Mpx, max 64 Mpx)");
}

TEST_F(ImageImport, MemoryLimitCountsTheFilesOwnSamples) {
  // The limit is 512 MiB and is itself still allowed; one byte more is refused. The check takes a
  // plain count, so no file of that size is needed.
  EXPECT_TRUE(check_decoded_bytes(536'870'912));
  EXPECT_EQ(check_decoded_bytes(536'870'913).error(),
            "memory limit exceeded (536870913 bytes, max 536870912)");
  set_current_language(Language::Fr);
  EXPECT_EQ(check_decoded_bytes(536'870'913).error(),
            "limite de mémoire dépassée (536870913 octets, max 536870912)");
}

// Pictures that Debian packages installed by scripts/install-deps.sh ship.
std::vector<std::string> packaged_pictures() {
  std::vector<std::string> found;
  std::map<std::string, int> per_extension;
  for (const char* package : {"adwaita-icon-theme", "cmake-data", "nodejs", "imagemagick-6-common",
                              "libsdl2-dev", "fp-compiler-3.2.2"}) {
    // The tool's exit status is not looked at, so a package that is not installed adds no pictures
    // and the others still count.
    const auto listing = testing::run_tool("dpkg", {"-L", package});
    std::istringstream lines(listing.out);
    std::string path;
    while (std::getline(lines, path)) {
      const auto format = image_format_for_path(path);
      if (!format || !fs::is_regular_file(path)) continue;
      const std::string ext = fs::path(path).extension().string();
      // The count runs across all packages, so four .png files from the first leave none to take
      // from the next. Extensions count as written: .jpg and .jpeg have separate shares.
      if (per_extension[ext]++ < 4) found.push_back(path);
    }
  }
  return found;
}

TEST_F(ImageImport, PackagedPicturesDecodeLikeImageMagickReadsThem) {
  const auto files = packaged_pictures();
  // A loop over no files would pass, so a machine without these packages has to fail here.
  ASSERT_GE(files.size(), 3u) << "no packaged pictures found";
  for (const std::string& path : files) {
    const auto format = image_format_for_path(path);
    expect_like_magick(path, format == ImageFileFormat::Jpeg ? 3 : 0);
  }
}

// Every way a file may be damaged ends in the unreadable-image text.
void expect_refused_or_decoded(const std::string& path) {
  // A changed byte may sit in metadata or pixel data and leave the file readable, so a successful
  // decode is accepted and only the wording of a refusal is checked. rfind with position 0 tests
  // for a prefix.
  const auto loaded = load_image_file(path);
  if (!loaded) {
    EXPECT_EQ(loaded.error().rfind("unreadable image : ", 0), 0u) << loaded.error();
  }
}

TEST_F(ImageImport, DamagedFilesAreRefusedWithoutCrashing) {
  const Picture p = alpha_picture();
  const Picture few = palette_picture();
  const std::string files[] = {
      make(p, {}, "good.png"),   make(testing::smooth_picture(40, 24), {}, "good.jpg"),
      make(few, {}, "good.gif"), make(p, {"-define", "webp:lossless=true"}, "good.webp"),
      make(p, {}, "good.tif"),   make(p, {"-type", "TrueColorAlpha"}, "good.bmp", "BMP:"),
  };
  // Nothing may reach the terminal: the libraries' own handlers print.
  ::testing::internal::CaptureStderr();
  for (const std::string& good : files) {
    SCOPED_TRACE(good);
    const std::vector<uint8_t> bytes = testing::read_bytes(good);
    ASSERT_GT(bytes.size(), 64u);
    const std::string name = fs::path(good).filename().string();
    // The original name goes last, which keeps the extension and with it the choice of decoder.
    const std::string damaged = dir_ / ("damaged-" + name);

    testing::write_bytes(damaged, {});
    auto loaded = load_image_file(damaged);
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error().rfind("unreadable image : ", 0), 0u) << loaded.error();

    for (size_t cut : {size_t{1}, size_t{8}, size_t{20}, bytes.size() / 4, bytes.size() / 2,
                       bytes.size() * 3 / 4}) {
      SCOPED_TRACE(cut);
      testing::write_bytes(
          damaged,
          std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(cut)));
      loaded = load_image_file(damaged);
      ASSERT_FALSE(loaded) << "a truncated file is refused";
      EXPECT_EQ(loaded.error().rfind("unreadable image : ", 0), 0u) << loaded.error();
    }
    // Samples positions evenly so that large files stay affordable: 1000 bytes are stepped by 10,
    // giving 100 variants, while below 194 bytes the step is 1 and each byte is tried.
    for (size_t at = 0; at < bytes.size(); at += std::max<size_t>(1, bytes.size() / 97)) {
      std::vector<uint8_t> flipped = bytes;
      flipped[at] ^= 0xA5;
      testing::write_bytes(damaged, flipped);
      expect_refused_or_decoded(damaged);
    }
  }
  // The capture began after the good files were made, so what ImageMagick printed while writing
  // them is not counted.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace morv
