// Every picture export shows what the canvas shows: the layers composed as
// the canvas composes them, over nothing, then laid over the page colour,
// so an adjustment layer changes the layers below it and never the page.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "app/app.hpp"
#include "app/commands/document/animation_frames.hpp"
#include "app/document_text.hpp"
#include "app/files/animation_export.hpp"
#include "app/files/export_png.hpp"
#include "app/files/export_preview.hpp"
#include "app/files/multi_size_export.hpp"
#include "app/jobs/long_job.hpp"
#include "io/codecs/image_decoder.hpp"
#include "platform/gui/texture_store.hpp"
#include "platform/os/clock.hpp"
#include "platform/os/file_dialogs.hpp"
#include "platform/os/file_io.hpp"
#include "render/compositor.hpp"
#include "support/temp_folder.hpp"

namespace morv {
namespace {

constexpr uint32_t kW = 64, kH = 40;

// A "photo" of four flat blocks on the left half of the page, the lowest
// one translucent, under an Invert adjustment layer; the right half is the
// bare page.
void photo_under_invert(App& app) {
  app.document.size = {kW, kH};
  app.document_background = {250, 250, 252, 255};
  Raster& photo = app.document.layers[0].raster;
  const uint32_t colours[] = {pack_rgba(200, 40, 30, 255), pack_rgba(20, 160, 90, 255),
                              pack_rgba(40, 60, 220, 255), pack_rgba(240, 200, 20, 128)};
  for (int32_t y = 0; y < int32_t(kH); ++y) {
    for (int32_t x = 0; x < int32_t(kW / 2); ++x) {
      photo.set_pixel(x, y, colours[(y / 10) % 4]);
    }
  }
  Layer invert("Invert", app.document.next_layer_id++);
  invert.adjustment = Adjustment::Preset{AdjustmentPreset::Invert};
  app.document.layers.push_back(std::move(invert));
}

// What the canvas shows: its composite (over nothing) under which the page
// shows through, blended as the canvas's premultiplied draw blends it.
std::vector<uint8_t> canvas_pixels(App& app) {
  CompositorCache cache;
  const auto composite =
      compose_document(cache, document_text(app), app.document, std::nullopt, std::nullopt);
  std::vector<uint8_t> out;
  for (const uint32_t p : composite->pixels()) {
    const uint32_t a = p >> 24;
    for (int c = 0; c < 3; ++c) {
      const uint32_t page = app.document_background[size_t(c)];
      out.push_back(uint8_t(std::min<uint32_t>(255, ((p >> (8 * c)) & 255u) +
                                                        (page * (255 - a) + 127) / 255)));
    }
    out.push_back(255);
  }
  return out;
}

struct Shown {
  uint64_t worst = 0;  // the largest difference of one channel
  double mean = 0;     // the mean difference over every channel
};

Shown compare(std::span<const uint8_t> exported, const std::vector<uint8_t>& canvas) {
  Shown s;
  uint64_t sum = 0;
  for (size_t i = 0; i < canvas.size(); ++i) {
    const uint64_t d = uint64_t(std::abs(int(exported[i]) - int(canvas[i])));
    s.worst = std::max(s.worst, d);
    sum += d;
  }
  s.mean = double(sum) / double(canvas.size());
  return s;
}

TEST(ExportComposite, EveryPictureExportMatchesTheCanvas) {
  testing::TempFolder folder;
  FakeClock clock;
  struct Case {
    const char* name;
    // Runs the export and gives the file it wrote (empty bytes: none).
    std::function<std::vector<uint8_t>(App&, FakeFileDialogs&)> run;
    uint64_t worst;  // allowed: a lossy or palette codec's own error
  };
  const std::string chosen = folder / "chosen";
  const auto written = [&](App& app, const std::string& path) {
    finish_long_job(app);
    const Result<std::string> bytes = read_whole_file(path);
    EXPECT_TRUE(bytes) << app.status.message.value_or("");
    return bytes ? std::vector<uint8_t>(bytes->begin(), bytes->end()) : std::vector<uint8_t>{};
  };
  const auto preview = [](ExportFormat format) {
    return [format](App& app, FakeFileDialogs&) {
      if (!open_export_preview(app, format, false)) return std::vector<uint8_t>{};
      finish_export_preview(app);
      return app.export_preview ? app.export_preview->bytes : std::vector<uint8_t>{};
    };
  };
  // An animation export of the document with two frames added.
  const auto animation = [&](void (*export_frames)(App&, FileDialogs&, const Clock&)) {
    return [&, export_frames](App& app, FakeFileDialogs& d) {
      add_animation_frame(app);
      add_animation_frame(app);
      d.script(chosen);
      export_frames(app, d, clock);
      return written(app, chosen);
    };
  };
  const Case cases[] = {
      {"PNG",
       [&](App& app, FakeFileDialogs& d) {
         d.script(chosen);
         export_png(app, d, clock);
         return written(app, chosen);
       },
       0},
      {"preview PNG", preview(ExportFormat::Png), 0},
      // At the top quality the codec still halves the colour's resolution:
      // its error stays at the blocks' sharp colour edges, while a page
      // composed otherwise would move the mean by tens.
      {"preview JPEG",
       [&](App& app, FakeFileDialogs& d) {
         app.jpeg_quality = 100;
         return preview(ExportFormat::Jpg)(app, d);
       },
       96},
      {"preview WebP", preview(ExportFormat::Webp), 0},
      {"preview GIF", preview(ExportFormat::Gif), 0},
      {"several sizes",
       [&](App& app, FakeFileDialogs& d) {
         app.scale_half = app.scale_2 = app.scale_3 = false;
         app.scale_1 = true;
         app.export_format = ExportFormat::Png;
         d.script(folder.path());
         export_multiple_sizes(app);
         return written(app, folder / "Morvantine-64x40.png");
       },
       0},
      {"animated GIF", animation(export_animated_gif), 0},
      {"animated PNG", animation(export_apng), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    App app;
    auto dialogs = std::make_shared<FakeFileDialogs>();
    app.file_dialogs = dialogs;
    app.textures = std::make_shared<FakeTextureStore>();
    photo_under_invert(app);
    const std::vector<uint8_t> canvas = canvas_pixels(app);
    // The bare page stays the page on the canvas; the photo is inverted.
    EXPECT_EQ(std::vector<uint8_t>(canvas.begin() + (kW - 1) * 4, canvas.begin() + kW * 4),
              (std::vector<uint8_t>{250, 250, 252, 255}));
    EXPECT_EQ(std::vector<uint8_t>(canvas.begin(), canvas.begin() + 4),
              (std::vector<uint8_t>{55, 215, 225, 255}));
    const std::vector<uint8_t> bytes = c.run(app, *dialogs);
    const Result<SharedPixels> decoded = decode_image_pixels(bytes);
    ASSERT_TRUE(decoded) << decoded.error();
    ASSERT_EQ((*decoded)->width, kW);
    ASSERT_EQ((*decoded)->height, kH);
    const Shown shown = compare((*decoded)->bytes, canvas);
    EXPECT_LE(shown.worst, c.worst);
    EXPECT_LT(shown.mean, 2.0);
    std::remove(chosen.c_str());
  }
}

}  // namespace
}  // namespace morv
