// Both animation exports through scripted dialogs, with the files checked by
// ImageMagick as an independent reader.
#include "app/files/animation_export.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>

#include "app/app.hpp"
#include "app/jobs/long_job.hpp"
#include "app/commands/document/animation_frames.hpp"
#include "format/document_json.hpp"
#include "base/i18n.hpp"
#include "platform/os/file_io.hpp"
#include "support/image_tools.hpp"
#include "support/temp_folder.hpp"

namespace morv {
namespace {

using ExportFn = void (*)(App&, FileDialogs&, const Clock&);

// Runs the GIF and APNG exports through the same checks, with one table row per format holding its
// function, dialog filter and messages. The fixture supplies a three-frame document, scripted
// dialog answers and a fixed clock. A test scripts the dialog, calls the export, then calls
// finish_long_job, because rendering and writing happen in a job and the final status and file
// exist only after it ends. The tests cover the written frames, too few frames, failures that must
// leave older files intact, and file naming.
struct Format {
  const char* name;
  ExportFn run;
  FileFilter filter;
  const char* extension;
  const char* saved_fr;
  const char* saved_en;
  const char* failed_en;
};

const Format kFormats[] = {
    {"gif",
     export_animated_gif,
     {"GIF animé", {"gif"}},
     "gif",
     "GIF animé enregistré : ",
     "Animated GIF saved : ",
     "Animated GIF export failed : "},
    {"apng",
     export_apng,
     {"PNG animé (APNG)", {"png"}},
     "png",
     "APNG animé enregistré : ",
     "Animated APNG saved : ",
     "APNG export failed : "},
};

// The language is shared by the whole process. Restoring French in a destructor also covers a test
// that leaves early through a failed ASSERT.
struct LanguageGuard {
  ~LanguageGuard() { set_current_language(Language::Fr); }
};

// Files may grow to `bytes` at most while it lives: a longer write fails
// with EFBIG, for root too, where a read-only folder would not stop it.
struct FileSizeLimit {
  explicit FileSizeLimit(rlim_t bytes) {
    // The default action of SIGXFSZ ends the process. It is ignored before the limit is lowered so
    // that an oversized write returns an error the export can report.
    old_handler = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old_limit);
    rlimit limit = old_limit;
    // Only the soft limit is lowered. The hard limit stays as it was, so the destructor can raise
    // the soft one again without special rights.
    limit.rlim_cur = bytes;
    ok = setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);
  }
  rlimit old_limit{};
  void (*old_handler)(int) = SIG_DFL;
  // Stays false if the limit could not be set. A test must check it, or the write would succeed
  // and the failure path would go untested.
  bool ok = false;
};

class AnimationExportTest : public ::testing::Test {
 protected:
  AnimationExportTest() {
    app.document.size = {5, 4};
    app.document_background = {30, 60, 90, 255};
    // Two additions give three frames, and the last one is current, so the working layers edited
    // below belong to frame index 2.
    add_animation_frame(app);
    add_animation_frame(app);
    // The working layers of the current frame carry an edit no frame
    // operation has stored yet.
    app.document.layers[0].raster.set_pixel(2, 1, pack_rgba(200, 10, 20, 255));
    // Differs from the other frames' delay, so the GIF check can tell whether delays stay with
    // their own frame.
    app.document.frames[1].delay_ms = 250;
    // The fraction shows that the suggested file name uses whole seconds: 1700000000.75 becomes
    // 1700000000.
    clock.wall = 1700000000.75;
  }

  App app;
  FakeFileDialogs dialogs;
  FakeClock clock;
  testing::TempFolder dir;
};

