// Hostile inputs through the editor's own entry points (drop, paste, LUT
// load), each in a child process capped at 1.5 GB of address space: the entry
// point refuses with its error and leaves the document as it was, or succeeds
// within the memory budget; it never ends the process. Time and peak memory of
// every case are printed.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/jobs/long_job.hpp"
#include "app/commands/document/document_actions.hpp"
#include "app/commands/pixels/image_look_commands.hpp"
#include "app/files/clipboard_paste.hpp"
#include "app/files/dropped_files.hpp"
#include "app/frame_stages.hpp"
#include "app/jobs/long_job.hpp"
#include "format/document_json.hpp"
#include "base/i18n.hpp"
#include "model/image_size.hpp"
#include "platform/os/system_clipboard.hpp"
#include "support/capped_child.hpp"
#include "support/image_tools.hpp"
#include "support/temp_folder.hpp"

namespace morv {
namespace {

using testing::write_bytes;

// ---- building the inputs (in the parent)

struct Bytes {
  std::vector<uint8_t> out;
  void u8(uint32_t v) { out.push_back(static_cast<uint8_t>(v)); }
  void be16(uint32_t v) { u8(v >> 8), u8(v); }
  void be32(uint32_t v) { be16(v >> 16), be16(v & 0xffff); }
  void le16(uint32_t v) { u8(v), u8(v >> 8); }
  void le32(uint32_t v) { le16(v & 0xffff), le16(v >> 16); }
  void text(std::string_view t) { out.insert(out.end(), t.begin(), t.end()); }
  void bytes(const std::vector<uint8_t>& b) { out.insert(out.end(), b.begin(), b.end()); }
};

// zlib (PSD channels) or gzip (SVG files) of `size` bytes repeating `unit`.
std::vector<uint8_t> deflated(const std::string& head, const std::string& unit, uint64_t count,
                              const std::string& tail, bool gzip) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, gzip ? 31 : 15, 9, Z_DEFAULT_STRATEGY), Z_OK);
  std::vector<uint8_t> out;
  std::vector<uint8_t> buffer(1 << 16);
  std::string block;
  while (block.size() < (1u << 20)) block += unit;
  const uint64_t per_block = block.size() / unit.size();
  auto feed = [&](const std::string& piece, int flush) {
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.data()));
    z.avail_in = static_cast<uInt>(piece.size());
    do {
      z.next_out = buffer.data();
      z.avail_out = static_cast<uInt>(buffer.size());
      deflate(&z, flush);
      out.insert(out.end(), buffer.data(), buffer.data() + (buffer.size() - z.avail_out));
    } while (z.avail_out == 0);
  };
  feed(head, Z_NO_FLUSH);
  for (uint64_t done = 0; done < count; done += per_block) {
    const uint64_t n = std::min(per_block, count - done);
    feed(n == per_block ? block : block.substr(0, n * unit.size()), Z_NO_FLUSH);
  }
  feed(tail, Z_FINISH);
  deflateEnd(&z);
  return out;
}

void psd_header(Bytes& b, uint32_t width, uint32_t height, uint32_t channels) {
  b.text("8BPS");
  b.be16(1);
  b.bytes(std::vector<uint8_t>(6, 0));
  b.be16(channels);
  b.be32(height);
  b.be32(width);
  b.be16(8);
  b.be16(3);  // RGB
  b.be32(0);  // colour mode data
  b.be32(0);  // image resources
}

// 16 layers of 8000 × 8000 whose zip channels are real (zeros): 3 MB that
// decode to 4 GB.
void psd_16_layers(const std::string& path) {
  constexpr uint32_t kSide = 8000;
  constexpr int kLayers = 16;
  const std::vector<uint8_t> zeros = deflated("", std::string(1, '\0'), uint64_t{kSide} * kSide, "", false);
  Bytes info;
  info.be16(kLayers);
  for (int i = 0; i < kLayers; ++i) {
    info.be32(0), info.be32(0), info.be32(kSide), info.be32(kSide);
    info.be16(3);
    for (int c = 0; c < 3; ++c) info.be16(c), info.be32(static_cast<uint32_t>(2 + zeros.size()));
    info.text("8BIMnorm");
    info.u8(255), info.u8(0), info.u8(0), info.u8(0);
    info.be32(12);  // extra: no mask, no blending ranges, an empty name padded to 4
    info.be32(0), info.be32(0), info.be32(0);
  }
  for (int i = 0; i < kLayers * 3; ++i) info.be16(2), info.bytes(zeros);
  Bytes b;
  psd_header(b, kSide, kSide, 3);
  b.be32(static_cast<uint32_t>(info.out.size() + 4));
  b.be32(static_cast<uint32_t>(info.out.size()));
  b.bytes(info.out);
  b.be16(0);
  write_bytes(path, b.out);
}

