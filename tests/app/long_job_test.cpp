// Long commands as background jobs: the filters give the bytes and the edits
// of the direct call, a cancel or a failure changes nothing, a job holds the
// document against undo and redo, and the status line shows progress
// only once a job has run for a moment. These also run under ThreadSanitizer.
#include "app/long_job.hpp"

#include <gtest/gtest.h>

#include <new>
#include <thread>
#include <tuple>

#include "app/app.hpp"
#include "app/commands/document/document_actions.hpp"
#include "app/commands/elements/filter_commands.hpp"
#include "app/held_job.hpp"
#include "format/document_json.hpp"
#include "i18n.hpp"
#include "io/embedded_pixels.hpp"
#include "tools/filters.hpp"

namespace morv {
namespace {

// Puts the editor in English for the guard's lifetime. The destructor sets French outright, not
// the language it found, so a test that switches languages midway still leaves French behind.
struct LanguageGuard {
  LanguageGuard() { set_current_language(Language::En); }
  ~LanguageGuard() { set_current_language(Language::Fr); }
};

// The document as a save writes it: "byte-identical" means this.
std::string stored(Document doc) {
  // Works on the by-value parameter. A failed encoding fails the test, but a string is still
  // returned.
  EXPECT_TRUE(encode_document_pixels(doc));
  return write_document_json(doc, Layout::Compact);
}

// One layer with two images (ids 7 and 8) of different sizes, both selected.
struct JobFixture {
  // Declared before app, so English is set before the App is built and French comes back only
  // after it is destroyed.
  LanguageGuard language;
  App app;
  JobFixture() {
    app.document = make_blank_document(120, 90);
    Layer& layer = app.document.layers[0];
    for (const auto& [id, w, h] : {std::tuple{7u, 41u, 29u}, std::tuple{8u, 13u, 17u}}) {
      std::vector<uint8_t> bytes(size_t{w} * h * 4);
      // A varied pattern, with the fourth byte of each pixel raised by 2. The largest value is 252
      // + 2 = 254, so nothing wraps; byte 9, for example, is 261 % 253 = 8.
      for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 29 % 253 + (i % 4 == 3) * 2);
      ImageItem item{.id = id, .pos = {float(id), 3}, .size = {float(w), float(h)}, .z = double(id)};
      item.pixels = make_pixels(w, h, std::move(bytes));
      layer.images.push_back(item);
      app.selection.insert(id);
    }
  }
};

TEST(LongJob, EveryFilterGivesTheDirectCallsBytesAndACancelChangesNothing) {
  for (size_t i = 0; i < kAdjustmentPresetCount; ++i) {
    const auto preset = static_cast<AdjustmentPreset>(i);
    SCOPED_TRACE(adjustment_preset_display_name(preset));
    JobFixture f;
    const Document before = f.app.document;
    const std::string before_bytes = stored(before);

    // An older message gives the check below its meaning: after the cancel the status is empty,
    // showing neither the job's text nor this one.
    f.app.set_status("earlier");
    apply_filter_to_selected_images(f.app, preset);
    cancel_long_job(f.app);
    finish_long_job(f.app);
    EXPECT_EQ(stored(f.app.document), before_bytes);
    EXPECT_EQ(f.app.history.revision, 0u);
    EXPECT_FALSE(f.app.status.message) << "the line was the job's";

    apply_filter_to_selected_images(f.app, preset);
    EXPECT_TRUE(long_job_running(f.app));
    finish_long_job(f.app);
    EXPECT_FALSE(long_job_running(f.app));
    ASSERT_EQ(f.app.history.undo_list.size(), 2u) << "one edit per image, as before";
    for (size_t k = 0; k < 2; ++k) {
      const ImageItem& old = before.layers[0].images[k];
      // The expected bytes come from running the filter directly on a copy of the old pixels. The
      // index k serves both lists, so the edits must be recorded in the layer's image order.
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

TEST(LongJob, AJobThatRunsOutOfMemoryReportsTheCommandsErrorAndChangesNothing) {
  JobFixture f;
  const Document before = f.app.document;
  // The work throws instead of returning an apply step. The exception must not escape
  // finish_long_job: the second string becomes the status, marked as an error.
  start_long_job(f.app, {"Blur", "Blur : out of memory", [](ProgressSpan) -> JobApply {
                           throw std::bad_alloc();
                         }});
  finish_long_job(f.app);
  EXPECT_EQ(f.app.document, before);
  EXPECT_EQ(f.app.status.message.value_or(""), "Blur : out of memory");
  EXPECT_TRUE(f.app.status.error);
  EXPECT_FALSE(long_job_running(f.app));
}

TEST(LongJob, AResultForADocumentReplacedMeanwhileIsDropped) {
  JobFixture f;
  apply_filter_to_selected_images(f.app, AdjustmentPreset::Invert);
  // As every installation does: a new generation.
  f.app.document = make_blank_document(50, 50);
  ++f.app.document_generation;
  // Copied before the finish, so that a late result touching the new document would show as a
  // difference.
  const Document replaced = f.app.document;
  finish_long_job(f.app);
  EXPECT_EQ(f.app.document, replaced);
  EXPECT_TRUE(f.app.history.undo_list.empty());
}

TEST(LongJob, AHeldDocumentRefusesUndoAndRedoInBothLanguages) {
  JobFixture f;
  apply_filter_to_selected_images(f.app, AdjustmentPreset::Invert);
  finish_long_job(f.app);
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
    set_current_language(c.language);
    // Holds the document by name without starting a job, so the refusal is tested with no timing
    // involved.
    hold_document(f.app, c.name);
    f.app.undo();
    EXPECT_EQ(f.app.status.message.value_or(""), c.status);
    // Cleared so that the redo check cannot pass on the message undo left.
    f.app.set_status("");
    f.app.redo();
    EXPECT_EQ(f.app.status.message.value_or(""), c.status);
    EXPECT_EQ(f.app.document, filtered);
    EXPECT_EQ(f.app.history.undo_list.size(), 2u);
    release_document(f.app);
  }
  f.app.undo();
  EXPECT_EQ(f.app.history.undo_list.size(), 1u) << "free again once the job ended";
}

TEST(LongJob, TheProgressLineAppearsOnlyOnceAJobHasRunForAMoment) {
  JobFixture f;
  // Time moves only when the test moves it, so the delay does not depend on the machine's speed.
  FakeClock clock;
  clock.monotonic = 100.0;
  f.app.clock = &clock;
  EXPECT_FALSE(long_job_progress_line(f.app));
  // The work reports 42 of 100 and spins until report returns false, which the cancel below brings
  // about; without that the job would never end. Its null result leaves nothing to apply.
  start_long_job(f.app, {"Oil painting", "", [](ProgressSpan progress) -> JobApply {
                           progress.report(42, 100);
                           while (progress.report(42, 100)) std::this_thread::yield();
                           return nullptr;
                         }});
  clock.monotonic += kProgressLineDelaySeconds * 0.9;
  EXPECT_FALSE(long_job_progress_line(f.app)) << "a short job never shows one";
  // 0.9 + 0.2 makes 1.1 times the delay, just past the point where the line may show.
  clock.monotonic += kProgressLineDelaySeconds * 0.2;
  // Polled, never waited for: the work reports when it gets a thread.
  std::optional<LongJobProgressLine> line;
  while (!(line = long_job_progress_line(f.app)) || line->percent != 42) {
    poll_long_job(f.app);
    std::this_thread::yield();
  }
  EXPECT_EQ(line->name, "Oil painting");
  EXPECT_FALSE(line->cancelling);
  cancel_long_job(f.app);
  // The cancel only asks the work to stop. The line stays, marked as cancelling, until the polls
  // below collect the ended job.
  EXPECT_TRUE(long_job_progress_line(f.app)->cancelling);
  while (long_job_running(f.app)) {
    poll_long_job(f.app);
    std::this_thread::yield();
  }
  EXPECT_FALSE(long_job_progress_line(f.app));
}

}  // namespace
}  // namespace morv
