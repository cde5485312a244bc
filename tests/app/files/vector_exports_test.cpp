// The SVG and vector PDF exports and printing as commands: where the files
// land, what the status line says, and what reaches the launcher.
#include "app/files/vector_exports.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string_view>

#include "app/app.hpp"
#include "app/jobs/long_job.hpp"
#include "base/i18n.hpp"
#include "io/svg_export.hpp"
#include "model/image.hpp"
#include "platform/os/file_io.hpp"
#include "support/temp_folder.hpp"

namespace morv {
namespace {

namespace fs = std::filesystem;
using morv::testing::TempFolder;

// The interface language is one setting for the whole process, so a test that switches to English
// must put French back or the French sentences expected by later tests would fail. Doing it in the
// destructor covers an ASSERT that returns early from the test.
struct LanguageGuard {
  ~LanguageGuard() { set_current_language(Language::Fr); }
};

// Runs the body with the process's current folder set to `folder`.
template <class Body>
void in_folder(const std::string& folder, Body&& body) {
  // The current folder also belongs to the whole process, so it is saved as an absolute path
  // before the switch. A failed ASSERT inside the body leaves only the body, so the restore still
  // runs.
  const fs::path before = fs::current_path();
  fs::current_path(folder);
  body();
  fs::current_path(before);
}

// Gives each test a private home with an empty Desktop, a stopped clock and a document holding one
// stroke and one image. An export command starts a long job: a test calls finish_long_job before
// it looks at the status line or the files, since the outcome is known only then.
class VectorExportsTest : public ::testing::Test {
 protected:
  VectorExportsTest() : env(home.home_env()) {
    fs::create_directories(home / "Desktop");
    // The file names below carry 1700000000, so the fraction is cut off; rounding .75 would give
    // 1700000001.
    clock.wall = 1700000000.75;
    app.document.size = {40, 30};
    Stroke s;
    s.points = {{{2, 3}, 2}, {{20, 10}, 2}};
    s.base_width = 2;
    app.document.layers[0].strokes.push_back(s);
    ImageItem image;
    image.size = {4, 4};
    // Only the pixels are set and png stays empty, so an SVG that shows this image depends on the
    // export encoding it first.
    image.pixels = make_pixels(1, 1, {1, 2, 3, 255});
    app.document.layers[0].images.push_back(image);
  }
  std::string message() const { return app.status.message.value_or(""); }

