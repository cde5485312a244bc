// Long commands as background jobs: the filters and the other long commands
// give the bytes and the edits of the direct call, a cancel or a failure
// changes nothing, a job holds the document against undo, redo and the other
// commands that change it, and the status line shows progress only once a
// job has run for a moment. These also run under ThreadSanitizer.
#include "app/jobs/long_job.hpp"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <functional>
#include <new>
#include <stdexcept>
#include <thread>
#include <tuple>

#include "app/app.hpp"
#include "app/commands/document/document_actions.hpp"
#include "app/commands/document/document_commands.hpp"
#include "app/commands/document/image_menu_commands.hpp"
#include "app/commands/pixels/filter_commands.hpp"
#include "app/commands/pixels/image_look_commands.hpp"
#include "app/commands/elements/selection_commands.hpp"
#include "app/commands/direct_change_steps.hpp"
#include "app/commands/document/animation_frames.hpp"
#include "app/commands/layers/layer_commands.hpp"
#include "app/files/document_replacement.hpp"
#include "app/gestures/image_crop_retouch.hpp"
#include "app/jobs/held_job.hpp"
#include "format/document_json.hpp"
#include "base/i18n.hpp"
#include "io/embedded_pixels.hpp"
#include "editing/brush.hpp"
#include "editing/filters.hpp"
#include "editing/perspective.hpp"
#include "editing/resample.hpp"
#include "support/deadline.hpp"

