/*
 * Exports a small document to PNG through a scripted save dialog and checks the file and the
 * status message. The encoding runs in a background job, so each test calls export_png, then
 * finish_long_job, and only then reads app.status or the disk. The cases cover decoded pixels, the
 * suggested name, a cancelled dialog, a document that cannot be rendered and a write that fails.
 */
#include "app/files/export_png.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <stb_image.h>
#include <sys/resource.h>

#include <filesystem>

#include "app/app.hpp"
#include "app/jobs/long_job.hpp"
#include "base/i18n.hpp"
#include "platform/os/file_io.hpp"
#include "support/temp_folder.hpp"

namespace morv {
namespace {

using morv::testing::TempFolder;

// The language is shared by the whole process, so a test that switches it holds one of these. The
// destructor also runs when an ASSERT returns early, so later tests find French again.
struct LanguageGuard {
  ~LanguageGuard() { set_current_language(Language::Fr); }
};

class ExportPngTest : public ::testing::Test {
 protected:
  ExportPngTest() {
    app.document.size = {4, 3};
    app.document.layers[0].raster.set_pixel(1, 1, pack_rgba(200, 10, 20, 255));
    app.document_background = {30, 60, 90, 255};
    clock.wall = 1700000000.75;
  }

  App app;
  FakeFileDialogs dialogs;
  FakeClock clock;
  TempFolder dir;
};

TEST_F(ExportPngTest, WritesTheFlattenedDocumentWhereTheDialogSays) {
  LanguageGuard guard;
  for (Language lang : {Language::Fr, Language::En}) {
    set_current_language(lang);
    const std::string path = dir / (lang == Language::Fr ? "fr.png" : "en.png");
    dialogs.script(path);
    export_png(app, dialogs, clock);
    finish_long_job(app);
    ASSERT_FALSE(app.status.error) << *app.status.message;
    EXPECT_EQ(*app.status.message,
              std::string(lang == Language::Fr ? "PNG enregistré : " : "PNG saved : ") + path);
  }
  ASSERT_EQ(dialogs.calls.size(), 2u);
  EXPECT_EQ(dialogs.calls[0].kind, FakeFileDialogs::Kind::Save);
  // The fraction of the clock's 1700000000.75 is cut off, not rounded up.
  EXPECT_EQ(dialogs.calls[0].default_name, "Morvantine-1700000000.png");
  EXPECT_EQ(dialogs.calls[0].filters, (std::vector<FileFilter>{{"PNG", {"png"}}}));

  const std::string bytes = *read_whole_file(dir / "en.png");
  int w = 0, h = 0, channels = 0;
  stbi_uc* px = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                      static_cast<int>(bytes.size()), &w, &h, &channels, 4);
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(w, 4);
  EXPECT_EQ(h, 3);
  EXPECT_EQ(std::vector<int>(px, px + 4), (std::vector<int>{30, 60, 90, 255}));
  // Pixel (1, 1) of a picture 4 wide starts at byte (1 × 4 + 1) × 4 = 20. Byte 0 belongs to an
  // unpainted pixel, which shows the page colour.
  EXPECT_EQ(std::vector<int>(px + 20, px + 24), (std::vector<int>{200, 10, 20, 255}));
  stbi_image_free(px);
}

TEST_F(ExportPngTest, AClockBefore1970NamesSecondZero) {
  clock.wall = -5;
  export_png(app, dialogs, clock);
  finish_long_job(app);
  EXPECT_EQ(dialogs.calls.at(0).default_name, "Morvantine-0.png");
}

TEST_F(ExportPngTest, CancellingIsNoError) {
  LanguageGuard guard;
  set_current_language(Language::En);
  dialogs.script(std::nullopt);
  export_png(app, dialogs, clock);
  finish_long_job(app);
  EXPECT_EQ(*app.status.message, "Export cancelled.");
  EXPECT_FALSE(app.status.error);
}

TEST_F(ExportPngTest, ADocumentThatCannotBeRenderedAsksForNoPath) {
  app.document.size = {0, 3};
  export_png(app, dialogs, clock);
  finish_long_job(app);
  EXPECT_EQ(*app.status.message, "Échec du rendu à l'export.");
  EXPECT_TRUE(app.status.error);
  EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(ExportPngTest, AFailedWriteKeepsTheOldFile) {
  const std::string path = dir / "old.png";
  ASSERT_TRUE(write_file_atomically(path, "old"));
  dialogs.script(path);
  // No file may grow past 16 bytes while the export runs: its write fails.
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  // Only the soft limit is lowered; the hard one stays, so the saved value can be put back without
  // privileges.
  rlimit small = saved;
  small.rlim_cur = 16;
  // SIGXFSZ ends the process by default. Ignored, it lets the oversized write fail with EFBIG, the
  // "File too large" expected below.
  const auto old_handler = signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  export_png(app, dialogs, clock);
  finish_long_job(app);
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, old_handler);

  EXPECT_EQ(*app.status.message, "Échec de l'export : File too large");
  EXPECT_TRUE(app.status.error);
  EXPECT_EQ(*read_whole_file(path), "old");
  // The one entry is old.png: the failed write leaves no partial file beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1);
}

}  // namespace
}  // namespace morv
