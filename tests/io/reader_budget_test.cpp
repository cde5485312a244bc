// Every reader of outside data asks the memory budget before it builds from
// its input: with a budget of 1 MB, inputs that would take a few megabytes
// are refused with the reader's own text and the budget's figures, and the
// same inputs read with no budget.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "format/document_json.hpp"
#include "base/i18n.hpp"
#include "io/codecs/byte_source.hpp"
#include "io/codecs/dib_codec.hpp"
#include "io/codecs/image_decoder.hpp"
#include "io/codecs/png_codec.hpp"
#include "io/image_import.hpp"
#include "io/memory_budget.hpp"
#include "io/project_file.hpp"
#include "io/psd_import.hpp"
#include "io/svg_import.hpp"
#include "support/image_tools.hpp"
#include "editing/cube_lut.hpp"

namespace morv {
namespace {

std::span<const uint8_t> bytes_of(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// A PSD of 1000 × 1000 without layers whose raw merged image is all there.
std::vector<uint8_t> psd_1000() {
  std::vector<uint8_t> out = {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0, 0, 3};
  for (uint32_t v : {1000u, 1000u}) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
  }
  out.insert(out.end(), {0, 8, 0, 3});
  out.insert(out.end(), 12, 0);  // colour mode data, resources, layer section: empty
  out.insert(out.end(), {0, 0});  // raw
  out.insert(out.end(), size_t{3} * 1000 * 1000, 128);
  return out;
}

// A 32-bit bitmap of 1000 × 1000 as the clipboard gives it.
std::vector<uint8_t> dib_1000() {
  std::vector<uint8_t> out(124, 0);
  auto put = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  put(0, 124);
  put(4, 1000);
  put(8, 1000);
  out[12] = 1;
  out[14] = 32;
  out.resize(out.size() + size_t{4} * 1000 * 1000, 60);
  return out;
}

std::string cube_of(int n) {
  std::string text = "LUT_3D_SIZE " + std::to_string(n) + "\n";
  for (int i = 0; i < n * n * n; ++i) text += "0.5 0.5 0.5\n";
  return text;
}

struct BudgetCase {
  const char* name;
  // The reader's error, or "" when it read.
  std::function<std::string()> read;
  const char* refusal;  // the reader's own text before the figures
};

TEST(ReaderBudget, RefusedPastTheBudgetWithFiguresAndReadWithout) {
  set_current_language(Language::En);
  const std::vector<uint8_t> psd = psd_1000();
  const std::vector<uint8_t> dib = dib_1000();
  const std::string svg_text = "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
                               "<text y='5'>" + std::string(100'000, 'a') + "</text></svg>";
  const std::string svg_curves = [] {
    std::string s = "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
                    "<path fill='none' stroke='black' d='M0 0";
    for (int i = 0; i < 2000; ++i) s += " c1 1 2 2 640 0";
    return s + "'/></svg>";
  }();
  const std::vector<uint8_t> png_pixels(size_t{1000} * 1000 * 4, 77);
  const auto png = encode_png_rgba(1000, 1000, png_pixels);
  ASSERT_TRUE(png);
  const std::string cube = cube_of(48);  // 110,592 samples of 12 bytes
  const auto lut_budget = [](uint64_t bytes) {
    return MemoryBudget::process().ask(bytes, "LUT too large");
  };
  const BudgetCase cases[] = {
      {"PSD", [&] { auto d = import_psd_bytes(psd); return d ? "" : d.error(); },
       "PSD too large for this computer's memory ("},
      {"SVG text",
       [&] { auto d = import_svg_bytes(bytes_of(svg_text)); return d ? "" : d.error(); },
       "SVG too large for this computer's memory ("},
      {"SVG curves, before sampling",
       [&] { auto d = import_svg_bytes(bytes_of(svg_curves)); return d ? "" : d.error(); },
       "SVG too large for this computer's memory ("},
      {"picture",
       [&] {
         MemorySource source(*png);
         auto p = decode_picture_pixels(ImageFileFormat::Png, source);
         return p ? "" : p.error();
       },
       "Picture too large for this computer's memory ("},
      {"clipboard bitmap",
       [&] {
         const DibReading r = read_clipboard_dib(dib);
         EXPECT_NE(r.outcome, DibReading::Outcome::Refused);
         return r.outcome == DibReading::Outcome::Decoded ? "" : r.message;
       },
       "Picture too large for this computer's memory ("},
      {"LUT",
       [&] {
         auto r = parse_cube_lut(cube, lut_budget);
         auto* e = std::get_if<std::string>(&r);
         return e ? *e : "";
       },
       "LUT too large ("},
  };
  for (const BudgetCase& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryBudget::set_process_limit_for_tests(uint64_t{1} << 20);
    const std::string refused = c.read();
    EXPECT_EQ(refused.rfind(c.refusal, 0), 0u) << refused;
    EXPECT_NE(refused.find(" MB needed, 1 MB available)"), std::string::npos) << refused;
    MemoryBudget::set_process_limit_for_tests(0);
    EXPECT_EQ(c.read(), "");
  }
  MemoryBudget::set_process_limit_for_tests(UINT64_MAX);
  set_current_language(Language::Fr);
}

// Each file reader, handed a file that needs more memory than the budget,
// says so with its own subject and the two figures in the interface's
// language, whichever of its steps refused: the file too large to be held,
// its pixels, or the document it makes.
TEST(ReaderBudget, EveryFileReaderNamesTheBudgetWithItsOwnSubject) {
  testing::TempDir dir;
  const std::string psd_path = dir / "big.psd";
  testing::write_bytes(psd_path, psd_1000());
  const std::string svg_path = dir / "wide.svg";
  const std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' width='2000' height='2000'>"
                          "<rect width='10' height='10' fill='red'/></svg>";
  testing::write_bytes(svg_path, std::vector<uint8_t>(svg.begin(), svg.end()));
  const std::string png_path = dir / "big.png";
  const auto png = encode_png_rgba(1000, 1000, std::vector<uint8_t>(size_t{1000} * 1000 * 4, 77));
  ASSERT_TRUE(png);
  testing::write_bytes(png_path, *png);
  const std::string project_path = dir / "wide.json";
  Document wide;
  wide.size = {2000, 2000};
  wide.layers.emplace_back("Fond", 1);
  wide.next_layer_id = 2;
  const std::string json = write_document_json(wide, Layout::Compact);
  testing::write_bytes(project_path, std::vector<uint8_t>(json.begin(), json.end()));

  struct Case {
    const char* name;
    uint64_t budget;
    std::function<std::string()> read;  // the reader's error, or "" when it read
    const char* fr;
    const char* en;
  };
  const auto error_of = [](const auto& result) { return result ? std::string() : result.error(); };
  const Case cases[] = {
      {"PSD larger than the budget", 1, [&] { return error_of(import_psd(psd_path)); },
       "PSD trop lourd pour la mémoire de cet ordinateur (3 Mo nécessaires, 1 Mo disponibles)",
       "PSD too large for this computer's memory (3 MB needed, 1 MB available)"},
      // The file, its picture and the picture's texture: one opaque layer is
      // drawn as it is, never composed.
      {"PSD whose pixels pass the budget", 5, [&] { return error_of(import_psd(psd_path)); },
       "PSD trop lourd pour la mémoire de cet ordinateur (16 Mo nécessaires, 5 Mo disponibles)",
       "PSD too large for this computer's memory (16 MB needed, 5 MB available)"},
      {"SVG whose document passes the budget", 1, [&] { return error_of(import_svg(svg_path)); },
       "SVG trop lourd pour la mémoire de cet ordinateur (",
       "SVG too large for this computer's memory ("},
      {"picture", 1, [&] { return error_of(load_image_file(png_path)); },
       "Image trop lourde pour la mémoire de cet ordinateur (4 Mo nécessaires, 1 Mo disponibles)",
       "Picture too large for this computer's memory (4 MB needed, 1 MB available)"},
      {"project", 1,
       [&] { return error_of(open_project(project_path, MemoryBudget::process().limit())); },
       "Projet trop lourd pour la mémoire de cet ordinateur (",
       "Project too large for this computer's memory ("},
  };
  for (const Case& c : cases) {
    for (const Language language : {Language::Fr, Language::En}) {
      SCOPED_TRACE(::testing::Message() << c.name << (language == Language::Fr ? " fr" : " en"));
      set_current_language(language);
      MemoryBudget::set_process_limit_for_tests(c.budget << 20);
      const std::string refused = c.read();
      const std::string expected = language == Language::Fr ? c.fr : c.en;
      EXPECT_EQ(refused.substr(0, expected.size()), expected) << refused;
      EXPECT_NE(refused.find(language == Language::Fr ? " Mo disponibles)" : " MB available)"),
                std::string::npos)
          << refused;
      MemoryBudget::set_process_limit_for_tests(0);
      EXPECT_EQ(c.read(), "");
    }
  }
  MemoryBudget::set_process_limit_for_tests(UINT64_MAX);
  set_current_language(Language::Fr);
}

// A decoder holds more than the picture: a progressive JPEG's coefficients,
// a TIFF strip, the file and a second copy for WebP and BMP. With a budget
// above the picture alone, those are refused with the figures of the whole;
// files decoded row by row still read.
TEST(ReaderBudget, DecodersAskForWhatTheyHoldBesideThePicture) {
  set_current_language(Language::En);
  testing::TempDir dir;
  struct Case {
    const char* name;
    ImageFileFormat format;
    std::vector<std::string> options;
    bool refused;
  };
  const Case cases[] = {
      {"baseline.jpg", ImageFileFormat::Jpeg, {}, false},
      {"progressive.jpg", ImageFileFormat::Jpeg, {"-interlace", "Plane"}, true},
      {"strips.tif", ImageFileFormat::Tiff, {"-compress", "zip", "-define", "tiff:rows-per-strip=8"}, false},
      {"one-strip.tif",
       ImageFileFormat::Tiff,
       {"-compress", "zip", "-define", "tiff:rows-per-strip=1000"},
       true},
      {"lossy.webp", ImageFileFormat::Webp, {"-quality", "80"}, true},
      {"rgb.bmp", ImageFileFormat::Bmp, {"-type", "TrueColor"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir / c.name;
    std::vector<std::string> args = {"-size", "1000x1000", "plasma:", "-depth", "8"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(path);
    ASSERT_TRUE(testing::convert(args));
    const std::vector<uint8_t> bytes = testing::read_bytes(path);
    const auto decode = [&] {
      MemorySource source(bytes);
      auto p = decode_picture_pixels(c.format, source);
      return p ? std::string() : p.error();
    };
    // The picture alone is 3.8 MB.
    MemoryBudget::set_process_limit_for_tests(uint64_t{5} << 20);
    const std::string refused = decode();
    if (c.refused) {
      EXPECT_EQ(refused.rfind("Picture too large for this computer's memory (", 0), 0u) << refused;
      EXPECT_NE(refused.find(" MB needed, 5 MB available)"), std::string::npos) << refused;
    } else {
      EXPECT_EQ(refused, "");
    }
    MemoryBudget::set_process_limit_for_tests(0);
    EXPECT_EQ(decode(), "");
  }
  MemoryBudget::set_process_limit_for_tests(UINT64_MAX);
  set_current_language(Language::Fr);
}

}  // namespace
}  // namespace morv
