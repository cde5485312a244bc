// The composite made off the interface thread when an adjustment layer that
// reads the whole picture must run again: one job at a time composes a
// snapshot of the document through the compositor state it is given (moved
// out of the caller's cache, so it starts warm and nothing is copied), and
// hands the image and the state back to the per-frame step. The caller shows
// its previous composite meanwhile; the live document is never touched by
// the job. Text is drawn with text services of the job's own (FreeType faces
// are not shared between threads), opened in the job's thread the first time
// a snapshot holds text and kept for the next runs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/document.hpp"
#include "jobs/one_slot_job.hpp"
#include "render/compositor.hpp"

namespace morv {

class TextEngine;
class FontRegistry;
class FontDatabase;

// Opens the font database a job's own text services draw from: the system
// fonts the interface's text services use, so that text comes out the same.
using FontSource = std::function<std::unique_ptr<FontDatabase>()>;

// Whether composing the document may run a visible adjustment layer over
// the whole picture for an edit anywhere below it: one whose result at a
// pixel depends on the whole picture (or on a reach as wide as it).
bool composes_whole_page(const Document& document);

// What compose_document keeps in a cache between calls (layer, raster and
// level images, the last composite, the counters), moved out of `cache`,
// which is left as a fresh cache's but for the canvas's own fields. The
// raster image made ahead is shared, not moved: its owner leaves it alone
// while the state is lent.
CompositorCache take_compose_state(CompositorCache& cache);
// Puts back what take_compose_state took (after the calls made with it),
// uniting the areas it changed into the cache's canvas damage.
void restore_compose_state(CompositorCache& cache, CompositorCache&& state);

class CompositeJob {
 public:
  // `on_done` runs on the job's thread after each job (a repaint request).
  // Without `fonts` the job draws no text and refuses documents that hold
  // some.
  explicit CompositeJob(std::function<void()> on_done = {}, FontSource fonts = {});
  ~CompositeJob();  // waits for a running job
  CompositeJob(const CompositeJob&) = delete;
  CompositeJob& operator=(const CompositeJob&) = delete;

  // Whether a job was started and its result not yet taken.
  bool busy() const;
  // Starts composing the snapshot with `state`, leaving out the edited text
  // as compose_document does; refused (false, state untouched) while busy,
  // or for a document with text when the job was given no fonts. `key`
  // comes back with the result.
  bool start(Document snapshot, CompositorCache& state, uint64_t key,
             std::optional<uint64_t> edited_text = std::nullopt);

  struct Result {
    uint64_t key = 0;
    CompositorCache state;                // to give back with restore_compose_state
    std::optional<CompositeImage> image;  // none for an empty page or a failure
    // The job ran out of memory or its work failed otherwise: the state it
    // held was let go.
    std::optional<JobFailure> failure;
    // Families asked for by the snapshot's texts whose face could not be
    // read (drawn in the default face), each named once for the job's life.
    std::vector<std::string> unreadable_families;
  };
  std::optional<Result> take_result();
  // Waits for the running job, if any, and gives its result.
  std::optional<Result> finish();
  // Asks the running job to stop at its next cancel point; its result is a
  // cancelled failure, with no state to give back. For an owner that takes
  // no result any more (the exit).
  void cancel();

 private:
  // The job's own text services, made on the first snapshot with text.
  void open_fonts();
  std::optional<Result> landed(std::optional<OneSlotJob<Result>::Outcome> outcome);

  FontSource font_source_;
  // Touched by the job only while it runs; by the caller otherwise.
  std::unique_ptr<Document> snapshot_;
  std::unique_ptr<CompositorCache> state_;
  std::optional<uint64_t> edited_text_;
  uint64_t key_ = 0;
  std::unique_ptr<TextEngine> engine_;
  std::unique_ptr<FontRegistry> fonts_;
  bool fonts_open_ = false;  // fonts_ reads font_source_'s database
  OneSlotJob<Result> job_;
};

}  // namespace morv
