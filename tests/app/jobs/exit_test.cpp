// The exit waits only for the work that writes the user's files. Closed the
// way the window runner closes it (on_exit, then the App destroyed) while a
// background job runs on a document that keeps it busy for seconds, the
// editor ends within a second; closed while a save or a settings write
// runs, it ends with the file written.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/app.hpp"
#include "app/app_settings.hpp"
#include "app/commands/pixels/filter_commands.hpp"
#include "app/files/background_saves.hpp"
#include "app/files/dropped_files.hpp"
#include "app/files/export_png.hpp"
#include "app/files/project_commands.hpp"
#include "app/jobs/exit_jobs.hpp"
#include "app/jobs/export_preview_job.hpp"
#include "app/jobs/long_job.hpp"
#include "jobs/one_slot_job.hpp"
#include "io/codecs/png_codec.hpp"
#include "io/project_file.hpp"
#include "io/recovery.hpp"
#include "io/snapshot_writer.hpp"
#include "platform/os/clock.hpp"
#include "platform/os/file_dialogs.hpp"
#include "platform/os/file_io.hpp"
#include "platform/os/process_runner.hpp"
#include "prefs/kept_settings.hpp"
#include "prefs/settings_store.hpp"
#include "render/composite_job.hpp"
#include "render/raster_ahead.hpp"
#include "render/thumbnail_job.hpp"
#include "support/long_stroke.hpp"
#include "support/reader_inputs.hpp"
#include "support/temp_folder.hpp"

namespace morv {
namespace {

using SteadyClock = std::chrono::steady_clock;

// What "within a second" allows the exit's own wait: the jobs below would
// run for several seconds on a fast machine, and a cancelled one stops at
// its next cancel point, milliseconds away even on two loaded cores. The
// sanitizer build runs every step several times slower: the second is the
// optimised build's to hold, and there the bound only catches a wait that
// never looks at the cancel.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr double kExitBoundSeconds = 5.0;
#else
constexpr double kExitBoundSeconds = 1.0;
#endif

// Pixels no encoder squeezes and no filter skips.
std::vector<uint8_t> noise_bytes(uint32_t width, uint32_t height, uint32_t seed) {
  std::vector<uint8_t> bytes(size_t{width} * height * 4);
  uint32_t x = seed * 2654435761u + 1u;
  for (size_t i = 0; i < bytes.size(); i += 4) {
    x = x * 1664525u + 1013904223u;
    bytes[i] = static_cast<uint8_t>(x >> 24);
    bytes[i + 1] = static_cast<uint8_t>(x >> 16);
    bytes[i + 2] = static_cast<uint8_t>(x >> 8);
    bytes[i + 3] = 255;
  }
  return bytes;
}

// A photo-sized page of noise layers.
Document photo_document(uint32_t side, uint32_t layers) {
  Document doc;
  doc.size = {side, side};
  for (uint32_t i = 0; i < layers; ++i) {
    doc.layers.emplace_back("L" + std::to_string(i), i + 1);
    doc.layers.back().raster = Raster::from_rgba(0, 0, side, side, noise_bytes(side, side, i));
  }
  doc.next_layer_id = layers + 1;
  return doc;
}

// Hundreds of wide strokes across a large page, each drawn in full.
Document drawing_document() {
  constexpr uint32_t kSide = 4000;
  Document doc;
  doc.size = {kSide, kSide};
  doc.layers.emplace_back("L", 1);
  for (uint32_t s = 0; s < 300; ++s) {
    Stroke stroke{.id = s + 1, .color = {static_cast<uint8_t>(s), 30, 200, 200}, .base_width = 24};
    for (uint32_t i = 0; i < 60; ++i) {
      const float x = static_cast<float>(i) / 59.0f * static_cast<float>(kSide);
      stroke.points.push_back({{x, static_cast<float>((s * 37 + i * 53) % kSide)}, 1.0f});
    }
    doc.layers[0].strokes.push_back(std::move(stroke));
  }
  doc.next_layer_id = 2;
  return doc;
}

// One stroke of a million points wandering over the page, crossing itself
// everywhere: its coverage is one long piece of work on one layer.
Document scribble_document() {
  constexpr uint32_t kSide = 2000;
  Document doc;
  doc.size = {kSide, kSide};
  doc.layers.emplace_back("L", 1);
  Stroke stroke{.id = 1, .color = {200, 40, 40, 255}, .base_width = 8};
  stroke.points.reserve(1'000'000);
  uint32_t x = 12345;
  for (uint32_t i = 0; i < 1'000'000; ++i) {
    x = x * 1664525u + 1013904223u;
    stroke.points.push_back({{static_cast<float>(x >> 21) * (kSide / 2048.0f),
                              static_cast<float>((x >> 10) & 2047u) * (kSide / 2048.0f)},
                             1.0f});
  }
  doc.layers[0].strokes.push_back(std::move(stroke));
  doc.next_layer_id = 2;
  return doc;
}

// Forty kilobytes of SVG that draw 480,000 short strokes, each turned by a
// hundred rotations, through nested references to one group of forty: the
// walk reads every copy's transform, the conversion makes every stroke.
void write_svg_of_repeats(const std::string& path) {
  std::ofstream out(path);
  out << "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink'"
         " width='1000' height='1000'><defs><g id='g1'>";
  for (int i = 0; i < 40; ++i) {
    out << "<path d='M0 0 l3 4' fill='none' stroke='black' transform='";
    for (int r = 0; r < 100; ++r) out << "rotate(1)";
    out << "'/>";
  }
  out << "</g>";
  for (int level = 2; level <= 3; ++level) {
    out << "<g id='g" << level << "'>";
    for (int i = 0; i < 20; ++i) out << "<use xlink:href='#g" << level - 1 << "'/>";
    out << "</g>";
  }
  out << "</defs>";
  for (int i = 0; i < 30; ++i) out << "<use xlink:href='#g3'/>";
  out << "</svg>";
}

// A file chooser that is another program's window nobody answers.
class UnansweredDialogs final : public FileDialogs {
 public:
  std::optional<std::string> open_file(const std::vector<FileFilter>&) override { return wait(); }
  std::optional<std::string> save_file(const std::string&,
                                       const std::vector<FileFilter>&) override {
    return wait();
  }
  std::optional<std::string> pick_folder() override { return wait(); }
  bool answers_off_interface_thread() const override { return true; }

