// The Export window's preview is built off the interface thread: a snapshot
// of the document is flattened, cropped, encoded in the chosen format and
// reduced for the screen by jobs of the window's own, so that the window
// stays live while a big document takes seconds, and a new choice starts a
// new build at once. Only the upload of the reduced copy is left to the
// interface thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/gestures/area_selection.hpp"
#include "model/document.hpp"
#include "jobs/one_slot_job.hpp"
#include "prefs/export_profile.hpp"
#include "render/compositor.hpp"
#include "render/text_context.hpp"
#include "jobs/work_progress.hpp"

namespace morv {

// Everything a build reads: it never looks at the App.
struct ExportPreviewRequest {
  Document document;  // a snapshot; its tiles are shared, never changed
  Rgb page;           // the opaque colour under the document
  // The selection's box when only it is exported; a box that misses the
  // picture leaves it whole.
  std::optional<SelectionBounds> crop;
  ExportFormat format = ExportFormat::Png;
  uint8_t quality = 90;
};

// The rectangle [x0, x1) × [y0, y1) of a width × height picture that the
// export keeps: the box's pixels (outer edges rounded outwards, clamped to
// the picture), or the whole picture when there is no box or it misses.
struct PixelCrop {
  uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  uint32_t width() const { return x1 - x0; }
  uint32_t height() const { return y1 - y0; }
};
PixelCrop export_crop(uint32_t width, uint32_t height, const std::optional<SelectionBounds>& box);

// The longer side of the copy uploaded for the screen: the picture is never
// drawn larger than twice its 220 shown points, and a full-size upload could
// exceed what a driver accepts.
inline constexpr uint32_t kExportPreviewUploadSide = 440;

// A finished build. `bytes` are exactly what encode_image returned; width ×
// height is the picture after the crop; `shown` is that picture, reduced to
// at most kExportPreviewUploadSide on its longer side (empty when the
// reduction failed).
struct ExportPreviewPicture {
  std::vector<uint8_t> bytes;
  uint32_t width = 0;
  uint32_t height = 0;
  FlatImage shown;
};

// The build itself, on any thread. None when the document cannot be
// rendered, the encoder fails or `progress` was cancelled. May throw
// (std::bad_alloc among others): its job turns that into a failure.
std::optional<ExportPreviewPicture> render_export_preview(const ExportPreviewRequest& request,
                                                          CompositorCache& cache, TextContext text,
                                                          ProgressSpan progress);

// The window's builds. One is awaited at a time; one it replaces, or one
// dropped with the window, is cancelled and winds down on its own worker
// (it stops at its next step) and is let go once it has ended, so that the
// interface thread never waits for it. Only the interface thread calls these.
class ExportPreviewJobs {
 public:
  struct Run;
  // What a build does: render_export_preview, or a stand-in for it.
  using Build = std::function<std::optional<ExportPreviewPicture>(
      const ExportPreviewRequest&, CompositorCache&, TextContext, ProgressSpan)>;

  explicit ExportPreviewJobs(Build build = render_export_preview);
  // Cancels every build and waits for them: only at the exit.
  ~ExportPreviewJobs();
  ExportPreviewJobs(const ExportPreviewJobs&) = delete;
  ExportPreviewJobs& operator=(const ExportPreviewJobs&) = delete;

  // Starts building `request` (held at the window scripts' `gate`, see
  // job_gate), cancelling the build it replaces. `opening`: the window has
  // not shown a picture yet.
  void start(ExportPreviewRequest request, std::string gate, bool opening);
  // Cancels the awaited build.
  void drop();

  struct Landed {
    std::optional<ExportPreviewPicture> picture;  // none: the build failed
    std::optional<JobFailure> failure;            // it threw (out of memory or else)
    bool opening = false;
  };
  // The awaited build's outcome once it has ended, never waiting; lets go of
  // the cancelled builds that have ended.
  std::optional<Landed> take();
  // Waits for the awaited build, then takes it: tests and measurements.
  std::optional<Landed> finish();

  bool awaiting() const { return awaited_ != nullptr; }
  // Whether the awaited build is the window's first.
  bool opening() const;
  // Builds still at work, cancelled ones included: each holds its memory.
  size_t running() const;

 private:
  Build build_;
  std::unique_ptr<Run> awaited_;
  std::vector<std::unique_ptr<Run>> winding_down_;
};

}  // namespace morv
