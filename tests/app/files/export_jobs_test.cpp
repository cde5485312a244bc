// Every export that encodes in the background: a finished one writes the
// bytes the encoder gives for the flattened document, a cancelled one leaves
// the file already at its path as it was and reports nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "app/app.hpp"
#include "app/commands/document/animation_frames.hpp"
#include "app/document_text.hpp"
#include "app/files/animation_export.hpp"
#include "app/files/export_png.hpp"
#include "app/files/multi_size_export.hpp"
#include "app/files/vector_exports.hpp"
#include "app/jobs/long_job.hpp"
#include "io/animated_gif.hpp"
#include "io/apng_writer.hpp"
#include "io/embedded_pixels.hpp"
#include "io/picture_encode.hpp"
#include "io/svg_export.hpp"
#include "io/pdf_vector.hpp"
#include "platform/os/file_io.hpp"
#include "support/deadline.hpp"
#include "support/temp_folder.hpp"

namespace morv {
namespace {

namespace fs = std::filesystem;

std::string text_of(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

std::string file_text(const std::string& path) {
  const Result<std::string> read = read_whole_file(path);
  return read ? *read : std::string("(unreadable)");
}

// A document whose one image is noise: every encoder works hard on it, long
// enough that a cancel given right after the start reaches the job before
// its write.
struct ExportJobFixture : ::testing::Test {
  ExportJobFixture() : env(home.home_env()) {
    fs::create_directories(home / "Desktop");
    clock.wall = 1700000000.75;
    constexpr uint32_t kSide = 768;
    app.document.size = {kSide, kSide};
    app.document_background = {30, 60, 90, 255};
    std::vector<uint8_t> noise(size_t{kSide} * kSide * 4);
    uint32_t state = 12345;
    for (size_t i = 0; i < noise.size(); ++i) {
      state = state * 1664525u + 1013904223u;
      noise[i] = i % 4 == 3 ? 255 : static_cast<uint8_t>(state >> 24);
    }
    ImageItem image{.id = 5, .pos = {0, 0}, .size = {float(kSide), float(kSide)}, .z = 1};
    image.pixels = make_pixels(kSide, kSide, std::move(noise));
    app.document.layers[0].images.push_back(std::move(image));
    add_animation_frame(app);
    add_animation_frame(app);
  }

  FlatImage flat() {
    const Rgba page = app.document_background;
    return *flatten_document_rgba(app.compositor_cache, document_text(app), app.document,
                                  Rgb{page[0], page[1], page[2]});
  }
  std::vector<uint8_t> animation(decltype(&encode_apng) encode) {
    const std::vector<ExportPicture> frames = *render_export_frames(app);
    std::vector<AnimationPicture> pictures;
    for (const ExportPicture& p : frames) {
      pictures.push_back({{p.picture.bytes.data(), p.picture.width, p.picture.height},
                          std::max(p.delay_ms, 20u)});
    }
    return *encode(pictures);
  }

  // The environment with a job gate whose file `point` ("before" or
  // "after") holds every job there until it is removed or the job cancelled.
  FakeEnv held_at(const char* point) {
    const std::string gate = home / "gate";
    fs::create_directories(gate);
    EXPECT_TRUE(write_file_atomically(gate + "/" + point, ""));
    FakeEnv gated = env;
    gated.set("MORV_JOB_GATE", gate);
    return gated;
  }

  testing::TempFolder home;
  FakeEnv env;
  FakeClock clock;
  App app;
  std::shared_ptr<FakeFileDialogs> dialogs = std::make_shared<FakeFileDialogs>();
};

TEST_F(ExportJobFixture, FinishedGiveTheEncodersBytesCancelledLeaveTheFileAlone) {
  app.file_dialogs = dialogs;
  const Rgb page{30, 60, 90};
  const std::string chosen = home / "chosen.out";
  const std::string desktop = home / "Desktop/Morvantine-1700000000";
  struct Case {
    const char* name;
    std::function<void()> run;
    std::string path;  // where the finished export writes
    std::function<std::vector<uint8_t>()> direct;
  };
  const Case cases[] = {
      {"png", [&] { export_png(app, *dialogs, clock); }, chosen,
       [&] {
         const FlatImage f = flat();
         return *encode_image(f.width, f.height, f.bytes, ExportFormat::Png, app.jpeg_quality);
       }},
      {"gif", [&] { export_animated_gif(app, *dialogs, clock); }, chosen,
       [&] { return animation(encode_animated_gif); }},
      {"apng", [&] { export_apng(app, *dialogs, clock); }, chosen,
       [&] { return animation(encode_apng); }},
      {"sizes", [&] { export_multiple_sizes(app); }, home / "Morvantine-768x768.png",
       [&] {
         const FlatImage f = flat();
         return *encode_image(f.width, f.height, f.bytes, ExportFormat::Png, app.jpeg_quality);
       }},
      {"svg", [&] { export_svg(app, env, clock); }, desktop + ".svg",
       [&] {
         Document doc = app.document;
         EXPECT_TRUE(encode_document_pixels(doc));
         const std::string text = build_svg_text(doc, page);
         return std::vector<uint8_t>(text.begin(), text.end());
       }},
      {"pdf", [&] { export_vector_pdf(app, env, clock); }, desktop + "-vector.pdf",
       [&] { return build_vector_pdf(app.document, page, app.jpeg_quality); }},
  };
  // The cancelled jobs are held before their work until the cancel reaches
  // them: on a busy machine a job could otherwise end before it.
  FakeEnv gated = held_at("before");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool dialog_path = c.path == chosen;
    const bool on_desktop = c.path.starts_with(home / "Desktop");
    // Cancelled: the earlier file keeps its bytes, and the cancel is said.
    ASSERT_TRUE(write_file_atomically(c.path, "older"));
    dialogs->script(dialog_path ? chosen : home.path());
    app.status = {};
    app.env = &gated;
    c.run();
    ASSERT_TRUE(long_job_running(app));
    ASSERT_TRUE(cancel_long_job(app));
    finish_long_job(app);
    app.env = &env;
    EXPECT_EQ(file_text(c.path), "older");
    EXPECT_EQ(app.status.message.value_or(""), "Annulé : « " + app.long_job.name + " ».");
    EXPECT_EQ(std::distance(fs::directory_iterator(home / "Desktop"), fs::directory_iterator()),
              on_desktop ? 1 : 0);

    // Finished: the file at the path holds the encoder's bytes.
    fs::remove(c.path);
    dialogs->script(dialog_path ? chosen : home.path());
    c.run();
    finish_long_job(app);
    ASSERT_FALSE(app.status.error) << app.status.message.value_or("");
    EXPECT_TRUE(app.status.message.value_or("").find(dialog_path || on_desktop ? c.path : "(PNG).") !=
                std::string::npos)
        << app.status.message.value_or("");
    EXPECT_TRUE(file_text(c.path) == text_of(c.direct()));
    fs::remove(c.path);
  }
}

// The frames are rendered in the job with text services and a compositor
// cache of its own: text in the current frame and in a stored one comes out
// as the App's own services draw it.
TEST(AnimationExportJob, FramesWithTextComeOutAsTheAppDrawsThem) {
  testing::TempFolder folder;
  App app;
  app.document.size = {96, 40};
  app.document_background = {240, 230, 200, 255};
  const auto text = [](uint64_t id, const char* words, Rgba color) {
    TextItem t;
    t.id = id;
    t.pos = {4, 6};
    t.text = words;
    t.size = 22.0f;
    t.color = color;
    t.z = 1.0;
    return t;
  };
  app.document.layers[0].texts.push_back(text(1, "Abc", {200, 20, 20, 255}));
  add_animation_frame(app);
  app.document.layers[0].texts[0] = text(1, "xyz", {20, 20, 200, 255});
  add_animation_frame(app);
  app.document.layers[0].texts.clear();
  app.document.layers[0].texts.push_back(text(2, "Q!", {20, 160, 20, 255}));

  // The reference: the frames rendered on the interface thread with the
  // App's services; each frame draws something over the page.
  const std::vector<ExportPicture> frames = *render_export_frames(app);
  ASSERT_EQ(frames.size(), 3u);
  for (const ExportPicture& frame : frames) {
    const bool page_only = std::all_of(frame.picture.bytes.begin(), frame.picture.bytes.end(),
                                       [&, i = size_t{0}](uint8_t b) mutable {
                                         return b == app.document_background[i++ % 4];
                                       });
    EXPECT_FALSE(page_only);
  }
  std::vector<AnimationPicture> pictures;
  for (const ExportPicture& p : frames) {
    pictures.push_back({{p.picture.bytes.data(), p.picture.width, p.picture.height},
                        std::max(p.delay_ms, 20u)});
  }

  struct Case {
    const char* name;
    void (*run)(App&, FileDialogs&, const Clock&);
    decltype(&encode_apng) encode;
  };
  const Case cases[] = {{"gif", export_animated_gif, encode_animated_gif},
                        {"apng", export_apng, encode_apng}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeFileDialogs dialogs;
    FakeClock clock;
    const std::string path = folder / (std::string("a.") + c.name);
    dialogs.script(path);
    c.run(app, dialogs, clock);
    finish_long_job(app);
    ASSERT_FALSE(app.status.error) << app.status.message.value_or("");
    EXPECT_TRUE(file_text(path) == text_of(*c.encode(pictures)));
  }
}

// A cancel that comes once the file is written cannot take it back: the
// export says it saved it rather than leave a file nobody was told about.
TEST_F(ExportJobFixture, ACancelAfterTheFileIsWrittenReportsTheFile) {
  FakeEnv gated = held_at("after");
  app.env = &gated;
  export_vector_pdf(app, env, clock);
  const std::string path = home / "Desktop/Morvantine-1700000000-vector.pdf";
  // The job waits at the gate after its work: the file comes, then the cancel.
  ASSERT_TRUE(testing::wait_until([&] { return fs::exists(path); }));
  ASSERT_TRUE(cancel_long_job(app));
  finish_long_job(app);
  app.env = &env;
  EXPECT_FALSE(app.status.error);
  EXPECT_NE(app.status.message.value_or("").find(path), std::string::npos)
      << app.status.message.value_or("");
}

}  // namespace
}  // namespace morv
