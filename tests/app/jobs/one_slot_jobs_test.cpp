// Every background job whose work throws: the job ends (seen without waiting
// where the job offers that), says what went wrong, lets go of what it held
// and takes the next job; a long job also leaves the document as it was.
// Each job runs its own work through a callable it already takes. These also
// run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>

#include "app/app.hpp"
#include "app/commands/document/document_actions.hpp"
#include "app/jobs/export_preview_job.hpp"
#include "app/jobs/long_job.hpp"
#include "base/i18n.hpp"
#include "io/snapshot_writer.hpp"
#include "platform/os/font_database.hpp"
#include "render/composite_job.hpp"
#include "render/raster_ahead.hpp"
#include "render/thumbnail_job.hpp"
#include "support/deadline.hpp"

namespace morv {
namespace {

struct Raise {
  const char* name;
  std::function<void()> raise;
  // What a failure says, in French and in English.
  std::string fr, en;
  bool out_of_memory = false;
};

const Raise kRaises[] = {
    {"std::out_of_range", [] { throw std::out_of_range("index 9 of 3"); }, "index 9 of 3",
     "index 9 of 3"},
    {"std::length_error", [] { throw std::length_error("vector too long"); }, "vector too long",
     "vector too long"},
    {"std::system_error",
     [] { throw std::system_error(std::make_error_code(std::errc::io_error), "disk"); },
     "disk: Input/output error", "disk: Input/output error"},
    {"a non-standard type", [] { throw 7; }, "erreur inconnue", "unknown error"},
    {"std::bad_alloc", [] { throw std::bad_alloc(); }, "mémoire insuffisante", "out of memory",
     true},
};

Document stroke_document() {
  Document doc;
  doc.size = {48, 20};
  doc.layers.emplace_back("A", 1);
  doc.layers[0].strokes.push_back(Stroke{.id = 5, .points = {{{3, 15}, 3}, {{44, 4}, 3}}});
  doc.next_layer_id = 2;
  return doc;
}

// What a job did with a work that threw.
struct Seen {
  bool ended = false;
  std::string said;
  bool freed = false;  // nothing held, and the next job runs
};

// Throws on its first call only: the job's next run succeeds.
struct Armed {
  const Raise& raise;
  std::atomic<bool> armed{true};
  void fire() {
    if (armed.exchange(false)) raise.raise();
  }
};

Seen composite(const Raise& raise) {
  Armed armed{raise};
  // The fonts are opened in the job for the first snapshot with text.
  CompositeJob job({}, [&]() -> std::unique_ptr<FontDatabase> {
    armed.fire();
    return std::make_unique<NoFonts>();
  });
  Document doc = stroke_document();
  doc.layers[0].texts.push_back(TextItem{.id = 9, .text = "x"});
  CompositorCache cache;
  Seen seen;
  if (!job.start(doc, cache, 1)) return seen;
  std::optional<CompositeJob::Result> done;
  seen.ended = testing::wait_until([&] { return (done = job.take_result()).has_value(); });
  if (!seen.ended) return seen;
  if (done->failure) seen.said = done->failure->text();
  seen.freed = done->key == 1 && !done->image && done->state.layer_images.empty() && !job.busy() &&
               job.start(doc, cache, 2);
  done = job.finish();
  seen.freed = seen.freed && done && done->image && !done->failure;
  return seen;
}

Seen thumbnails(const Raise& raise) {
  Armed armed{raise};
  ThumbnailJob job([&](const PremulImage& image) {
    armed.fire();
    return SmallPicture{image.width, image.height, {}};
  });
  Seen seen;
  if (!job.start(stroke_document(), 1)) return seen;
  std::optional<ThumbnailJob::Result> done;
  seen.ended = testing::wait_until([&] { return (done = job.take_result()).has_value(); });
  if (!seen.ended) return seen;
  if (done->failure) seen.said = done->failure->text();
  seen.freed =
      done->key == 1 && done->pictures.empty() && !job.busy() && job.start(stroke_document(), 2);
  done = job.finish();
  seen.freed = seen.freed && done && done->pictures.size() == 1 && !done->failure;
  return seen;
}

Seen snapshot_writer(const Raise& raise) {
  SnapshotWriter writer;
  Seen seen;
  const auto throws = [&](const Document&) -> Status {
    raise.raise();
    return Status::success();
  };
  if (!writer.start(stroke_document(), 1, throws)) return seen;
  std::optional<WriteOutcome> done;
  seen.ended = testing::wait_until([&] { return (done = writer.take_result()).has_value(); });
  if (!seen.ended) return seen;
  if (!done->status) seen.said = done->status.error();
  seen.freed =
      done->revision == 1 && !writer.busy() &&
      writer.start(stroke_document(), 2, [](const Document&) { return Status::success(); });
  done = writer.finish();
  seen.freed = seen.freed && done && done->status;
  return seen;
}

// Its take waits for the job: that it returns is the end. It says a failure
// by giving no image.
Seen raster_ahead(const Raise& raise) {
  Armed armed{raise};
  RasterAhead ahead([&](const Raster& raster, Size2u size) {
    armed.fire();
    return premultiplied_raster(raster, size);
  });
  const Document doc = stroke_document();
  Raster raster;
  raster.set_pixel(3, 4, 0xff00ff00u);
  Seen seen;
  if (!ahead.start(1, raster, doc.size)) return seen;
  const std::optional<PremulImage> failed = ahead.take(1, raster, doc.size);
  seen.ended = true;
  seen.said = failed ? "an image" : "";
  seen.freed = ahead.start(2, raster, doc.size) && ahead.take(2, raster, doc.size);
  return seen;
}

Seen export_preview(const Raise& raise) {
  Armed armed{raise};
  ExportPreviewJobs jobs([&](const ExportPreviewRequest& request, CompositorCache& cache,
                             TextContext text, ProgressSpan progress) {
    armed.fire();
    return render_export_preview(request, cache, text, progress);
  });
  ExportPreviewRequest request;
  request.document = stroke_document();
  request.page = Rgb{250, 250, 250};
  Seen seen;
  jobs.start(request, "", true);
  std::optional<ExportPreviewJobs::Landed> landed;
  seen.ended = testing::wait_until([&] { return (landed = jobs.take()).has_value(); });
  if (!seen.ended) return seen;
  if (landed->failure) seen.said = landed->failure->text();
  seen.freed = !landed->picture && landed->opening && !jobs.awaiting() && jobs.running() == 0;
  jobs.start(request, "", false);
  landed = jobs.finish();
  seen.freed = seen.freed && landed && landed->picture && !landed->failure;
  return seen;
}

// The long job says what failed on the status line as an error, in the
// interface's language, and the document stays as it was, free for the next
// command.
Seen long_job(const Raise& raise, bool in_apply) {
  App app;
  app.document = make_blank_document(60, 40);
  const Document before = app.document;
  JobWork work = [&](ProgressSpan) -> JobApply {
    if (in_apply) return [&](App&) { raise.raise(); };
    raise.raise();
    return nullptr;
  };
  Seen seen;
  if (!start_long_job(app, {"Flou", "Flou : plus de mémoire", work})) return seen;
  seen.ended = testing::wait_until([&] {
    poll_long_job(app);
    return !long_job_running(app);
  });
  if (!seen.ended) return seen;
  seen.said = app.status.error ? app.status.message.value_or("") : "(no error)";
  const bool unchanged = app.document == before && app.history.undo_list.empty();
  const bool started = start_long_job(app, {"Net", "", [](ProgressSpan) -> JobApply {
                                              return [](App& a) { a.set_status("fait"); };
                                            }});
  finish_long_job(app);
  seen.freed = unchanged && started && app.status.message.value_or("") == "fait";
  return seen;
}

TEST(OneSlotJobs, AWorkThatThrowsEndsTheJobWhichSaysSoAndTakesTheNext) {
  struct Job {
    const char* name;
    std::function<Seen(const Raise&)> run;
    // What it says for a failure whose text is `what`.
    std::function<std::string(const Raise&, const std::string& what)> says;
  };
  const auto what = [](const Raise&, const std::string& text) { return text; };
  const auto long_job_says = [](const Raise& raise, const std::string& text) -> std::string {
    if (raise.out_of_memory) return "Flou : plus de mémoire";
    if (current_language() == Language::Fr) return "« Flou » a échoué : " + text;
    return "\"Flou\" failed: " + text;
  };
  const Job jobs[] = {
      {"composite", composite, what},
      {"thumbnails", thumbnails, what},
      {"snapshot writer", snapshot_writer, what},
      {"raster ahead", raster_ahead, [](const Raise&, const std::string&) { return ""; }},
      {"export preview", export_preview, what},
      {"long job, in its work", [](const Raise& r) { return long_job(r, false); }, long_job_says},
      {"long job, in its apply", [](const Raise& r) { return long_job(r, true); }, long_job_says},
  };
  for (const Language language : {Language::Fr, Language::En}) {
    set_current_language(language);
    SCOPED_TRACE(language_debug_name(language));
    for (const Job& job : jobs) {
      SCOPED_TRACE(job.name);
      for (const Raise& raise : kRaises) {
        SCOPED_TRACE(raise.name);
        const Seen seen = job.run(raise);
        EXPECT_TRUE(seen.ended);
        EXPECT_EQ(seen.said, job.says(raise, language == Language::Fr ? raise.fr : raise.en));
        EXPECT_TRUE(seen.freed);
      }
    }
  }
  set_current_language(Language::Fr);
}

}  // namespace
}  // namespace morv