 private:
  std::optional<std::string> wait() {
    runner_.run("sleep", {"600"}, std::chrono::hours(1));
    return std::nullopt;
  }
  PosixProcessRunner runner_;
};

// An App in a temporary HOME, closed as the window runner closes it.
struct Closing {
  testing::TempFolder home;
  FakeEnv env = home.home_env();
  std::shared_ptr<FakeFileDialogs> dialogs = std::make_shared<FakeFileDialogs>();
  FakeClock clock;
  // Set just before the exit begins.
  std::atomic<bool> exiting{false};
  std::string recovery;  // the App's own recovery copy
  std::unique_ptr<App> app = std::make_unique<App>();

  Closing() {
    app->env = &env;
    app->file_dialogs = dialogs;
    app->clock = &clock;
    recovery = *recovery_path(env, app->recovery.own_name);
  }
  // The document as just opened: nothing unsaved, so that the exit has no
  // copy to write.
  void open(Document document) {
    app->document = std::move(document);
    app->saved_revision = app->history.revision;
  }
  // The runner's exit path; the seconds it took.
  double close() {
    exiting = true;
    const SteadyClock::time_point start = SteadyClock::now();
    EXPECT_TRUE(app->on_exit());
    app.reset();
    return std::chrono::duration<double>(SteadyClock::now() - start).count();
  }
};

void expect_project(const std::string& path, size_t layers) {
  const Result<Document> read = open_project(path);
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read->layers.size(), layers);
}

struct Case {
  const char* name;
  // Starts the job on the App.
  std::function<void(Closing&)> start;
  // For work that writes the user's files: what the exit must leave
  // written. None for a job the exit cancels, which must not hold it.
  std::function<void(const Closing&)> written;
  // What a cancelled job must leave as it was.
  std::function<void(const Closing&)> left = [](const Closing&) {};
};

std::vector<Case> cases() {
  return {
      {"a filter",
       [](Closing& c) {
         Document doc = photo_document(64, 1);
         ImageItem image{.id = 7, .size = {4096, 4096}};
         image.pixels = make_pixels(4096, 4096, noise_bytes(4096, 4096, 7));
         doc.layers[0].images.push_back(std::move(image));
         c.open(std::move(doc));
         c.app->selection.insert(7);
         apply_filter_to_selected_images(*c.app, AdjustmentPreset::OilPainting);
         ASSERT_TRUE(c.app->long_job.job->running());
       }},
      {"an open",
       [](Closing& c) {
         const std::string path = c.home / "big.json";
         ASSERT_TRUE(write_project_file(path, testing::long_stroke_document()));
         open_project_at(*c.app, path);
         ASSERT_TRUE(c.app->long_job.job->running());
       }},
      {"an open of twenty thousand small layers",
       [](Closing& c) {
         Document doc;
         doc.size = {2000, 1500};
         for (uint32_t i = 1; i <= 20'000; ++i) {
           doc.layers.emplace_back("L" + std::to_string(i), i);
           doc.layers.back().raster = Raster::from_rgba(0, 0, 16, 16, noise_bytes(16, 16, i));
         }
         doc.next_layer_id = 20'001;
         const std::string path = c.home / "layers.json";
         ASSERT_TRUE(write_project_file(path, doc));
         open_project_at(*c.app, path);
         ASSERT_TRUE(c.app->long_job.job->running());
       }},
      {"a picture import",
       [](Closing& c) {
         const std::string path = c.home / "big.png";
         const auto png = encode_png_rgba(1024, 1024, noise_bytes(1024, 1024, 3));
         ASSERT_TRUE(png);
         ASSERT_TRUE(write_file_atomically(
             path, std::string_view(reinterpret_cast<const char*>(png->data()), png->size())));
         // Many pictures at once: the decodes of a very large one.
         import_picture_files(*c.app, std::vector<std::string>(60, path));
         ASSERT_TRUE(c.app->long_job.job->running());
       }},
      {"a PSD import",
       [](Closing& c) {
         // Seconds of decoding a few hundred kilobytes of zip, then the page
         // composed under see-through layers.
         const std::string path = c.home / "layers.psd";
         ASSERT_TRUE(testing::write_zip_psd(path, 3000, 24, 0, 128));
         import_document_file(*c.app, path, ImportedKind::Psd);
         ASSERT_TRUE(c.app->long_job.job->running());
       }},
      {"an SVG import",
       [](Closing& c) {
         const std::string path = c.home / "repeats.svg";
         write_svg_of_repeats(path);
         import_document_file(*c.app, path, ImportedKind::Svg);
         ASSERT_TRUE(c.app->long_job.job->running());
       }},
      {"an SVG import of an even-odd path of twenty thousand squares",
       [](Closing& c) {
         // Refused before the polygon library's join, which no cancel reaches.
         const std::string path = c.home / "squares.svg";
         ASSERT_TRUE(write_file_atomically(path, testing::overlapping_squares_svg(20'000)));
         import_document_file(*c.app, path, ImportedKind::Svg);
         ASSERT_TRUE(c.app->long_job.job->running());
       }},
      {"an export over an older file",
       [](Closing& c) {
         c.open(photo_document(4096, 1));
         ASSERT_TRUE(write_file_atomically(c.home / "out.png", "older"));
         c.dialogs->script(c.home / "out.png");
         export_png(*c.app, *c.dialogs, c.clock);
         ASSERT_TRUE(c.app->long_job.job->running());
       },
       nullptr,
       [](const Closing& c) {
         // Written through a temporary: the old file whole, nothing beside it.
         const Result<std::string> kept = read_whole_file(c.home / "out.png");
         ASSERT_TRUE(kept);
         EXPECT_EQ(*kept, "older");
         EXPECT_EQ(regular_files_in(c.home.path()).size(), 1u);
       }},
      {"a file chooser nobody answers",
       [](Closing& c) {
         c.app->file_dialogs = std::make_shared<UnansweredDialogs>();
         open_project_dialog(*c.app);
         ASSERT_TRUE(c.app->long_job.job->running());
       }},
      {"the export preview",
       [](Closing& c) {
         c.app->export_preview_jobs.start({photo_document(4096, 2), Rgb{250, 250, 250}}, "",
                                          true);
         ASSERT_EQ(c.app->export_preview_jobs.running(), 1u);
       }},
      {"the layer thumbnails",
       [](Closing& c) {
         c.open(drawing_document());
         ASSERT_TRUE(c.app->thumbnail_job.job->start(c.app->document, 1));
       }},
      {"the layer thumbnails of a million-point scribble",
       [](Closing& c) {
         c.open(scribble_document());
         ASSERT_TRUE(c.app->thumbnail_job.job->start(c.app->document, 1));
       }},
      {"the canvas's composite",
       [](Closing& c) {
         Document doc = photo_document(4096, 2);
         doc.layers.emplace_back("A", 3);
         doc.layers.back().adjustment = Adjustment{Adjustment::Bokeh{40.0f, 0.5f}};
         c.open(std::move(doc));
         c.app->composite_job = std::make_unique<CompositeJob>();
         ASSERT_TRUE(c.app->composite_job->start(c.app->document, c.app->compositor_cache, 1));
       }},
      {"the raster made ahead",
       [](Closing& c) {
         c.open(photo_document(4096, 1));
         // Made again and again: the time a page far larger than a test may
         // hold would take.
         c.app->compositor_cache.raster_ahead =
             std::make_shared<RasterAhead>([](const Raster& raster, Size2u size) {
               PremulImage image;
               for (int i = 0; i < 100; ++i) image = premultiplied_raster(raster, size);
               return image;
             });
         const Layer& layer = c.app->document.layers[0];
         ASSERT_TRUE(c.app->compositor_cache.raster_ahead->start(layer.id, layer.raster,
                                                                 c.app->document.size));
       }},
      {"the autosave",
       [](Closing& c) {
         c.app->document = photo_document(4096, 1);
         c.app->saved_revision.reset();
         ASSERT_TRUE(start_background_save(*c.app, BackgroundSaves::Kind::Autosave));
       },
       [](const Closing& c) { expect_project(c.recovery, 1); }},
      {"a project save",
       [](Closing& c) {
         c.open(photo_document(4096, 1));
         start_project_save(*c.app, c.home / "saved.json");
         ASSERT_TRUE(c.app->background_saves.writer->busy());
       },
       [](const Closing& c) { expect_project(c.home / "saved.json", 1); }},
      {"a settings write",
       [](Closing& c) {
         // A disk that takes the write only once the exit has begun: the
         // file holds it afterwards only if the exit waited for it.
         c.app->kept_settings = std::make_shared<KeptSettings>(
             Settings{}, [&c, path = settings_path(c.env)](const SettingsChange& change) {
               const auto until = SteadyClock::now() + std::chrono::seconds(10);
               while (!c.exiting && SteadyClock::now() < until) std::this_thread::yield();
               return save_settings(path, change);
             });
         set_layers_panel_width(*c.app, 333.0f);
       },
       [](const Closing& c) { EXPECT_EQ(load_settings(c.env).layers_panel_width, 333.0f); }},
  };
}

TEST(Exit, WaitsForTheWritersOfTheUsersFilesAndCancelsEveryOtherJob) {
  for (const Case& job : cases()) {
    SCOPED_TRACE(job.name);
    Closing closing;
    job.start(closing);
    if (::testing::Test::HasFatalFailure()) return;
    const double seconds = closing.close();
    if (job.written) {
      job.written(closing);
    } else {
      EXPECT_LT(seconds, kExitBoundSeconds);
      job.left(closing);
    }
  }
}

// The window's end leaves the document, its steps and the canvas's pictures
// to the system, which takes them back at once; the App's destruction frees
// none of them.
TEST(Exit, TheProcessEndLeavesTheDocumentAndItsStepsUnfreed) {
  Closing closing;
  closing.open(photo_document(64, 2));
  App& app = *closing.app;
  // One layer held by the document, the other by the step that deleted it.
  const std::weak_ptr<const Tile> kept = app.document.layers[0].raster.shared_tile({0, 0});
  const std::weak_ptr<const Tile> deleted = app.document.layers[1].raster.shared_tile({0, 0});
  app.history.push_edit(app.document, DeleteLayer{1, app.document.layers[1]});
  leave_documents_to_exit(app);
  closing.close();
  EXPECT_FALSE(kept.expired());
  EXPECT_FALSE(deleted.expired());
}

}  // namespace
}  // namespace morv