// No layer, and 3.5 MB of noise claiming a zip-compressed merged image of 56
// channels of 8000 × 8000 (3.6 GB once inflated).
void psd_merged_noise(const std::string& path) {
  Bytes b;
  psd_header(b, 8000, 8000, 56);
  b.be32(0);  // no layer section
  b.be16(2);
  uint32_t state = 12345;
  for (uint32_t i = 0; i < (7u << 19); ++i) {
    state = state * 1103515245u + 12345u;
    b.u8(state >> 24);
  }
  write_bytes(path, b.out);
}

// One path of `cubics` relative curves, each long enough to sample to 160
// points, in a gzip file of a few tens of kilobytes.
void svg_cubics(const std::string& path, uint64_t cubics) {
  write_bytes(path, deflated("<svg xmlns='http://www.w3.org/2000/svg' width='1000' height='1000'>"
                             "<path fill='none' stroke='black' d='M0 0",
                             " c1 1 2 2 640 0", cubics, "'/></svg>", true));
}

// One text of 80 MB, gzip.
void svg_long_text(const std::string& path) {
  write_bytes(path, deflated("<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>"
                             "<text x='0' y='10'>",
                             "a", uint64_t{80} << 20, "</text></svg>", true));
}

// A PNG header claiming 8000 × 8000 before one short IDAT.
void png_claiming(const std::string& path) {
  auto chunk = [](Bytes& b, const char* type, const std::vector<uint8_t>& data) {
    b.be32(static_cast<uint32_t>(data.size()));
    const size_t start = b.out.size();
    b.text(type);
    b.bytes(data);
    b.be32(static_cast<uint32_t>(crc32(0, b.out.data() + start, static_cast<uInt>(b.out.size() - start))));
  };
  Bytes ihdr;
  ihdr.be32(8000), ihdr.be32(8000);
  ihdr.out.insert(ihdr.out.end(), {8, 6, 0, 0, 0});
  Bytes b;
  b.out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  chunk(b, "IHDR", ihdr.out);
  chunk(b, "IDAT", deflated("", std::string(1, '\0'), 200, "", false));
  chunk(b, "IEND", {});
  write_bytes(path, b.out);
}

// A 1 KB run-length bitmap of 16000 × 4000 that ends at once: every pixel
// is skipped, so a few bytes stand for 64 million pixels.
std::vector<uint8_t> rle_bitmap() {
  Bytes b;
  b.text("BM");
  b.le32(14 + 40 + 1024 + 2), b.le32(0), b.le32(14 + 40 + 1024);
  b.le32(40), b.le32(16000), b.le32(4000), b.le16(1), b.le16(8), b.le32(1);  // RLE8
  b.le32(0), b.le32(2835), b.le32(2835), b.le32(0), b.le32(0);
  for (int i = 0; i < 256; ++i) b.le32(static_cast<uint32_t>(i * 0x010101));
  b.u8(0), b.u8(1);  // end of bitmap
  return b.out;
}

// A 2³ table followed by 128 MB of samples it never declared.
void cube_past_count(const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  out << "LUT_3D_SIZE 2\n";
  const std::string block = [] {
    std::string s;
    for (int i = 0; i < (1 << 16); ++i) s += "0 0 0\n";
    return s;
  }();
  for (uint64_t written = 0; written < (uint64_t{128} << 20); written += block.size()) out << block;
}

// ---- the table

struct HostileCase {
  const char* name;
  const char* file;  // the input's name in the inputs folder, "" for none
  std::function<void(const std::string& path)> build;
  std::function<void(App&, const std::string& path)> act;
  bool refused;              // else accepted within the budget
  std::string message_part;  // of the status line (English)
  uint64_t peak_mb = 0;      // 0: the cap only
};

void drop(App& app, const std::string& path) {
  open_dropped_files(app, {path});
  while (long_job_running(app)) finish_long_job(app);
}

