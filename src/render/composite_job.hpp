// The composite made off the interface thread when an adjustment layer that
// reads the whole picture must run again: one job at a time composes a
// snapshot of a document without text items through the compositor state it
// is given (moved out of the caller's cache, so it starts warm and nothing is
// copied), and hands the image and the state back to the per-frame step. The
// caller shows its previous composite meanwhile; the live document is never
// touched by the job.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "model/document.hpp"
#include "parallel.hpp"
#include "render/compositor.hpp"

namespace morv {

class TextEngine;
class FontRegistry;

// Whether composing the document may run a visible adjustment layer over
// the whole picture for an edit anywhere below it: one whose result at a
// pixel depends on the whole picture (or on a reach as wide as it).
bool composes_whole_page(const Document& document);

// What compose_document keeps in a cache between calls (layer, raster and
// level images, the last composite, the counters), moved out of `cache`,
// which is left as a fresh cache's but for the canvas's own fields.
CompositorCache take_compose_state(CompositorCache& cache);
// Puts back what take_compose_state took (after the calls made with it),
// uniting the areas it changed into the cache's canvas damage.
void restore_compose_state(CompositorCache& cache, CompositorCache&& state);

class CompositeJob {
 public:
  // `on_done` runs on the job's thread after each job (a repaint request).
  explicit CompositeJob(std::function<void()> on_done = {});
  ~CompositeJob();  // waits for a running job
  CompositeJob(const CompositeJob&) = delete;
  CompositeJob& operator=(const CompositeJob&) = delete;

  // Whether a job was started and its result not yet taken.
  bool busy() const;
  // Starts composing the snapshot (a document without text items) with
  // `state`; refused (false, state untouched) while busy or for a document
  // with text. `key` comes back with the result.
  bool start(Document snapshot, CompositorCache& state, uint64_t key);

  struct Result {
    uint64_t key = 0;
    CompositorCache state;                // to give back with restore_compose_state
    std::optional<CompositeImage> image;  // none for an empty page or out of memory
    // The job ran out of memory: the state it held was let go.
    bool out_of_memory = false;
  };
  std::optional<Result> take_result();
  // Waits for the running job, if any, and gives its result.
  std::optional<Result> finish();

 private:
  std::function<void()> on_done_;
  mutable std::mutex mutex_;
  bool busy_ = false;             // guarded
  std::optional<Result> result_;  // guarded
  // Touched by the job only while it runs; by the caller otherwise.
  std::unique_ptr<Document> snapshot_;
  std::unique_ptr<CompositorCache> state_;
  std::unique_ptr<TextEngine> engine_;
  std::unique_ptr<FontRegistry> fonts_;
  BackgroundJob jobs_;
};

}  // namespace morv