TEST_F(AnimationExportTest, WritesEveryFrameWhereTheDialogSays) {
  LanguageGuard guard;
  for (const Format& f : kFormats) {
    for (Language lang : {Language::Fr, Language::En}) {
      SCOPED_TRACE(std::string(f.name) + (lang == Language::Fr ? " fr" : " en"));
      set_current_language(lang);
      // The path has no extension, which shows that the export does not add one. The English runs
      // leave the files named "gif" and "apng" that are read back after the loop.
      const std::string path = dir / (std::string(f.name) + (lang == Language::Fr ? "-fr" : ""));
      dialogs.script(path);
      // The export has to include the pending edit of the working layers without storing it in the
      // document, so both the JSON and the history revision must come out unchanged.
      const std::string before = write_document_json(app.document, Layout::Compact);
      const uint64_t revision = app.history.revision;
      f.run(app, dialogs, clock);
      finish_long_job(app);
      ASSERT_FALSE(app.status.error) << *app.status.message;
      EXPECT_EQ(*app.status.message,
                std::string(lang == Language::Fr ? f.saved_fr : f.saved_en) + path);
      EXPECT_TRUE(std::filesystem::exists(path)) << "written under the name chosen";
      EXPECT_EQ(write_document_json(app.document, Layout::Compact), before);
      EXPECT_EQ(app.history.revision, revision);
      const FakeFileDialogs::Call& call = dialogs.calls.back();
      EXPECT_EQ(call.default_name, std::string("Morvantine-1700000000-anime.") + f.extension);
      // The same French filter label is expected in both languages, unlike the status message.
      EXPECT_EQ(call.filters, std::vector<FileFilter>{f.filter});
    }
  }
  // Three frames, the last with the working layers' red pixel, all opaque.
  const auto gif = testing::run_tool("identify", {"-format", "%T %D\n", dir / "gif"});
  // GIF delays are counted in hundredths of a second, so the 250 ms of the middle frame reads as
  // 25 and the 100 ms of the others as 10.
  EXPECT_EQ(gif.out, "10 Background\n25 Background\n10 Background\n");
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const auto raw = testing::run_tool(
        "convert", {dir / "gif" + "[" + std::to_string(i) + "]", "-depth", "8", "rgba:-"});
    // A full 5 by 4 frame at four bytes a pixel is 80 bytes. A frame cropped to its changed area
    // would be shorter and fail here.
    ASSERT_EQ(raw.out.size(), 5u * 4u * 4u);
    // Row 1, column 2 in a row of 5 is pixel 7, so its red byte is at 28. It is 200 in the last
    // frame, which has the edit, and 30, the background's red, in the first two.
    const size_t red = (1 * 5 + 2) * 4;
    EXPECT_EQ(static_cast<uint8_t>(raw.out[red]), i == 2 ? 200 : 30);
    EXPECT_EQ(static_cast<uint8_t>(raw.out[3]), 255);
  }
  const testing::Picture first = testing::magick_read(dir / "apng");
  ASSERT_EQ(first.rgba.size(), 5u * 4u * 4u);
  EXPECT_EQ(std::vector<int>(first.rgba.begin(), first.rgba.begin() + 4),
            (std::vector<int>{30, 60, 90, 255}));
}