  // Members are initialised in the order they are declared, and env is made from home.home_env(),
  // so home has to come before env.
  TempFolder home;
  FakeEnv env;
  FakeClock clock;
  App app;
};

TEST_F(VectorExportsTest, SvgLandsOnTheDesktopUnderAFreshName) {
  LanguageGuard guard;
  const std::string first = home / "Desktop/Morvantine-1700000000.svg";
  export_svg(app, env, clock);
  finish_long_job(app);
  ASSERT_FALSE(app.status.error) << message();
  EXPECT_EQ(message(), "SVG enregistré : " + first);
  // The image's PNG text was refreshed first, so the file holds it.
  ASSERT_FALSE(app.document.layers[0].images[0].png.empty());
  // The expected text is built after the job has run, from the same document, so it contains the
  // PNG text that the export stored in the image.
  EXPECT_EQ(*read_whole_file(first), build_svg_text(app.document, {250, 250, 252}));

  set_current_language(Language::En);
  // With the clock stopped, the second export wants the same name again. The plain name is taken
  // by the first export and -1 by this file, so the next free one is -2. The "keep" text shows
  // afterwards that the occupied name was passed over, not overwritten.
  ASSERT_TRUE(write_file_atomically(home / "Desktop/Morvantine-1700000000-1.svg", "keep"));
  export_svg(app, env, clock);
  finish_long_job(app);
  EXPECT_EQ(message(), "SVG saved : " + home / "Desktop/Morvantine-1700000000-2.svg");
  EXPECT_EQ(*read_whole_file(home / "Desktop/Morvantine-1700000000-1.svg"), "keep");
  EXPECT_TRUE(file_exists(first));
}

TEST_F(VectorExportsTest, WithoutDesktopTheStatusNamesTheAbsolutePathElsewhere) {
  LanguageGuard guard;
  struct Case {
    const char* name;
    // Prepares the environment; returns the folder the files must land in
    // (empty: none, the exports fail).
    std::function<std::string()> setup;
  };
  // The cases run from the preferred fallback to none: the pictures folder when XDG_PICTURES_DIR
  // names it, then the home folder itself, then failure when HOME is unset. The setups capture by
  // reference, so they change the fixture's env directly.
  const Case cases[] = {
      {"pictures folder",
       [&] {
         fs::create_directories(home / "Images");
         env.set("XDG_PICTURES_DIR", home / "Images");
         return home / "Images";
       }},
      {"home folder", [&] { return home.path(); }},
      {"no HOME",
       [&] {
         env.unset("HOME");
         return std::string();
       }},
  };
  // A time before 1970 must not put a minus sign in the name: -5 is written as 0, hence
  // Morvantine-0 below.
  clock.wall = -5.0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder here;
    // The fixture made a Desktop, which would win over the other folders. env is then rebuilt so
    // that a variable set by one case, such as XDG_PICTURES_DIR, does not decide the next.
    fs::remove_all(home / "Desktop");
    env = home.home_env();
    const std::string folder = c.setup();
    // Running in an empty folder of its own exposes a relative path: a file written to one would
    // land in `here`, which is checked to be empty after the body.
    in_folder(here.path(), [&] {
      export_svg(app, env, clock);
      finish_long_job(app);
      // Both exports report through the same status line, so the SVG's message is copied before
      // the PDF export replaces it.
      const std::string svg_message = message();
      export_vector_pdf(app, env, clock);
      finish_long_job(app);
      if (folder.empty()) {
        EXPECT_TRUE(app.status.error);
        EXPECT_EQ(
            svg_message,
            "Échec de l'export SVG : aucun dossier où écrire (ni Bureau, ni Images, ni HOME)");
        EXPECT_EQ(message(),
                  "Échec de l'export PDF vectoriel : aucun dossier où écrire (ni "
                  "Bureau, ni Images, ni HOME)");
      } else {
        EXPECT_FALSE(app.status.error) << message();
        EXPECT_EQ(svg_message, "SVG enregistré : " + folder + "/Morvantine-0.svg");
        EXPECT_EQ(message(), "PDF vectoriel enregistré : " + folder + "/Morvantine-0-vector.pdf");
        EXPECT_TRUE(
            read_whole_file(folder + "/Morvantine-0-vector.pdf")->starts_with("%PDF-1.4\n"));
        fs::remove(folder + "/Morvantine-0.svg");
        fs::remove(folder + "/Morvantine-0-vector.pdf");
      }
    });
    EXPECT_TRUE(fs::is_empty(here.path())) << "an export landed in the current folder";
  }
}

TEST_F(VectorExportsTest, FailuresAreReportedAndWriteNothing) {
  LanguageGuard guard;
  // /proc is a folder nobody may create files in.
  env.set("XDG_DESKTOP_DIR", "/proc");
  // fs::remove deletes a folder only when it is empty, which Desktop still is here. With it gone,
  // nothing can land there by default while XDG_DESKTOP_DIR points to /proc.
  fs::remove(home / "Desktop");
  export_svg(app, env, clock);
  finish_long_job(app);
  EXPECT_TRUE(app.status.error);
  EXPECT_TRUE(message().starts_with("Échec de l'export SVG : ")) << message();
  set_current_language(Language::En);
  export_vector_pdf(app, env, clock);
  finish_long_job(app);
  EXPECT_TRUE(app.status.error);
  EXPECT_TRUE(message().starts_with("Vector PDF export failed : ")) << message();
  // A message longer than its prefix means that some cause follows the colon; the wording comes
  // from the system, so it is not compared.
  EXPECT_GT(message().size(), std::string("Vector PDF export failed : ").size());

  // Pixels that cannot be encoded stop the SVG before anything is written.
  fs::create_directories(home / "Desktop");
  env.unset("XDG_DESKTOP_DIR");
  ImageItem broken;
  // Three bytes cannot fill 2 × 2 pixels: at four bytes a pixel, as in the fixture's 1 × 1 image,
  // 16 are needed.
  broken.pixels = make_pixels(2, 2, {1, 2, 3});
  app.document.layers[0].images.push_back(broken);
  export_svg(app, env, clock);
  finish_long_job(app);
  EXPECT_TRUE(app.status.error);
  EXPECT_TRUE(message().starts_with("SVG export failed : ")) << message();
  // An empty folder rules out a half-written or temporary file as well as a finished SVG.
  EXPECT_TRUE(fs::is_empty(home / "Desktop"));
}

TEST_F(VectorExportsTest, VectorPdfGetsItsOwnFreshName) {
  export_vector_pdf(app, env, clock);
  finish_long_job(app);
  export_vector_pdf(app, env, clock);
  finish_long_job(app);
  EXPECT_FALSE(app.status.error);
  // The number that makes a name fresh follows the "-vector" ending: the second file is
  // -vector-1.pdf, not -1-vector.pdf.
  EXPECT_EQ(message(),
            "PDF vectoriel enregistré : " + home / "Desktop/Morvantine-1700000000-vector-1.pdf");
  EXPECT_TRUE(file_exists(home / "Desktop/Morvantine-1700000000-vector.pdf"));
}

// A retouched photo: pixels, an adjustment layer and a mask, none of which a
// vector file carries.
void retouch(Document& document) {
  document.layers[0].raster.set_pixel(1, 1, 0xff0000ffu);
  Layer invert("Invert", 9);
  invert.adjustment = Adjustment::Preset{AdjustmentPreset::Invert};
  invert.mask.emplace();
  invert.mask->set_pixel(0, 0, 0xffffffffu);
  document.layers.push_back(std::move(invert));
}
// The three kinds retouch() adds, in the order the message lists them. The sentence is the English
// one, so tests that use it switch the language first.
constexpr std::string_view kLeftOut = "Not written as vector: adjustments, masks, pixels.";

// The success message says what was left out after the path.
TEST_F(VectorExportsTest, WhatIsNotWrittenAsVectorIsNamed) {
  LanguageGuard guard;
  set_current_language(Language::En);
  retouch(app.document);
  const std::string sentence = " — " + std::string(kLeftOut);
  export_svg(app, env, clock);
  finish_long_job(app);
  EXPECT_EQ(message(), "SVG saved : " + home / "Desktop/Morvantine-1700000000.svg" + sentence);
  export_vector_pdf(app, env, clock);
  finish_long_job(app);
  EXPECT_EQ(message(),
            "Vector PDF saved : " + home / "Desktop/Morvantine-1700000000-vector.pdf" + sentence);
}

// Points XDG_RUNTIME_DIR into the temporary home, so the print file has a known path and the real
// runtime folder is untouched. print_file can be built from home because the base fixture is
// complete before this class's members are initialised.
class PrintTest : public VectorExportsTest {
 protected:
  PrintTest() {
    fs::create_directories(home / "run");
    env.set("XDG_RUNTIME_DIR", home / "run");
  }
  const std::string print_file = home / "run/morvantine/morvantine-impression.pdf";
};

// The printout is the vector file: its message names what it leaves out as
// the export's does.
TEST_F(PrintTest, NamesWhatThePrintoutLeavesOut) {
  LanguageGuard guard;
  set_current_language(Language::En);
  retouch(app.document);
  print_via_pdf(app, env, std::make_shared<FakeProcessRunner>());
  finish_long_job(app);
  ASSERT_FALSE(app.status.error) << message();
  EXPECT_EQ(message(), "PDF opened in the system viewer — print from there. " + std::string(kLeftOut));
}

TEST_F(PrintTest, HandsThePrivateFileToTheLauncher) {
  LanguageGuard guard;
  auto runner = std::make_shared<FakeProcessRunner>();
  // A link planted where the print goes: the print must not write through it.
  fs::create_directories(home / "run/morvantine");
  ASSERT_TRUE(write_file_atomically(home / "victim", "mine"));
  // The link takes the print file's exact name, so a plain open-and-write would follow it and
  // replace "mine" in victim.
  fs::create_symlink(home / "victim", print_file);

  print_via_pdf(app, env, runner);
  finish_long_job(app);
  ASSERT_FALSE(app.status.error) << message();
  EXPECT_EQ(message(), "PDF ouvert dans le visualiseur du système — imprime depuis celui-ci.");
  set_current_language(Language::En);
  print_via_pdf(app, env, runner);
  finish_long_job(app);
  EXPECT_EQ(message(), "PDF opened in the system viewer — print from there.");

  ASSERT_EQ(runner->calls.size(), 2u);
  EXPECT_EQ(runner->calls[0].program, "xdg-open");
  EXPECT_EQ(runner->calls[0].args, std::vector<std::string>{print_file});
  EXPECT_TRUE(runner->calls[0].detached);

  EXPECT_EQ(*read_whole_file(home / "victim"), "mine");
  struct stat st {};
  // lstat looks at the entry itself. stat would follow a link and report victim as a regular file,
  // hiding a link left in place.
  ASSERT_EQ(lstat(print_file.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  // The mask keeps the permission bits and drops the file type; 0600 lets the owner alone read and
  // write the printout.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_TRUE(read_whole_file(print_file)->starts_with("%PDF-1.4\n"));
  // Printing again replaced the one file.
  EXPECT_EQ(std::distance(fs::directory_iterator(home / "run/morvantine"), {}), 1);
}

TEST_F(PrintTest, ACancelledPrintLeavesTheLastOneAndStartsNoViewer) {
  fs::create_directories(home / "run/morvantine");
  ASSERT_TRUE(write_file_atomically(print_file, "last print"));
  // The job is held before its work until the cancel reaches it.
  const std::string gate = home / "gate";
  fs::create_directories(gate);
  ASSERT_TRUE(write_file_atomically(gate + "/before", ""));
  // The gate variable goes into a copy that app.env points to, while print_via_pdf still receives
  // the plain env.
  FakeEnv gated = env;
  gated.set("MORV_JOB_GATE", gate);
  app.env = &gated;
  auto runner = std::make_shared<FakeProcessRunner>();
  print_via_pdf(app, env, runner);
  ASSERT_TRUE(cancel_long_job(app));
  finish_long_job(app);
  // gated is a local and dies before the fixture's app does, so app.env is pointed back at env,
  // which belongs to the fixture.
  app.env = &env;
  EXPECT_EQ(*read_whole_file(print_file), "last print");
  EXPECT_TRUE(runner->calls.empty());
  EXPECT_EQ(message(), "Annulé : « Imprimer… ».");
}

TEST_F(PrintTest, FailuresAreReportedWithTheirCause) {
  LanguageGuard guard;
  // `launch` is the answer the fake launcher gives; a null `runtime` keeps the folder set by the
  // fixture.
  struct Case {
    const char* name;
    Language language;
    Status launch;
    const char* runtime;  // XDG_RUNTIME_DIR
    const char* message;
  };
  const Case cases[] = {
      {"launcher missing", Language::Fr, Error{"No such file or directory"}, nullptr,
       "Impossible d'ouvrir le PDF d'impression : impossible de lancer xdg-open (No such file or "
       "directory)"},
      {"launcher not executable", Language::En, Error{"Permission denied"}, nullptr,
       "Couldn't open the print PDF : can't start xdg-open (Permission denied)"},
      {"write fails", Language::Fr, Status::success(), "/proc",
       "Impossible d'ouvrir le PDF d'impression."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set_current_language(c.language);
    // The variable stays set for the rest of the loop, so the case that uses /proc has to be the
    // last one.
    if (c.runtime) env.set("XDG_RUNTIME_DIR", c.runtime);
    auto runner = std::make_shared<FakeProcessRunner>();
    runner->launch_answer = c.launch;
    // Clears the previous case's message, so that a print that reported nothing could not pass on
    // an old text.
    app.set_status("");
    print_via_pdf(app, env, runner);
    finish_long_job(app);
    EXPECT_TRUE(app.status.error);
    EXPECT_EQ(message(), c.message);
    // A failed write ends the print before the launcher is asked, hence no call; in the other
    // cases the launcher is called once and its refusal is what gets reported.
    EXPECT_EQ(runner->calls.size(), c.runtime ? 0u : 1u);
  }
}

}  // namespace
}  // namespace morv
