// Each reader's memory estimate held against what it really takes: every
// input is opened through the editor's own entry point (drop, project open)
// in a child process under an address-space cap, and drawn for two canvas
// frames; the child reports the largest amount the memory budget was asked
// for (through ask(), or an allows() that let it be: a refused one builds
// nothing of it) and the peak of its address space over
// what it held before. The oversized texts run under the caps of small and
// large machines and end in a clear refusal or a drawn canvas, never in the
// end of the process.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/canvas/canvas_document.hpp"
#include "app/canvas/imgui_painter.hpp"
#include "app/files/dropped_files.hpp"
#include "app/files/project_commands.hpp"
#include "imgui.h"
#include "io/base64.hpp"
#include "io/codecs/png_codec.hpp"
#include "io/memory_budget.hpp"
#include "io/project_file.hpp"
#include "platform/gui/texture_store.hpp"
#include "platform/os/memory.hpp"
#include "support/capped_child.hpp"
#include "support/headless_imgui.hpp"
#include "support/image_tools.hpp"
#include "support/project_home.hpp"
#include "support/reader_inputs.hpp"
#include "support/temp_folder.hpp"

namespace morv {
namespace {

constexpr uint64_t kMB = uint64_t{1} << 20;

// ---- inputs, written by the parent

void psd(const std::string& path, uint32_t side, int layers, uint32_t canvas = 0,
         uint8_t opacity = 255) {
  ASSERT_TRUE(testing::write_zip_psd(path, side, layers, canvas, opacity));
}

void svg_text(const std::string& path, uint64_t bytes) {
  std::ofstream out(path);
  out << "<svg xmlns='http://www.w3.org/2000/svg' width='400' height='100'><text x='0' y='10'>";
  const std::string block(1 << 20, 'a');
  for (uint64_t n = 0; n < bytes; n += block.size()) out << block;
  out << "</text></svg>";
}

void png(const std::string& path, uint32_t side) {
  const std::vector<uint8_t> row(size_t{side} * 4, 0x7f);
  const auto bytes = encode_png_rgba(side, side, [&](uint32_t) { return row.data(); });
  ASSERT_TRUE(bytes);
  testing::write_bytes(path, *bytes);
}

// `layers` layers of one side² picture each, stored as a hand-written file
// may hold it (the editor itself stores whole tiles), spread over the page.
void project_pictures(const std::string& path, int layers, uint32_t side, uint32_t page) {
  std::vector<uint8_t> pixels(size_t{side} * side * 4);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7 + i / 4096);
  const auto png = encode_png_rgba(side, side, [&](uint32_t y) {
    return pixels.data() + size_t{y} * side * 4;
  });
  ASSERT_TRUE(png);
  const StoredText text(base64_encode(*png));
  Document doc;
  doc.size = {page, page};
  const int32_t per_row = std::max<int32_t>(1, static_cast<int32_t>(page / side));
  for (int i = 0; i < layers; ++i) {
    Layer& layer = doc.layers.emplace_back("L" + std::to_string(i), uint64_t(i + 1));
    layer.raster_png = text;
    layer.raster_origin = {static_cast<int32_t>(side) * (i % per_row),
                           static_cast<int32_t>(side) * (i / per_row % per_row)};
  }
  doc.next_layer_id = uint64_t(layers) + 1;
  ASSERT_TRUE(write_project_file(path, doc));
}

void project_text(const std::string& path, uint64_t chars) {
  Document doc;
  doc.size = {1000, 800};
  doc.layers.emplace_back("L", 1);
  doc.layers[0].texts.push_back(
      TextItem{.id = 2, .pos = {10, 10}, .text = std::string(chars, 'a'), .size = 14});
  doc.next_layer_id = 2;
  ASSERT_TRUE(write_project_file(path, doc));
}

// ---- the child

uint64_t status_kib(const char* key) {
  std::ifstream status("/proc/self/status");
  for (std::string word; status >> word;) {
    if (word == key) {
      uint64_t kib = 0;
      status >> kib;
      return kib;
    }
  }
  return 0;
}

// Two frames of the canvas as the editor draws it, on a toolkit draw list.
std::string draw_canvas(App& app) {
  testing::HeadlessImGui gui;
  app.textures = std::make_shared<FakeTextureStore>();
  app.canvas_rect = {{0, 0}, {1000, 700}};
  app.document_screen_box = {{0, 0}, {1000, 700}};
  const ViewTransform view{{0, 0}, 1.0f, 0.0f};
  for (int frame = 0; frame < 2; ++frame) {
    gui.frame([&] {
      ImGui::Begin("canvas");
      ImGuiPainter painter(ImGui::GetWindowDrawList());
      draw_document_content(app, painter, painter, view, frame, 0.0);
      ImGui::End();
    });
  }
  return app.compositor_cache.composite_texture ? "composed" : "direct";
}

struct Input {
  const char* name;
  const char* file;
  std::function<void(const std::string&)> build;
};

const std::vector<Input>& inputs() {
  static const std::vector<Input> all = {
      {"psd 6 zip layers 2000²", "layers.psd", [](const std::string& p) { psd(p, 2000, 6); }},
      {"psd raw merged 3000²", "merged.psd", [](const std::string& p) { psd(p, 3000, 0); }},
      {"png 16²", "tiny.png", [](const std::string& p) { png(p, 16); }},
      {"svg 300k cubics", "cubics.svg",
       [](const std::string& p) { testing::write_svg_cubics(p, 300'000); }},
      {"svg text 8 MB", "text8.svg", [](const std::string& p) { svg_text(p, 8 * kMB); }},
      {"png 4000²", "big.png", [](const std::string& p) { png(p, 4000); }},
      {"project text 8 M", "text8.json", [](const std::string& p) { project_text(p, 8'000'000); }},
      // Each 16² picture fills a tile of 256².
      {"project 1 layer 16²", "layer1.json",
       [](const std::string& p) { project_pictures(p, 1, 16, 4000); }},
      {"project 300 layers 16²", "layers300.json",
       [](const std::string& p) { project_pictures(p, 300, 16, 4000); }},
      {"psd 2000 layers 64² on 7800²", "layers2000.psd",
       [](const std::string& p) { psd(p, 64, 2000, 7800); }},
      {"psd 4 zip layers 3000² at half opacity", "half.psd",
       [](const std::string& p) { psd(p, 3000, 4, 0, 128); }},
      {"project 8192² picture on 4000²", "big.json",
       [](const std::string& p) { project_pictures(p, 1, 8192, 4000); }},
      {"svg text 200 MB", "text200.svg", [](const std::string& p) { svg_text(p, 200 * kMB); }},
      {"project 20000 layers 16²", "layers20000.json",
       [](const std::string& p) { project_pictures(p, 20000, 16, 8000); }},
      {"project text 20 M", "text20.json",
       [](const std::string& p) { project_text(p, 20'000'000); }},
  };
  return all;
}

TEST(ReaderPeaks, DISABLED_OneInput) {
  const auto name = testing::capped_case_name();
  if (!name) GTEST_SKIP() << "run by the capped tables";
  fit_allocator_to_address_cap();
  const Input* input = nullptr;
  for (const Input& i : inputs()) {
    if (*name == i.name) input = &i;
  }
  ASSERT_NE(input, nullptr) << *name;
  testing::ProjectHome h;
  set_current_language(Language::En);
  const std::string path = testing::capped_inputs_folder() + "/" + input->file;
  const uint64_t before_kib = status_kib("VmSize:");
  MemoryBudget::take_largest_ask();
  if (std::string_view(input->file).ends_with(".json")) {
    open_project_at(h.app, path);
  } else {
    open_dropped_files(h.app, {path});
  }
  h.finish_jobs();
  const uint64_t open_ask = MemoryBudget::take_largest_ask();
  const std::string status = h.app.status.message.value_or("");
  const std::string drawn = h.app.status.error ? "refused" : draw_canvas(h.app);
  const uint64_t peak_mb = (status_kib("VmPeak:") - before_kib) >> 10;
  const uint64_t ask = std::max(open_ask, MemoryBudget::take_largest_ask());
  testing::report_capped_case(std::to_string(ask / kMB) + " " + std::to_string(open_ask / kMB) +
                              " " + std::to_string(peak_mb) + " " + drawn + " " + status);
}

struct Reported {
  // The largest ask of the open and the frames, and of the open alone.
  uint64_t estimate_mb = 0, open_estimate_mb = 0, peak_mb = 0;
  std::string drawn, status;
};

Reported parse(const std::string& line) {
  Reported r;
  char drawn[16] = {};
  int used = 0;
  std::sscanf(line.c_str(), "%lu %lu %lu %15s %n", &r.estimate_mb, &r.open_estimate_mb, &r.peak_mb,
              drawn, &used);
  r.drawn = drawn;
  r.status = line.substr(std::min<size_t>(static_cast<size_t>(used), line.size()));
  return r;
}

testing::CappedRun run_input(const std::string& name, uint64_t cap) {
  for (const Input& i : inputs()) {
    if (name != i.name) continue;
    testing::TempFolder folder;
    i.build(folder / i.file);
    return testing::run_capped_case("ReaderPeaks.DISABLED_OneInput", name, folder.path(), cap);
  }
  ADD_FAILURE() << name;
  return {};
}

// What a reader is allowed beyond its estimate: a quarter of it (the
// allocator's rounding and arenas, the job threads' stacks, the transient
// copies no estimate names), and the fixed cost of the editor's first frames
// (fonts, the toolkit, threads), which the tiny picture measures at about
// 145 MB.
constexpr uint64_t kMarginPercent = 25;
constexpr uint64_t kFixedMB = 160;

TEST(ReaderPeaks, EachEstimateCoversItsPeak) {
  // The tiny picture shows the fixed cost itself.
  const std::vector<std::string> names = {"png 16²",
                                          "psd 6 zip layers 2000²",
                                          "psd raw merged 3000²",
                                          "svg 300k cubics",
                                          "svg text 8 MB",
                                          "png 4000²",
                                          "project text 8 M",
                                          "project 1 layer 16²",
                                          "project 300 layers 16²",
                                          "psd 2000 layers 64² on 7800²",
                                          "psd 4 zip layers 3000² at half opacity",
                                          "project 8192² picture on 4000²"};
  std::vector<testing::CappedRun> runs(names.size());
  testing::for_each_capped(names.size(), [&](size_t i) {
    runs[i] = run_input(names[i], uint64_t{6} << 30);
  });
  for (size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    const Reported r = parse(runs[i].report);
    std::printf("[ peaks    ] %-24s estimate %5lu MB (open %5lu MB), peak %5lu MB, %s, %s %s\n",
                names[i].c_str(), r.estimate_mb, r.open_estimate_mb, r.peak_mb,
                runs[i].figures().c_str(), r.drawn.c_str(), r.status.c_str());
    ASSERT_TRUE(runs[i].passed()) << "signal " << runs[i].signal << ": " << runs[i].report;
    EXPECT_NE(r.drawn, "refused") << r.status;
    if (testing::kCapAddressSpace) {
      EXPECT_LE(r.peak_mb, r.estimate_mb * (100 + kMarginPercent) / 100 + kFixedMB) << r.status;
      // What fits is admitted: no open counts twice what it builds.
      EXPECT_LE(r.open_estimate_mb, 2 * r.peak_mb) << r.status;
    }
  }
}

// One at a time: under the larger cap each may hold gigabytes.
TEST(ReaderPeaks, HugeTextsAreRefusedOrDrawnUnderSmallAndLargeCaps) {
  for (const char* name : {"svg text 200 MB", "project text 20 M", "project 20000 layers 16²"}) {
    for (const uint64_t cap_mb : {uint64_t{3584}, uint64_t{9216}}) {
      SCOPED_TRACE(std::string(name) + " under " + std::to_string(cap_mb) + " MB");
      const testing::CappedRun run = run_input(name, cap_mb * kMB);
      const Reported r = parse(run.report);
      std::printf("[ huge     ] %-20s cap %5lu MB: estimate %5lu MB, peak %5lu MB, %s, %s: %s\n",
                  name, cap_mb, r.estimate_mb, r.peak_mb, run.figures().c_str(), r.drawn.c_str(),
                  r.status.c_str());
      ASSERT_TRUE(run.passed()) << "signal " << run.signal << ": " << run.report;
      if (r.drawn == "refused") {
        EXPECT_NE(r.status.find("too large for this computer's memory ("), std::string::npos);
      } else {
        EXPECT_EQ(r.drawn, "composed");
      }
      if (std::string_view(name).starts_with("project 20000 layers")) {
        // Its 5 GB of tiles fit under neither cap, which is known from the
        // pictures' headers before any is decoded: the refusal holds the
        // file's text and its parse beside the fixed cost, not the pictures
        // decoded up to the budget.
        EXPECT_EQ(r.drawn, "refused");
        EXPECT_LE(r.peak_mb, kFixedMB + 100);
      }
    }
  }
}

}  // namespace
}  // namespace morv