namespace morv {
namespace {

// Compares long commands run as background jobs with the same work called directly, and checks how
// a job ends. Most tests start a command on a fixture's App, then cancel it or let it run, and
// call finish_long_job, which ends the job and puts its result into the document, the history and
// the status line. Until that call or a poll, the document must stay as it was. Tests of refusals
// use hold_document, whose job ends only when release_document cancels it. The language is global
// state, so each fixture sets English first and the expected texts rely on it.
struct LanguageGuard {
  LanguageGuard() { set_current_language(Language::En); }
  // Sets French outright, not the language found at construction, so a test may switch languages
  // freely in between.
  ~LanguageGuard() { set_current_language(Language::Fr); }
};

// The document as a save writes it: "byte-identical" means this.
std::string stored(Document doc) {
  // The document is taken by value, so encoding the pixels for storage changes this copy and not
  // the caller's document.
  EXPECT_TRUE(encode_document_pixels(doc));
  return write_document_json(doc, Layout::Compact);
}

// One layer with two images (ids 7 and 8) of different sizes, both selected.
struct JobFixture {
  // Declared before the App, so English is set before the App is built and French comes back only
  // after it is destroyed.
  LanguageGuard language;
  App app;
  JobFixture() {
    app.document = make_blank_document(120, 90);
    Layer& layer = app.document.layers[0];
    for (const auto& [id, w, h] : {std::tuple{7u, 41u, 29u}, std::tuple{8u, 13u, 17u}}) {
      std::vector<uint8_t> bytes(size_t{w} * h * 4);
      // Varied bytes that still fit: i * 29 % 253 is at most 252, and each fourth byte, the alpha,
      // gets 2 more, so 254 is the highest. Byte 3, for example, is 87 + 2 = 89.
      for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 29 % 253 + (i % 4 == 3) * 2);
      ImageItem item{.id = id, .pos = {float(id), 3}, .size = {float(w), float(h)}, .z = double(id)};
      item.pixels = make_pixels(w, h, std::move(bytes));
      layer.images.push_back(item);
      app.selection.insert(id);
    }
  }
};

// Each preset runs twice on the same App: first cancelled, which must leave document and history
// untouched, then to its end.
TEST(LongJob, EveryFilterGivesTheDirectCallsBytesAndACancelChangesNothing) {
  for (size_t i = 0; i < kAdjustmentPresetCount; ++i) {
    const auto preset = static_cast<AdjustmentPreset>(i);
    SCOPED_TRACE(adjustment_preset_display_name(preset));
    JobFixture f;
    const Document before = f.app.document;
    const std::string before_bytes = stored(before);

    // A line from before the job, so that the check below shows the cancel's own text replacing
    // it.
    f.app.set_status("earlier");
    apply_filter_to_selected_images(f.app, preset);
    // The cancel follows the start at once, so the work may be at any point, or not yet begun. The
    // outcome must be the same.
    cancel_long_job(f.app);
    finish_long_job(f.app);
    EXPECT_EQ(stored(f.app.document), before_bytes);
    EXPECT_EQ(f.app.history.revision, 0u);
    EXPECT_EQ(f.app.status.message.value_or(""), "Cancelled: \"" + f.app.long_job.name + "\".")
        << "the line was the job's";

    apply_filter_to_selected_images(f.app, preset);
    EXPECT_TRUE(long_job_running(f.app));
    finish_long_job(f.app);
    EXPECT_FALSE(long_job_running(f.app));
    // Images 7 and 8 are both selected, and each gets its own step, in the order of the layer's
    // images. The loop below relies on that order.
    ASSERT_EQ(f.app.history.undo_list.size(), 2u) << "one edit per image, as before";
    for (size_t k = 0; k < 2; ++k) {
      const ImageItem& old = before.layers[0].images[k];
      // The preset works in place, so it gets a copy of the old bytes, and the old image stays
      // whole for the comparison with edit->before.
      std::vector<uint8_t> direct = old.pixels->bytes;
      apply_adjustment_preset(preset, direct, old.pixel_width(), old.pixel_height());
      const auto* edit = std::get_if<ReplaceImage>(&f.app.history.undo_list[k]);
      ASSERT_NE(edit, nullptr);
      EXPECT_EQ(edit->before, old);
      EXPECT_EQ(edit->after.pixels->bytes, direct);
      EXPECT_EQ(f.app.document.layers[0].images[k], edit->after);
    }
    EXPECT_EQ(f.app.status.message.value_or(""),
              "Filter applied: " + std::string(adjustment_preset_display_name(preset)));
  }
}

// Two raster layers inside transparent borders, the upper one half
// transparent and holding the selected image 7 of JobFixture.
struct CommandFixture : JobFixture {
  // The base fixture's layer becomes the upper one. Together the two rasters cover x 10 to 110 and
  // y 8 to 80 of the 120 by 90 page, which leaves borders to trim on all four sides.
  CommandFixture() {
    Layer lower("Lower", 20);
    lower.raster = Raster::from_rgba(10, 8, 70, 50, pattern(70, 50, 255));
    Layer& upper = app.document.layers[0];
    upper.raster = Raster::from_rgba(30, 20, 80, 60, pattern(80, 60, 128));
    upper.opacity = 0.75f;
    // Inserting at the front moves the old layer to index 1, so active_layer must follow. The
    // reference upper no longer names that layer after this and must not be used below.
    app.document.layers.insert(app.document.layers.begin(), std::move(lower));
    app.document.active_layer = 1;
    app.selection.remove(8);
  }
  static std::vector<uint8_t> pattern(uint32_t w, uint32_t h, uint8_t alpha) {
    std::vector<uint8_t> bytes(size_t{w} * h * 4);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = i % 4 == 3 ? alpha : uint8_t(i * 7 % 251);
    return bytes;
  }
};

// The pixels the one ReplaceImage edit put in.
const std::vector<uint8_t>& replaced_pixels(const App& app) {
  // An empty undo list makes at throw, and a first step of another type makes std::get throw, so a
  // wrong edit ends the test instead of being read as pixels.
  return std::get<ReplaceImage>(app.history.undo_list.at(0)).after.pixels->bytes;
}

// Each command goes through the same course: started and cancelled, started again and finished,
// then undone and redone. The stored bytes are compared at each stage, and check adds the
// comparison with the direct call where a case has one.
TEST(LongJob, EveryLongCommandRunsAsAJobWithTheDirectCallsResultAndACancelChangesNothing) {
  struct Case {
    const char* name;  // the job's name: the command's own text
    // Called twice on one App, so it sets anew what the command reads, such as the perspective
    // corners or the retouch rectangle.
    std::function<void(App&)> run;
    // Compares the result with the direct call of the work it ran.
    std::function<void(const Document& before, const App&)> check = [](const Document&,
                                                                       const App&) {};
    // Runs before the starting document is copied, so its changes belong to the state that a
    // cancel and an undo must give back.
    std::function<void(App&)> setup = [](App&) {};
  };
  const std::array<Vec2, 4> corners{Vec2{0.1f, 0.0f}, Vec2{-0.1f, 0.05f}, Vec2{0.0f, 0.0f},
                                    Vec2{0.05f, -0.1f}};
  const Case cases[] = {
      {"Perspective",
       [&](App& app) {
         app.perspective_corners = corners;
         apply_perspective(app);
       },
       [&](const Document& before, const App& app) {
         // Index 1 is the upper layer, the one that holds the images, because the fixture put
         // Lower at index 0.
         const ImageItem& old = before.layers[1].images[0];
         const auto direct = warp_image_to_quad(old.pixels->bytes, old.pixel_width(),
                                                old.pixel_height(),
                                                perspective_quad(old.pixel_width(),
                                                                 old.pixel_height(), corners));
         ASSERT_TRUE(direct);
         EXPECT_EQ(replaced_pixels(app), direct->rgba);
       }},
      {"Upscale", [](App& app) { upscale_selected_images(app, 3); },
       [](const Document& before, const App& app) {
         const ImageItem& old = before.layers[1].images[0];
         const uint32_t w = old.pixel_width(), h = old.pixel_height();
         // The factor applies to each side: the 41 by 29 image becomes 123 by 87.
         EXPECT_EQ(replaced_pixels(app),
                   resample_rgba(old.pixels->bytes, w, h, w * 3, h * 3, lanczos3_kernel()));
       }},
      {"Remove object",
       [](App& app) {
         app.retouch_mode = RetouchMode::ObjectRemoval;
         const ImageItem& image = app.document.layers[1].images[0];
         // The rectangle is in document coordinates. With the image at (7, 3) it runs from (12, 8)
         // to (37, 23), well inside the 41 by 29 image.
         app.gesture.retouch_rect = PointSpan{image.pos + Vec2{5, 5}, image.pos + Vec2{30, 20}};
         apply_retouch_rect(app);
       }},
      {"Resize image", [](App& app) { resize_image(app, 173, 61); }},
      {"Canvas size", [](App& app) { resize_canvas(app, 150, 70, 2, 0); },
       [](const Document& before, const App& app) {
         // The page widens from 120 to 150 with all 30 new columns on the left, so the rasters
         // move by 30. The height drops from 90 to 70 with no vertical shift.
         for (size_t i = 0; i < 2; ++i) {
           EXPECT_EQ(app.document.layers[i].raster,
                     before.layers[i].raster.translated(30, 0));
         }
       }},
      {"Trim empty borders", [](App& app) { trim_empty_borders(app); }},
      {"Flip horizontal", [](App& app) { flip_document(app, true); },
       [](const Document& before, const App& app) {
         // The page's size is passed, not the raster's own, since a layer must be mirrored within
         // the page.
         for (size_t i = 0; i < 2; ++i) {
           EXPECT_EQ(app.document.layers[i].raster,
                     before.layers[i].raster.flipped(true, 120, 90));
         }
       }},
      {"Merge to image",
       [](App& app) {
         // The fixture left only image 7 selected; with 8 added the merge has two images to join.
         app.selection.insert(8);
         merge_selection_to_image(app);
       }},
      {"Flatten", [](App& app) { flatten_layers(app); }},
      {"Merge down", [](App& app) { merge_layer_down(app); },
       [](const Document& before, const App& app) {
         // Composes into a copy of the lower raster, with the 0.75 that the fixture gave the upper
         // layer as its opacity.
         Raster direct = before.layers[0].raster;
         composite_over(direct, before.layers[1].raster, 0.75f);
         EXPECT_EQ(app.document.layers[0].raster, direct);
       },
       // Images would lose the upper layer's opacity: that merge is refused.
       [](App& app) {
         app.document.layers[1].images.clear();
         app.selection.clear();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CommandFixture f;
    c.setup(f.app);
    const Document before = f.app.document;
    const std::string before_bytes = stored(before);

    c.run(f.app);
    // A command that was refused or did nothing would also leave the document unchanged, so the
    // cancel checks below mean something only if a job really started.
    ASSERT_TRUE(long_job_running(f.app));
    EXPECT_EQ(f.app.long_job.name, c.name);
    cancel_long_job(f.app);
    finish_long_job(f.app);
    EXPECT_EQ(stored(f.app.document), before_bytes);
    EXPECT_EQ(f.app.history.revision, 0u);

    c.run(f.app);
    // The work may already have ended on its thread by now; its result still waits for
    // finish_long_job.
    EXPECT_EQ(f.app.document, before) << "nothing changes before the job has ended";
    finish_long_job(f.app);
    ASSERT_EQ(f.app.history.undo_list.size(), 1u) << "one edit, as before";
    EXPECT_NE(stored(f.app.document), before_bytes);
    EXPECT_FALSE(f.app.status.error) << f.app.status.message.value_or("");
    c.check(before, f.app);
    // Kept so that the redo is compared with the bytes the job itself produced, not merely with
    // some changed document.
    const std::string after_bytes = stored(f.app.document);
    f.app.undo();
    EXPECT_EQ(stored(f.app.document), before_bytes);
    f.app.redo();
    EXPECT_EQ(stored(f.app.document), after_bytes);
  }
}

TEST(LongJob, AJobThatRunsOutOfMemoryReportsTheCommandsErrorAndChangesNothing) {
  JobFixture f;
  const Document before = f.app.document;
  // The request holds the job's name, the text to show when memory runs out, and the work. A
  // std::bad_alloc thrown by the work must bring up that second text as it stands.
  start_long_job(f.app, {"Blur", "Blur : out of memory", [](ProgressSpan) -> JobApply {
                           throw std::bad_alloc();
                         }});
  finish_long_job(f.app);
  EXPECT_EQ(f.app.document, before);
  EXPECT_EQ(f.app.status.message.value_or(""), "Blur : out of memory");
  EXPECT_TRUE(f.app.status.error);
  EXPECT_FALSE(long_job_running(f.app));
}

// The document is swapped between the job's start and its end. The images 7 and 8 that the filter
// worked on are not in the new page, so neither it nor the undo list may receive anything.
TEST(LongJob, AResultForADocumentReplacedMeanwhileIsDropped) {
  JobFixture f;
  apply_filter_to_selected_images(f.app, AdjustmentPreset::Invert);
  // As every installation does: a new generation.
  f.app.document = make_blank_document(50, 50);
  ++f.app.document_generation;
  const Document replaced = f.app.document;
  finish_long_job(f.app);
  EXPECT_EQ(f.app.document, replaced);
  EXPECT_TRUE(f.app.history.undo_list.empty());
}

TEST(LongJob, AHeldDocumentRefusesUndoAndRedoInBothLanguages) {
  JobFixture f;
  apply_filter_to_selected_images(f.app, AdjustmentPreset::Invert);
  finish_long_job(f.app);
  // Two real steps are on the list, so an undo that was not refused would visibly change the
  // document.
  ASSERT_EQ(f.app.history.undo_list.size(), 2u);
  const Document filtered = f.app.document;
  const struct {
    Language language;
    const char* name;
    const char* status;
  } cases[] = {{Language::Fr, "Flou gaussien", "Patiente : « Flou gaussien » en cours."},
               {Language::En, "Gaussian blur", "Please wait: \"Gaussian blur\" is running."}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The waiting text follows the language at the moment of the refusal, while the job's name
    // appears as it was given.
    set_current_language(c.language);
    hold_document(f.app, c.name);
    f.app.undo();
    EXPECT_EQ(f.app.status.message.value_or(""), c.status);
    // Cleared so that the next check sees the text set by redo and not the one left by undo.
    f.app.set_status("");
    // Nothing has been undone, so a redo would change nothing anyway; only the status shows that
    // it was refused.
    f.app.redo();
    EXPECT_EQ(f.app.status.message.value_or(""), c.status);
    EXPECT_EQ(f.app.document, filtered);
    EXPECT_EQ(f.app.history.undo_list.size(), 2u);
    release_document(f.app);
  }
  f.app.undo();
  EXPECT_EQ(f.app.history.undo_list.size(), 1u) << "free again once the job ended";
}

TEST(LongJob, AHeldDocumentRefusesEveryOtherCommandThatWouldChangeIt) {
  struct Case {
    const char* name;
    std::function<void(App&)> run;
    std::function<void(App&)> setup = [](App&) {};
  };
  // Two frames with a delay of 100 each, so that index 1 exists for the switch and the delay of
  // 400 differs from the present one.
  const auto two_frames = [](App& app) {
    app.document.frames.push_back({app.document.layers, 100});
    app.document.frames.push_back({app.document.layers, 100});
  };
  const Case cases[] = {
      {"add layer", [](App& app) { add_layer(app); }},
      {"duplicate layer", [](App& app) { duplicate_layer(app); }},
      {"fill layer", [](App& app) { add_fill_layer(app, LayerFill{}); }},
      {"layer values from the panel",
       [](App& app) {
         // The values are written straight into the document, as edits that have already happened,
         // and only then recorded. Since the document must equal its earlier copy afterwards, the
         // refusal has to put opacity and name back.
         const LayerPanelBefore before = layer_panel_before(app);
         app.document.layers[0].opacity = 0.5f;
         app.document.layers[0].name = "renamed";
         record_layer_panel_changes(app, before, 0);
       }},
      {"resize image", [](App& app) { resize_image(app, 60, 45); }},
      {"canvas size", [](App& app) { resize_canvas(app, 150, 100, 1, 1); }},
      {"trim", [](App& app) { trim_empty_borders(app); }},
      {"flip", [](App& app) { flip_document(app, true); }},
      {"merge to image",
       [](App& app) {
         app.selection.insert(8);
         merge_selection_to_image(app);
       }},
      {"add frame", [](App& app) { add_animation_frame(app); }},
      {"switch frame", [](App& app) { switch_animation_frame(app, 1); }, two_frames},
      {"frame delay", [](App& app) { set_frame_delay(app, 1, 400, 0); }, two_frames},
      {"new document",
       [](App& app) {
         request_document_replacement(
             app, {.kind = DocumentReplacement::Kind::New, .width = 64, .height = 64});
       }},
      {"template",
       [](App& app) {
         request_document_replacement(
             app, {.kind = DocumentReplacement::Kind::Template, .width = 64, .height = 64});
       }},
      {"recent project",
       [](App& app) {
         request_document_replacement(
             app, {.kind = DocumentReplacement::Kind::OpenPath, .path = "missing.morv"});
       }},
      {"replacement answered after the job began",
       [](App& app) {
         // Set directly, as though the question had been asked before the job began. The refused
         // answer must keep it pending, so the case clears it by hand.
         app.pending_replacement = DocumentReplacement{.kind = DocumentReplacement::Kind::NewSameSize};
         answer_unsaved_changes(app, UnsavedAnswer::DontSave);
         EXPECT_TRUE(app.pending_replacement) << "the question stays";
         app.pending_replacement.reset();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JobFixture f;
    // Comes before the hold and the copy, so the added frames count as the starting state. They
    // bypass the history, which is why the revision is still 0 at the end.
    c.setup(f.app);
    hold_document(f.app, "Gaussian blur");
    const Document before = f.app.document;
    const uint64_t generation = f.app.document_generation;
    c.run(f.app);
    EXPECT_EQ(f.app.status.message.value_or(""), "Please wait: \"Gaussian blur\" is running.");
    EXPECT_EQ(f.app.document, before);
    // Catches a replacement that installed a document equal to the old one, which the comparison
    // above would not notice.
    EXPECT_EQ(f.app.document_generation, generation);
    EXPECT_EQ(f.app.history.revision, 0u);
    release_document(f.app);
  }
}

// What the status line says once a job has ended, for every ending, after a
// command was refused while it ran: the waiting text goes with the job; a
// cancel says so; a job waiting for the user's answer says nothing before it.
TEST(LongJob, TheStatusLineAfterEachEndingOfAJob) {
  // CancelledOnceDone is a cancel that arrives after the work has ended, Failed is an exception
  // other than running out of memory, and Answered is a job that waits for the user.
  enum class End { Finished, Cancelled, CancelledOnceDone, Failed, Answered };
  struct Case {
    const char* name;
    Language language;
    End end;
    const char* report;  // what the result says when applied; "" says nothing
    const char* while_running;
    const char* after;
    bool error = false;
  };
  const Case cases[] = {
      {"Aquarelle", Language::Fr, End::Finished, "Aquarelle appliquée.",
       "Patiente : « Aquarelle » en cours.", "Aquarelle appliquée."},
      {"Watercolor", Language::En, End::Finished, "", "Please wait: \"Watercolor\" is running.",
       ""},
      {"Aquarelle", Language::Fr, End::Cancelled, "Aquarelle appliquée.",
       "Patiente : « Aquarelle » en cours.", "Annulé : « Aquarelle »."},
      {"Watercolor", Language::En, End::Cancelled, "Watercolor applied.",
       "Please wait: \"Watercolor\" is running.", "Cancelled: \"Watercolor\"."},
      {"Export as PNG", Language::En, End::CancelledOnceDone, "PNG saved.",
       "Please wait: \"Export as PNG\" is running.", "PNG saved."},
      {"Aquarelle", Language::Fr, End::Failed, "", "Patiente : « Aquarelle » en cours.",
       "« Aquarelle » a échoué : disque plein", true},
      {"Watercolor", Language::En, End::Failed, "", "Please wait: \"Watercolor\" is running.",
       "\"Watercolor\" failed: disque plein", true},
      {"Enregistrer", Language::Fr, End::Answered, "Enregistré.", "earlier", "Enregistré."},
      {"Save", Language::En, End::Answered, "", "earlier", "earlier"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.name << " " << static_cast<int>(c.end));
    JobFixture f;
    set_current_language(c.language);
    // Shows whether a job touched the line. A finished job that reports nothing leaves it empty,
    // because the waiting text had replaced this one; a job waiting for the user leaves it
    // standing.
    f.app.set_status("earlier");
    // Shared between this thread and the work, so the flag lives as long as either needs it, and
    // atomic because one writes while the other reads.
    auto release = std::make_shared<std::atomic<bool>>(false);
    const bool fails = c.end == End::Failed;
    LongJobRequest request{
        c.name, "out of memory",
        [release, fails, report = std::string(c.report)](ProgressSpan progress) -> JobApply {
          while (!*release && progress.report(0, 1)) std::this_thread::yield();
          // Reached after the release or a cancel, whichever ended the loop. A cancelled work
          // still returns its result below, yet the expected line is the cancel's.
          if (fails) throw std::runtime_error("disque plein");
          return [report](App& app) {
            if (!report.empty()) app.set_status(report);
          };
        }};
    request.waits_for_user = c.end == End::Answered;
    request.done_outside_document = c.end == End::CancelledOnceDone;
    ASSERT_TRUE(start_long_job(f.app, std::move(request)));
    const size_t layers = f.app.document.layers.size();
    // Any command that changes the document would do; this one is refused and, unless the job
    // waits for the user, leaves the waiting text.
    add_layer(f.app);
    EXPECT_EQ(f.app.document.layers.size(), layers) << "the job holds the document";
    EXPECT_EQ(f.app.status.message.value_or(""), c.while_running);
    if (c.end == End::Cancelled) {
      EXPECT_TRUE(cancel_long_job(f.app));
    } else {
      *release = true;
    }
    if (c.end == End::CancelledOnceDone) {
      // Makes sure that the work has ended before the cancel. With done_outside_document set, the
      // late cancel is still accepted, but the line must report what was done: "PNG saved."
      f.app.long_job.job->await_end();
      EXPECT_TRUE(cancel_long_job(f.app));
    }
    finish_long_job(f.app);
    EXPECT_FALSE(long_job_running(f.app));
    EXPECT_EQ(f.app.status.message.value_or(""), c.after);
    EXPECT_EQ(f.app.status.error, c.error);
  }
}

TEST(LongJob, TheProgressLineAppearsOnlyOnceAJobHasRunForAMoment) {
  JobFixture f;
  FakeClock clock;
  clock.monotonic = 100.0;
  f.app.clock = &clock;
  EXPECT_FALSE(long_job_progress_line(f.app));
  start_long_job(f.app, {"Oil painting", "", [](ProgressSpan progress) -> JobApply {
                           // Reports 42 of 100 and then keeps repeating it until a cancel makes
                           // report return false, so the percentage stays still for the check.
                           progress.report(42, 100);
                           while (progress.report(42, 100)) std::this_thread::yield();
                           return nullptr;
                         }});
  // Only the fake clock moves, so no real time is needed: 0.9 of the delay is too early for a
  // line, and the further 0.2 brings it to 1.1, just past it.
  clock.monotonic += kProgressLineDelaySeconds * 0.9;
  EXPECT_FALSE(long_job_progress_line(f.app)) << "a short job never shows one";
  clock.monotonic += kProgressLineDelaySeconds * 0.2;
  // Polled, never waited for: the work reports when it gets a thread.
  std::optional<LongJobProgressLine> line;
  ASSERT_TRUE(testing::step_until(
      [&] { return (line = long_job_progress_line(f.app)) && line->percent == 42; },
      [&] { poll_long_job(f.app); }));
  EXPECT_EQ(line->name, "Oil painting");
  EXPECT_FALSE(line->cancelling);
  cancel_long_job(f.app);
  // The job counts as running until a poll or a finish takes its end, so there is still a line to
  // read here even if the work has already stopped.
  EXPECT_TRUE(long_job_progress_line(f.app)->cancelling);
  // Here polling alone ends the job, without finish_long_job, and the line must go with it.
  ASSERT_TRUE(testing::step_until([&] { return !long_job_running(f.app); },
                                  [&] { poll_long_job(f.app); }));
  EXPECT_FALSE(long_job_progress_line(f.app));
}

}  // namespace
}  // namespace morv