TEST_F(AnimationExportTest, FewerThanTwoFramesIsAHint) {
  LanguageGuard guard;
  app.document.frames.resize(1);
  // Keeps the current frame index valid after the list is cut down to one frame.
  app.document.active_frame = 0;
  for (const Format& f : kFormats) {
    set_current_language(Language::Fr);
    f.run(app, dialogs, clock);
    finish_long_job(app);
    EXPECT_EQ(*app.status.message, "Ajoute au moins 2 frames pour exporter une animation.");
    set_current_language(Language::En);
    f.run(app, dialogs, clock);
    finish_long_job(app);
    EXPECT_EQ(*app.status.message, "Add at least 2 frames to export an animation.");
    EXPECT_FALSE(app.status.error);
  }
  // The frame count is checked before any file is asked for, so the dialog is never opened.
  EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(AnimationExportTest, RenderFailureCancelAndWriteFailure) {
  LanguageGuard guard;
  for (const Format& f : kFormats) {
    SCOPED_TRACE(f.name);
    set_current_language(Language::En);
    // The frames are rendered after the dialog, in the job: a frame that
    // gives no picture fails it, and nothing is written.
    app.document.size = {0, 4};
    dialogs.script(dir / "never.bin");
    f.run(app, dialogs, clock);
    finish_long_job(app);
    EXPECT_EQ(*app.status.message, "Frame render failed.");
    EXPECT_TRUE(app.status.error);
    EXPECT_FALSE(std::filesystem::exists(dir / "never.bin"));
    app.document.size = {5, 4};

    // An empty answer stands for a dialog closed by the user. It is reported in the status but
    // does not count as an error.
    dialogs.script(std::nullopt);
    f.run(app, dialogs, clock);
    finish_long_job(app);
    EXPECT_EQ(*app.status.message, "Export cancelled.");
    EXPECT_FALSE(app.status.error);

    // A folder that does not exist: nothing is created, the old file of
    // another export is left whole.
    const std::string old = dir / "old.bin";
    ASSERT_TRUE(write_file_atomically(old, "old"));
    dialogs.script(dir / "missing/anim.bin");
    f.run(app, dialogs, clock);
    finish_long_job(app);
    EXPECT_TRUE(app.status.error);
    // rfind with position 0 tests whether the message starts with the given text. The rest depends
    // on the system's error and is not compared.
    EXPECT_EQ(app.status.message->rfind(f.failed_en, 0), 0u) << *app.status.message;
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
    EXPECT_EQ(*read_whole_file(old), "old");

    // The write itself fails over an existing file at the export's own
    // path: that very file keeps its bytes and no temporary file is left.
    const std::string target = dir / (std::string("anim.") + f.extension);
    const std::string before = "earlier export, longer than the limit below";
    // Written before the limit is in force, since its 43 bytes would not fit within 16.
    ASSERT_TRUE(write_file_atomically(target, before));
    dialogs.script(target);
    {
      // finish_long_job must stay inside this block, because the write happens in the job. Leaving
      // the block lifts the limit before the successful export below.
      FileSizeLimit limit(16);
      ASSERT_TRUE(limit.ok);
      f.run(app, dialogs, clock);
      finish_long_job(app);
    }
    EXPECT_TRUE(app.status.error);
    EXPECT_EQ(app.status.message->rfind(f.failed_en, 0), 0u) << *app.status.message;
    EXPECT_EQ(*read_whole_file(target), before);
    // The export goes through a temporary file, so a failed write must clean it up. The prefix has
    // to match the one the file writer uses, or this loop would find nothing to object to.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      EXPECT_NE(entry.path().filename().string().rfind(".morvtmp-", 0), 0u) << entry.path();
    }
    // Without the limit the same export replaces it.
    dialogs.script(target);
    f.run(app, dialogs, clock);
    finish_long_job(app);
    EXPECT_FALSE(app.status.error) << *app.status.message;
    EXPECT_NE(*read_whole_file(target), before);
  }
  // The loop above checks English only. These three runs check the French wording of a cancelled
  // export and of a failed one in each format.
  set_current_language(Language::Fr);
  dialogs.script(std::nullopt);
  export_apng(app, dialogs, clock);
  finish_long_job(app);
  EXPECT_EQ(*app.status.message, "Export annulé.");
  dialogs.script(dir / "missing/anim.gif");
  export_animated_gif(app, dialogs, clock);
  finish_long_job(app);
  EXPECT_EQ(app.status.message->rfind("Échec de l'export du GIF animé : ", 0), 0u);
  dialogs.script(dir / "missing/anim.png");
  export_apng(app, dialogs, clock);
  finish_long_job(app);
  EXPECT_EQ(app.status.message->rfind("Échec de l'export APNG : ", 0), 0u);
}

TEST_F(AnimationExportTest, AnExistingFileIsReplacedAndAClockBefore1970NamesZero) {
  const std::string path = dir / "anim.gif";
  ASSERT_TRUE(write_file_atomically(path, "older content"));
  // A time before 1970 is negative, and the suggested name uses 0 in its place, with no minus
  // sign.
  clock.wall = -3;
  dialogs.script(path);
  export_animated_gif(app, dialogs, clock);
  finish_long_job(app);
  EXPECT_EQ(dialogs.calls.back().default_name, "Morvantine-0-anime.gif");
  // The six-byte GIF signature at the start shows that the old text was replaced from its first
  // byte.
  EXPECT_EQ(read_whole_file(path)->substr(0, 6), "GIF89a");
}

}  // namespace
}  // namespace morv
