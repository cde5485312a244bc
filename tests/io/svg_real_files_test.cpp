// SVG files written by other programs: every icon of the Adwaita theme
// imports, and those drawn with features the import keeps look as an
// independent renderer draws them; the ImageMagick logo (gzip, clip paths,
// rotated one-letter texts in transformed groups) and a few Tango icons
// import with their shapes and texts where they belong.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <mutex>

#include "base/i18n.hpp"
#include "io/svg_import.hpp"
#include "jobs/parallel.hpp"
#include "render/compositor.hpp"
#include "render/text_fixture.hpp"
#include "support/image_tools.hpp"

namespace morv {
namespace {

namespace fs = std::filesystem;

std::string read_text(const std::string& path) {
  std::vector<uint8_t> bytes = testing::read_bytes(path);
  return {bytes.begin(), bytes.end()};
}

Result<Document> import_text(const std::string& text) {
  return import_svg_bytes({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

// Takes the root's `name="number"` (or with 'px' / single quotes) out of
// `root` and returns the number, or "" when the root has none.
// What the import leaves out, so such files are not compared.
constexpr const char* kUnsupported[] = {"clip-path", "mask", "filter"};

std::string take_length(std::string& root, const std::string& name) {
  for (size_t at = root.find(name); at != std::string::npos; at = root.find(name, at + 1)) {
    if (at == 0 || !std::isspace(static_cast<unsigned char>(root[at - 1]))) continue;
    size_t i = at + name.size();
    while (i < root.size() && std::isspace(static_cast<unsigned char>(root[i]))) ++i;
    if (i >= root.size() || root[i] != '=') continue;
    ++i;
    while (i < root.size() && std::isspace(static_cast<unsigned char>(root[i]))) ++i;
    if (i >= root.size() || (root[i] != '"' && root[i] != '\'')) continue;
    const char quote = root[i++];
    const size_t digits = i;
    while (i < root.size() && (std::isdigit(static_cast<unsigned char>(root[i])) || root[i] == '.')) {
      ++i;
    }
    if (i == digits) continue;
    const std::string number = root.substr(digits, i - digits);
    if (root.compare(i, 2, "px") == 0) i += 2;
    if (i >= root.size() || root[i] != quote) continue;
    root.erase(at - 1, i + 1 - (at - 1));
    return number;
  }
  return "";
}

// The file with its root at 256 × 256: its own width and height give way,
// and become the view box when it has none.
std::string at_256(const std::string& text) {
  const size_t start = text.find("<svg");
  const size_t end = text.find('>', start);
  std::string root = text.substr(start, end - start);
  const std::string width = take_length(root, "width");
  const std::string height = take_length(root, "height");
  std::string extra = " width='256' height='256'";
  if (root.find("viewBox") == std::string::npos && !width.empty() && !height.empty()) {
    extra += " viewBox='0 0 " + width + " " + height + "'";
  }
  return text.substr(0, start) + root + extra + text.substr(end);
}

class SvgRealFiles : public ::testing::Test {
 protected:
  void SetUp() override { set_current_language(Language::En); }
  void TearDown() override { set_current_language(Language::Fr); }

  // The imported document flattened over white.
  std::vector<uint8_t> render(const Document& document) { return render(document, text_); }
  static std::vector<uint8_t> render(const Document& document, test::TextFixture& text) {
    CompositorCache cache;
    auto flat = flatten_document_rgba(cache, text.context(), document, Rgb{255, 255, 255});
    return flat ? flat->bytes : std::vector<uint8_t>{};
  }

  // rsvg-convert's drawing of the file at 256 × 256 over white.
  std::vector<uint8_t> reference(const std::string& svg_path,
                                 const std::string& name = "reference") {
    const std::string png = dir_ / (name + ".png");
    if (!testing::run_tool("rsvg-convert",
                           {"-w", "256", "-h", "256", "-b", "white", "-o", png, svg_path})
             .ok) {
      return {};
    }
    std::vector<uint8_t> bytes = testing::read_bytes(png);
    int x = 0, y = 0, channels = 0;
    uint8_t* pixels =
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &x, &y, &channels, 4);
    if (!pixels) return {};
    std::vector<uint8_t> out(pixels, pixels + size_t(x) * size_t(y) * 4);
    stbi_image_free(pixels);
    return out;
  }

  test::TextFixture text_;
  testing::TempDir dir_;
};

// Share of pixels where some colour channel differs by more than 64.
double differing_share(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  if (a.size() != b.size() || a.empty()) return 1.0;
  size_t differing = 0;
  for (size_t i = 0; i < a.size(); i += 4) {
    for (size_t c = 0; c < 3; ++c) {
      if (std::abs(int{a[i + c]} - int{b[i + c]}) > 64) {
        ++differing;
        break;
      }
    }
  }
  return static_cast<double>(differing) / static_cast<double>(a.size() / 4);
}

// The icons differ from the reference only along anti-aliased edges: at
// most 0.05 % of their pixels. Sub-paths joined by slivers make hundreds of
// icons differ by 5 % to 40 %, so a bound of 0.5 % keeps a wide margin on
// both sides.
constexpr double kMaxDifferingShare = 0.005;

// What one icon gave: the import of the file as it is and of its copy at
// 256 × 256, and the share of pixels that differ from the reference.
struct IconOutcome {
  std::string import_error;
  bool unsupported = false;
  std::string scaled_error;
  Size2u scaled_size;
  double share = 1.0;
};

TEST_F(SvgRealFiles, AdwaitaIconsImportAndMatchAnIndependentRenderer) {
  const fs::path root = "/usr/share/icons/Adwaita";
  if (!fs::exists(root)) GTEST_SKIP() << "adwaita-icon-theme is not installed";
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.path().extension() == ".svg" && !entry.is_symlink()) {
      files.push_back(entry.path().string());
    }
  }
  std::sort(files.begin(), files.end());
  ASSERT_GT(files.size(), 100u);
  // The icons are independent and most of the time goes to the reference
  // renderer's process: they are drawn on every core, each in its own files
  // and with a text engine no other thread uses at the time; the checks
  // then read the outcomes in the files' order on this thread.
  std::vector<IconOutcome> outcomes(files.size());
  std::mutex engines_mutex;
  std::vector<std::unique_ptr<test::TextFixture>> engines;
  parallel_each(files.size(), [&](size_t i) {
    IconOutcome& o = outcomes[i];
    const std::string text = read_text(files[i]);
    auto document = import_text(text);
    if (!document) {
      o.import_error = document.error();
      return;
    }
    o.unsupported = std::any_of(std::begin(kUnsupported), std::end(kUnsupported),
                                [&](const char* word) { return text.find(word) != std::string::npos; });
    if (o.unsupported) return;
    const std::string copy = at_256(text);
    const std::string copy_path = dir_ / ("copy-" + std::to_string(i) + ".svg");
    testing::write_bytes(copy_path, std::vector<uint8_t>(copy.begin(), copy.end()));
    auto scaled = import_text(copy);
    if (!scaled) {
      o.scaled_error = scaled.error();
      return;
    }
    o.scaled_size = scaled->size;
    std::unique_ptr<test::TextFixture> engine;
    {
      std::lock_guard lock(engines_mutex);
      if (!engines.empty()) {
        engine = std::move(engines.back());
        engines.pop_back();
      }
    }
    if (!engine) engine = std::make_unique<test::TextFixture>();
    const std::vector<uint8_t> drawn = render(*scaled, *engine);
    {
      std::lock_guard lock(engines_mutex);
      engines.push_back(std::move(engine));
    }
    o.share = differing_share(drawn, reference(copy_path, "reference-" + std::to_string(i)));
  });
  size_t compared = 0;
  std::vector<std::string> outliers;
  std::vector<std::pair<double, std::string>> shares;
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string& file = files[i];
    const IconOutcome& o = outcomes[i];
    SCOPED_TRACE(file);
    ASSERT_TRUE(o.import_error.empty()) << o.import_error;
    if (o.unsupported) continue;
    ASSERT_TRUE(o.scaled_error.empty()) << o.scaled_error;
    ASSERT_EQ(o.scaled_size, (Size2u{256, 256}));
    ++compared;
    shares.emplace_back(o.share, file);
    if (o.share > kMaxDifferingShare) outliers.push_back(file + " " + std::to_string(o.share));
  }
  EXPECT_GT(compared, 500u);
  std::sort(shares.rbegin(), shares.rend());
  for (size_t i = 0; i < std::min<size_t>(5, shares.size()); ++i) {
    std::printf("worst %.4f %s\n", shares[i].first, shares[i].second.c_str());
  }
  for (const std::string& o : outliers) ADD_FAILURE() << o;
}

// Small files showing what the import once got wrong: outlines rounded by
// smoothing, rules of a dark-theme @media block applied always, a closed
// curve sampled by its chord of 0 into nothing, an even-odd donut filled in.
// Each looks as the independent renderer draws it.
TEST_F(SvgRealFiles, CraftedFilesMatchAnIndependentRenderer) {
  const std::string head =
      "<svg xmlns='http://www.w3.org/2000/svg' width='256' height='256' viewBox='0 0 64 64'>";
  struct Case {
    const char* name;
    std::string body;
  };
  const Case cases[] = {
      {"rectangle outline and zigzag",
       "<rect x='8' y='8' width='48' height='30' fill='none' stroke='#000' stroke-width='3'"
       " stroke-linejoin='miter'/>"
       "<path d='M8 50 L16 58 L24 50 L32 58 L40 50 L48 58 L56 50' fill='none' stroke='#c00'"
       " stroke-width='2'/>"},
      {"dark-theme favicon",
       "<style>circle { fill: #1a73e8 } path { fill: #ffffff }"
       " @media (prefers-color-scheme: dark) { circle { fill: #ffffff } path { fill: #1a73e8 }"
       " @supports (color: red) { circle { fill: #ffffff } } }</style>"
       "<circle cx='32' cy='32' r='28'/><path d='M20 20 H44 V44 H20 z'/>"},
      {"teardrop drawn as one curve back to its start",
       "<path fill='#c33' d='M32 6 C62 50 2 50 32 6 z'/>"},
      {"same-direction donut",
       "<path fill-rule='evenodd' fill='#286'"
       " d='M32 4 A28 28 0 1 1 31.99 4 z M32 16 A16 16 0 1 1 31.99 16 z'/>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = head + c.body + "</svg>";
    const std::string path = dir_ / "crafted.svg";
    testing::write_bytes(path, std::vector<uint8_t>(text.begin(), text.end()));
    auto document = import_text(text);
    ASSERT_TRUE(document) << document.error();
    EXPECT_LE(differing_share(render(*document), reference(path)), kMaxDifferingShare);
  }
}

TEST_F(SvgRealFiles, ImageMagickLogo) {
  const std::string path = "/usr/share/icons/hicolor/scalable/apps/display-im6.q16.svgz";
  if (!fs::exists(path)) GTEST_SKIP() << "imagemagick's icon is not installed";
  auto document = import_svg(path);
  ASSERT_TRUE(document) << document.error();
  const Layer& layer = document->layers[0];
  EXPECT_GT(layer.strokes.size(), 500u);
  // One text per letter, each moved by its group's transform to where it
  // belongs on the arc: left to right across the upper left of the picture,
  // in the drawing's scale.
  std::string letters;
  for (const TextItem& t : layer.texts) letters += t.text;
  EXPECT_EQ(letters, "ImageMagick");
  for (size_t i = 0; i < layer.texts.size(); ++i) {
    const TextItem& t = layer.texts[i];
    SCOPED_TRACE(i);
    EXPECT_NEAR(t.size, 60.75f, 0.1f);
    if (i > 0) {
      EXPECT_GT(t.pos.x, layer.texts[i - 1].pos.x);
    }
    EXPECT_GT(t.pos.y, 0.0f);
    EXPECT_LT(t.pos.y, document->size.height / 2.0f);
  }
  EXPECT_GT(layer.texts.back().pos.x - layer.texts.front().pos.x, document->size.width / 3.0f);
}

TEST_F(SvgRealFiles, TangoIcons) {
  const std::vector<std::string> names = {
      "/usr/share/icons/Tango/scalable/apps/internet-web-browser.svg",
      "/usr/share/icons/Tango/scalable/devices/computer.svg",
      "/usr/share/icons/Tango/scalable/places/user-trash.svg",
      "/usr/share/icons/Tango/scalable/actions/edit-find.svg",
  };
  for (const std::string& path : names) {
    SCOPED_TRACE(path);
    if (!fs::exists(path)) continue;
    auto document = import_svg(path);
    ASSERT_TRUE(document) << document.error();
    EXPECT_GT(document->layers[0].strokes.size(), 5u);
    // The drawing covers a good part of its picture.
    const std::vector<uint8_t> pixels = render(*document);
    size_t inked = 0;
    for (size_t i = 0; i < pixels.size(); i += 4) {
      if (pixels[i] < 250 || pixels[i + 1] < 250 || pixels[i + 2] < 250) ++inked;
    }
    EXPECT_GT(inked, pixels.size() / 4 / 10);
  }
}

}  // namespace
}  // namespace morv
