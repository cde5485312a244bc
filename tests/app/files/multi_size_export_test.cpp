/*
 * Tests the export of one document at several sizes: which sizes the ticked scales and the custom
 * width give, what stops a run, what the written files hold, and how named profiles keep the
 * choices. A run settles its sizes first, then flattens the document once, asks for a folder, and
 * writes the files in list order. The fixture's counted flatten, scripted dialogs and output
 * folder show how far a run got. Messages are expected in French unless a test switches to
 * English, so such a test has to switch back.
 */
#include "app/files/multi_size_export.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>

#include "app/app.hpp"
#include "app/document_text.hpp"
#include "app/jobs/long_job.hpp"
#include "base/i18n.hpp"
#include "io/picture_encode.hpp"
#include "model/image_size.hpp"
#include "platform/os/file_dialogs.hpp"
#include "platform/os/file_io.hpp"
#include "prefs/settings_store.hpp"
#include "support/image_tools.hpp"
#include "support/temp_folder.hpp"
#include "support/written_settings.hpp"

namespace morv {
namespace {

using morv::testing::TempFolder;

// Sets only the size choices; name, format and quality keep their defaults. The custom width is
// the text as typed, since turning it into a number is part of what is tested.
ExportProfile choices(bool half, bool one, bool two, bool three, bool custom,
                      std::string custom_width = {}) {
  ExportProfile p;
  p.scale_half = half;
  p.scale_1 = one;
  p.scale_2 = two;
  p.scale_3 = three;
  p.custom_enabled = custom;
  p.custom_width = std::move(custom_width);
  return p;
}

TEST(ExportSizeList, ScalesAndCustomWidthWithoutDuplicates) {
  struct Case {
    const char* name;
    uint32_t w, h;
    ExportProfile settings;
    std::vector<ExportSize> sizes;
  };
  // Sides are rounded to the nearest pixel, halves upwards: 5 × 3 halved is 2.5 × 1.5, giving 3 ×
  // 2, and a custom 500 on 1000 × 333 has a height of 166.5, giving 167. Duplicates are judged
  // after rounding, so half of 1 × 1 is 1 × 1 again and is listed once. A size with a side of zero
  // is left out: width 1 on 1000 × 1 would be 0.001 high. A document of width zero has no ratio to
  // scale by.
  const Case cases[] = {
      {"1x1 half and 1x", 1, 1, choices(true, true, false, false, false), {{1, 1}}},
      {"1280x800 all, custom equal to 1x",
       1280,
       800,
       choices(true, true, true, true, true, "1280"),
       {{640, 400}, {1280, 800}, {2560, 1600}, {3840, 2400}}},
      {"1000x333 custom 500",
       1000,
       333,
       choices(false, false, false, false, true, "500"),
       {{500, 167}}},
      {"custom not ticked", 1000, 333, choices(false, false, false, false, false, "500"), {}},
      {"odd half rounds away from zero", 5, 3, choices(true, false, false, false, false), {{3, 2}}},
      {"zero-width document", 0, 10, choices(false, false, false, false, true, "10"), {}},
      {"custom height rounds to zero", 1000, 1, choices(false, false, false, false, true, "1"), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(export_size_list(c.w, c.h, c.settings), c.sizes);
  }
}

TEST(ExportSizeList, CustomWidthTexts) {
  struct Case {
    const char* text;
    std::optional<uint32_t> width;
  };
  // Spaces around the number and a single plus sign are accepted; a unit, a minus sign, an inner
  // space or a second plus is not. 4294967295 is the largest 32-bit value, so one more gives no
  // width instead of wrapping to 0. "0" does parse, and it is the size list that drops it.
  for (const Case c :
       {Case{" 300 ", 300}, Case{"+300", 300}, Case{"4294967295", 4294967295u},
        Case{"300px", std::nullopt}, Case{"-5", std::nullopt}, Case{"+", std::nullopt},
        Case{"", std::nullopt}, Case{"0", 0}, Case{"4294967296", std::nullopt},
        Case{"3 00", std::nullopt}, Case{"++3", std::nullopt}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse_custom_width(c.text), c.width);
    // Only the custom box ticked: an invalid or zero width leaves no size.
    EXPECT_EQ(export_size_list(1000, 500, choices(false, false, false, false, true, c.text)).size(),
              c.width && *c.width > 0 ? 1u : 0u);
  }
}

// Puts French back from a destructor, so it also happens when a failed ASSERT leaves the test
// early; otherwise later tests would compare against English messages.
struct LanguageGuard {
  ~LanguageGuard() { set_current_language(Language::Fr); }
};

// The app under test holds a 40 × 25 opaque raster, and shares its dialogs with the test, which
// scripts the answers and reads back the calls. The window starts open so that a test can see
// whether a run closed it.
class MultiSizeExportTest : public ::testing::Test {
 protected:
  MultiSizeExportTest() : env(home.home_env()) {
    picture = testing::smooth_picture(40, 25);
    app.document.size = {40, 25};
    app.document.layers[0].raster = Raster::from_rgba(0, 0, 40, 25, picture.rgba);
    app.file_dialogs = dialogs;
    app.env = &env;
    app.multi_size_export_open = true;
  }

  // Runs the export with a flatten that counts its calls.
  void run() {
    export_multiple_sizes_with(app, [&](App& a) {
      ++flattens;
      const Rgba page = a.document_background;
      return flatten_document_rgba(a.compositor_cache, document_text(a), a.document,
                                   Rgb{page[0], page[1], page[2]});
    });
    // Sizes and render are settled inside the call above, but the files are written by a job:
    // status and folder can be checked only after it has ended.
    finish_long_job(app);
  }
  // Sets the four scales and leaves the custom width as it was, so a test that depends on the
  // custom box has to set it too.
  void tick_only(bool half, bool one, bool two, bool three) {
    app.scale_half = half;
    app.scale_1 = one;
    app.scale_2 = two;
    app.scale_3 = three;
  }

  // The order of these members matters. `env` is built from `home`, so `home` comes first, and
  // `app` keeps a pointer to `env`, so it is declared later and destroyed earlier.
  TempFolder home;
  FakeEnv env;
  testing::TempDir out;
  testing::Picture picture;
  App app;
  std::shared_ptr<FakeFileDialogs> dialogs = std::make_shared<FakeFileDialogs>();
  int flattens = 0;
};

TEST_F(MultiSizeExportTest, NoSizeOrAnOversizedOneKeepsTheWindowOpenAndRendersNothing) {
  struct Case {
    const char* name;
    uint32_t doc_w;
    bool three;
    const char* custom;
    std::string status;
    bool error;
  };
  // Text that is no number counts as no choice, a plain notice and not an error. The other two are
  // errors with the image size check's own words: 16384 × 3 = 49152 by 25 × 3 = 75, and a custom
  // width of 4000000000 on 40 × 25 gives a height of 4000000000 × 25 / 40 = 2500000000, which
  // still fits in 32 bits.
  const Case cases[] = {
      {"no size", 40, false, "abc", "Aucune taille sélectionnée.", false},
      {"3x of a 16384-wide document", 16384, true, "",
       "Échec de l'export : " + check_image_size(49152, 75).error(), true},
      {"a custom width past the limit", 40, false, "4000000000",
       "Échec de l'export : " + check_image_size(4000000000u, 2500000000u).error(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app.document.size = {c.doc_w, 25};
    tick_only(false, false, false, c.three);
    app.custom_enabled = true;
    app.custom_width = c.custom;
    run();
    EXPECT_EQ(app.status.message, c.status);
    EXPECT_EQ(app.status.error, c.error);
    // The window stays so that the choice can be corrected, whereas a run that got as far as
    // rendering closes it whatever the outcome.
    EXPECT_TRUE(app.multi_size_export_open);
  }
  EXPECT_EQ(flattens, 0);
  EXPECT_TRUE(dialogs->calls.empty());
  EXPECT_TRUE(std::filesystem::is_empty(out.path()));
}

TEST_F(MultiSizeExportTest, RenderFailureAndCancelledFolderCloseTheWindow) {
  LanguageGuard guard;
  set_current_language(Language::En);
  // Called without waiting for a job: a flatten that gives nothing is reported before the call
  // returns, and no folder is asked for.
  export_multiple_sizes_with(app, [](App&) { return std::nullopt; });
  EXPECT_EQ(app.status.message, "Export render failed.");
  EXPECT_TRUE(app.status.error);
  EXPECT_FALSE(app.multi_size_export_open);
  EXPECT_TRUE(dialogs->calls.empty());

  app.multi_size_export_open = true;
  dialogs->script(std::nullopt);
  run();
  EXPECT_EQ(app.status.message, "Export cancelled.");
  EXPECT_FALSE(app.status.error);
  EXPECT_FALSE(app.multi_size_export_open);
  ASSERT_EQ(dialogs->calls.size(), 1u);
  EXPECT_EQ(dialogs->calls[0].kind, FakeFileDialogs::Kind::Folder);
}

TEST_F(MultiSizeExportTest, EveryFormatIsReadBackAtEverySizeByOtherReaders) {
  struct Case {
    ExportFormat format;
    const char* magick;  // identify's name; none for the PDF
  };
  for (const Case c : {Case{ExportFormat::Png, "PNG"}, Case{ExportFormat::Jpg, "JPEG"},
                       Case{ExportFormat::Webp, "WEBP"}, Case{ExportFormat::Gif, "GIF"},
                       Case{ExportFormat::Pdf, nullptr}}) {
    const std::string ext(export_format_extension(c.format));
    SCOPED_TRACE(ext);
    app.export_format = c.format;
    tick_only(true, true, true, true);
    app.custom_enabled = true;
    app.custom_width = "10";
    dialogs->script(out.path());
    // The fixture lives through all five formats, so the count starts again for each.
    flattens = 0;
    run();
    EXPECT_EQ(app.status.message,
              "5 fichiers exportés (" + std::string(export_format_display_name(c.format)) + ").");
    EXPECT_FALSE(app.status.error);
    // Five files from one flatten: the sizes are scaled from the same picture, not composed anew.
    EXPECT_EQ(flattens, 1);
    // From 40 × 25, half is 20 × 12.5, rounded to 20 × 13, and the custom width 10 gives a height
    // of 6.25, rounded to 6.
    for (const ExportSize s : {ExportSize{20, 13}, ExportSize{40, 25}, ExportSize{80, 50},
                               ExportSize{120, 75}, ExportSize{10, 6}}) {
      const std::string path = out / ("Morvantine-" + std::to_string(s.width) + "x" +
                                      std::to_string(s.height) + "." + ext);
      SCOPED_TRACE(path);
      if (c.magick) {
        const auto id = testing::run_tool("identify", {"-format", "%m %w %h", path});
        ASSERT_TRUE(id.ok) << id.err;
        EXPECT_EQ(id.out, std::string(c.magick) + " " + std::to_string(s.width) + " " +
                              std::to_string(s.height));
      } else {
        const auto info = testing::run_tool("pdfinfo", {path});
        ASSERT_TRUE(info.ok) << info.err;
        // A PDF page measures one point per pixel of the exported size. The run of spaces belongs
        // to pdfinfo's column layout and has to match exactly.
        EXPECT_NE(info.out.find("Page size:       " + std::to_string(s.width) + " x " +
                                std::to_string(s.height) + " pts"),
                  std::string::npos)
            << info.out;
      }
    }
  }
}

TEST_F(MultiSizeExportTest, PngPixelsMatchTheFlattenedPictureAndAnOutsideLanczos) {
  tick_only(true, true, true, false);
  dialogs->script(out.path());
  run();
  ASSERT_FALSE(app.status.error) << *app.status.message;
  const std::string one = out / "Morvantine-40x25.png";
  // 1×: the flattened picture itself, byte for byte (the raster is opaque).
  const auto raw = testing::run_tool("convert", {one, "-depth", "8", "rgba:-"});
  ASSERT_TRUE(raw.ok) << raw.err;
  EXPECT_EQ(std::vector<uint8_t>(raw.out.begin(), raw.out.end()), picture.rgba);
  // ½ and 2×: close to ImageMagick's own Lanczos from the 1× file. The
  // filters differ in edge handling and window details only, so the RMSE
  // (0…1 of the full scale) stays small on a smooth picture.
  for (const char* size : {"20x13", "80x50"}) {
    SCOPED_TRACE(size);
    const std::string ref = out / (std::string("ref-") + size + ".png");
    // The "!" makes ImageMagick take the size as given. Without it the ratio of 40 × 25 would be
    // kept, which 20 × 13 does not have, and the two pictures might differ in size.
    ASSERT_TRUE(
        testing::convert({one, "-filter", "Lanczos", "-resize", std::string(size) + "!", ref}));
    const auto cmp = testing::run_tool(
        "compare",
        {"-metric", "RMSE", out / ("Morvantine-" + std::string(size) + ".png"), ref, "null:"});
    // compare writes "absolute (normalised)" on stderr and exits 1 when the
    // pictures differ at all.
    const size_t open = cmp.err.find('(');
    ASSERT_NE(open, std::string::npos) << cmp.err;
    const double rmse = std::stod(cmp.err.substr(open + 1));
    EXPECT_LT(rmse, 0.006) << cmp.err;  // measured about 0.0028
  }
}

TEST_F(MultiSizeExportTest, TheFirstFailedWriteStopsTheRunAndKeepsEarlierFiles) {
  tick_only(true, true, true, false);
  // A folder already bearing the 1× file's name makes that write fail. Files are written in the
  // order ½, 1×, 2×, so the ½ file must be there and the 2× file must never be started.
  std::filesystem::create_directory(out / "Morvantine-40x25.png");
  dialogs->script(out.path());
  run();
  ASSERT_TRUE(app.status.message);
  EXPECT_EQ(app.status.message->rfind("Échec de l'export : ", 0), 0u) << *app.status.message;
  EXPECT_TRUE(app.status.error);
  EXPECT_FALSE(app.multi_size_export_open);
  EXPECT_TRUE(std::filesystem::is_regular_file(out / "Morvantine-20x13.png"));
  EXPECT_FALSE(std::filesystem::exists(out / "Morvantine-80x50.png"));
}

TEST_F(MultiSizeExportTest, ProfilesAreSavedAppliedAndDeletedByName) {
  LanguageGuard guard;
  app.export_profiles = {ExportProfile{.name = "Web", .format = ExportFormat::Gif},
                         ExportProfile{.name = "Print", .format = ExportFormat::Pdf}};
  app.export_format = ExportFormat::Jpg;
  app.jpeg_quality = 61;
  tick_only(true, false, false, true);
  app.custom_enabled = true;
  app.custom_width = "abc";
  app.profile_name = "  Web  ";
  save_export_profile(app);
  EXPECT_EQ(app.status.message, "Profil d'export enregistré.");
  EXPECT_FALSE(app.status.error);
  EXPECT_TRUE(app.profile_name.empty());
  // The name is trimmed and the width text kept as typed, even though "abc" is no number. Saving
  // under a name in use replaces the old profile and puts the new one last, which is why "Print"
  // moves to the front.
  const ExportProfile web{"Web", ExportFormat::Jpg, 61, true, false, false, true, true, "abc"};
  ASSERT_EQ(app.export_profiles.size(), 2u);
  EXPECT_EQ(app.export_profiles[0].name, "Print");
  EXPECT_EQ(app.export_profiles[1], web);
  EXPECT_EQ(testing::written_settings(app).export_profiles, app.export_profiles);

  set_current_language(Language::En);
  app.profile_name = " \t ";
  save_export_profile(app);
  EXPECT_EQ(app.status.message, "Give the profile a name.");
  EXPECT_TRUE(app.profile_name.empty());
  EXPECT_EQ(app.export_profiles.size(), 2u);

  // Apply copies every setting but the profile name field.
  app.export_format = ExportFormat::Png;
  app.jpeg_quality = 90;
  tick_only(false, true, true, false);
  app.custom_enabled = false;
  app.custom_width.clear();
  app.profile_name = "draft";
  apply_export_profile(app, web);
  EXPECT_EQ(current_export_settings(app),
            (ExportProfile{{}, ExportFormat::Jpg, 61, true, false, false, true, true, "abc"}));
  EXPECT_EQ(app.profile_name, "draft");
  // "abc" is skipped by the run: ½ and 3× remain.
  EXPECT_EQ(export_size_list(40, 25, current_export_settings(app)),
            (std::vector<ExportSize>{{20, 13}, {120, 75}}));

  // Two profiles share the name, and both must go. A successful delete leaves the status empty.
  app.export_profiles = {web, ExportProfile{.name = "Print"}, web};
  app.status = {};
  delete_export_profiles_named(app, "Web");
  EXPECT_EQ(app.export_profiles, (std::vector<ExportProfile>{ExportProfile{.name = "Print"}}));
  EXPECT_EQ(testing::written_settings(app).export_profiles, app.export_profiles);
  EXPECT_FALSE(app.status.message);
}

// The profile is kept at once and written in the background: a write that
// fails is told once it ends, after the profile's own message.
TEST_F(MultiSizeExportTest, AProfileThatCannotBeWrittenReportsTheFailure) {
  // The settings folder would lie inside a plain file.
  ASSERT_TRUE(write_file_atomically(home / "file", "x"));
  env.set("XDG_CONFIG_HOME", home / "file/config");
  app.profile_name = "Web";
  save_export_profile(app);
  // Waits for the background write, as its failure is known only then. The text is joined to the
  // profile's message after " · ", so neither hides the other.
  flush_settings(app);
  ASSERT_TRUE(app.status.message);
  EXPECT_EQ(app.status.message->rfind(
                "Profil d'export enregistré. · Impossible d'enregistrer les réglages : ", 0),
            0u)
      << *app.status.message;
  EXPECT_TRUE(app.status.error);
  // Cleared so that the error seen below can come only from the delete's own write.
  app.status = {};
  delete_export_profiles_named(app, "Web");
  flush_settings(app);
  EXPECT_TRUE(app.status.error);
}

}  // namespace
}  // namespace morv