const std::vector<HostileCase>& hostile_cases() {
  static const std::vector<HostileCase> cases = {
      {"psd_16_layers_of_64_mpx", "layers.psd", psd_16_layers, drop, true,
       "PSD too large for this computer's memory ("},
      // Its picture, texture and composed page are judged before its zip.
      {"psd_merged_zip_of_56_channels", "noise.psd", psd_merged_noise, drop, true,
       "PSD too large for this computer's memory (", 600},
      {"svg_1m_cubics_gzip", "cubics1m.svg", [](const std::string& p) { svg_cubics(p, 1'000'000); },
       drop, true, std::to_string(kMaxSvgPoints) + " points", 800},
      {"svg_4m_cubics_gzip", "cubics4m.svg", [](const std::string& p) { svg_cubics(p, 4'000'000); },
       drop, true, std::to_string(kMaxSvgPoints) + " points"},
      {"svg_text_of_80_mb", "text.svg", svg_long_text, drop, true,
       "SVG too large for this computer's memory ("},
      // Its pixels and their texture are judged from the header alone.
      {"png_claiming_64_mpx", "claim.png", png_claiming, drop, true,
       "Picture too large for this computer's memory (", 600},
      {"clipboard_rle_bitmap_of_64_mpx", "", nullptr,
       [](App& app, const std::string&) {
         auto clipboard = std::make_shared<FakeSystemClipboard>();
         clipboard->offer("image/bmp", rle_bitmap());
         app.system_clipboard = clipboard;
         paste_clipboard_image(app);
         finish_long_job(app);
       },
       false, "Image pasted from clipboard.", 800},
      {"cube_past_its_declared_count", "past.cube", cube_past_count,
       [](App& app, const std::string& path) {
         import_lut(app, path);
         finish_long_job(app);
       },
       true, "found more than 8", 400},
  };
  return cases;
}

// The child: one case on an editor holding a drawn stroke.
TEST(HostileImports, DISABLED_OneCase) {
  const auto name = testing::capped_case_name();
  if (!name) GTEST_SKIP() << "run by EachIsRefusedOrFitsUnderTheCap";
  const HostileCase* found = nullptr;
  for (const HostileCase& c : hostile_cases()) {
    if (*name == c.name) found = &c;
  }
  ASSERT_NE(found, nullptr) << *name;
  set_current_language(Language::En);
  App app;
  app.document = make_blank_document(640, 480);
  Stroke stroke;
  stroke.id = 7;
  stroke.points = {{{10, 10}, 4.0f}, {{200, 120}, 4.0f}};
  stroke.base_width = 4.0f;
  app.document.layers.at(0).strokes.push_back(stroke);
  const std::string before = write_document_json(app.document, Layout::Compact);
  found->act(app, testing::capped_inputs_folder() + "/" + found->file);
  const std::string message = app.status.message.value_or("");
  testing::report_capped_case((app.status.error ? "error: " : "ok: ") + message);
  EXPECT_EQ(app.status.error, found->refused) << message;
  EXPECT_NE(message.find(found->message_part), std::string::npos) << message;
  if (app.status.error) {
    EXPECT_EQ(write_document_json(app.document, Layout::Compact), before);
    EXPECT_FALSE(app.loaded_lut);
  }
}

TEST(HostileImports, EachIsRefusedOrFitsUnderTheCap) {
  const std::vector<HostileCase>& cases = hostile_cases();
  std::vector<testing::CappedRun> runs(cases.size());
  testing::for_each_capped(cases.size(), [&](size_t i) {
    const HostileCase& c = cases[i];
    testing::TempFolder inputs;
    if (c.build) c.build(inputs / c.file);
    runs[i] = testing::run_capped_case("HostileImports.DISABLED_OneCase", c.name, inputs.path());
  });
  for (size_t i = 0; i < cases.size(); ++i) {
    const HostileCase& c = cases[i];
    const testing::CappedRun& run = runs[i];
    SCOPED_TRACE(c.name);
    std::printf("[ hostile  ] %-32s %s  %s\n", c.name, run.figures().c_str(), run.report.c_str());
    EXPECT_TRUE(run.passed()) << "exit " << run.exit_code << ", signal " << run.signal << ": "
                              << run.report;
    // The sanitizer's shadow memory and quarantine change the peak.
    if (c.peak_mb > 0 && testing::kCapAddressSpace) {
      EXPECT_LT(run.peak_rss_bytes, c.peak_mb << 20) << run.figures();
    }
  }
}

}  // namespace
}  // namespace morv
