/*
 * Turns a document snapshot into an encoded picture plus a small copy for the screen, and manages
 * the jobs that do so. A build flattens the document, cuts out the crop, encodes the result and
 * reduces it last, giving up at the first step that fails or is cancelled. Starting a build moves
 * the awaited one, cancelled, to a list where it ends on its own. Polling with take() hands over
 * the awaited outcome and clears ended builds from that list, so it has to be called regularly.
 */
#include "app/jobs/export_preview_job.hpp"

#include <algorithm>
#include <cmath>

#include "app/document_text.hpp"
#include "app/jobs/long_job.hpp"
#include "io/picture_encode.hpp"
#include "base/num.hpp"
#include "jobs/one_slot_job.hpp"
#include "platform/gui/repaint.hpp"
#include "editing/resample.hpp"

namespace morv {
namespace {

// Rows copied one by one.
FlatImage crop_picture(FlatImage flat, PixelCrop crop) {
  // A crop covering everything hands the buffer back without copying pixels.
  if (crop.x0 == 0 && crop.y0 == 0 && crop.x1 == flat.width && crop.y1 == flat.height) return flat;
  FlatImage out{crop.width(), crop.height(), {}};
  out.bytes.resize(size_t{out.width} * out.height * 4);
  const size_t row_bytes = size_t{out.width} * 4;
  for (uint32_t y = 0; y < out.height; ++y) {
    // Offsets count pixels first, then four bytes each: with a width of 10, x0 = 2 and y0 = 1, row
    // 0 starts at (1 * 10 + 2) * 4 = 48. The size_t casts keep large pictures from overflowing 32
    // bits.
    const uint8_t* src = flat.bytes.data() + ((size_t{crop.y0} + y) * flat.width + crop.x0) * 4;
    std::copy_n(src, row_bytes, out.bytes.data() + size_t{y} * row_bytes);
  }
  return out;
}

FlatImage reduced_for_screen(FlatImage picture) {
  const uint32_t longer = std::max(picture.width, picture.height);
  if (longer <= kExportPreviewUploadSide) return picture;
  const float s = static_cast<float>(kExportPreviewUploadSide) / static_cast<float>(longer);
  FlatImage out;
  // 4000 × 3000 gives s = 0.11 and 440 × 330. For 4000 × 2 the height would round to 0, so each
  // side is held to at least 1.
  out.width = std::max<uint32_t>(1, round_to<uint32_t>(static_cast<float>(picture.width) * s));
  out.height = std::max<uint32_t>(1, round_to<uint32_t>(static_cast<float>(picture.height) * s));
  out.bytes = resample_rgba(picture.bytes, picture.width, picture.height, out.width, out.height,
                            triangle_kernel());
  return out;
}

}  // namespace

PixelCrop export_crop(uint32_t width, uint32_t height, const std::optional<SelectionBounds>& box) {
  const PixelCrop whole{0, 0, width, height};
  if (!box) return whole;
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  // Clamping comes before the conversion to unsigned, so a box hanging off the left edge starts at
  // 0. On a width of 100, x from 10.2 to 19.5 keeps columns 10 to 19, while 150 to 180 clamps to
  // 100 and 100, an empty range that selects the whole picture.
  const auto clamp_side = [](float v, float side) { return std::clamp(v, 0.0f, side); };
  const PixelCrop crop{sat_cast<uint32_t>(clamp_side(std::floor(box->min.x), w)),
                       sat_cast<uint32_t>(clamp_side(std::floor(box->min.y), h)),
                       sat_cast<uint32_t>(clamp_side(std::ceil(box->max.x), w)),
                       sat_cast<uint32_t>(clamp_side(std::ceil(box->max.y), h))};
  return crop.x0 < crop.x1 && crop.y0 < crop.y1 ? crop : whole;
}

std::optional<ExportPreviewPicture> render_export_preview(const ExportPreviewRequest& request,
                                                          CompositorCache& cache, TextContext text,
                                                          ProgressSpan progress) {
  std::optional<FlatImage> flat =
      flatten_document_rgba(cache, text, request.document, request.page);
  if (!flat || !progress.report(1, 3)) return std::nullopt;
  const PixelCrop crop = export_crop(flat->width, flat->height, request.crop);
  FlatImage picture = crop_picture(std::move(*flat), crop);
  // Encoding uses the full-size crop, before any reduction, because these bytes and their count
  // must be those of a real export.
  auto encoded = encode_image(picture.width, picture.height, picture.bytes, request.format,
                              request.quality, progress.part(1.0 / 3.0, 2.0 / 3.0));
  if (!encoded || !progress.report(2, 3)) return std::nullopt;
  ExportPreviewPicture out;
  out.bytes = std::move(*encoded);
  out.width = picture.width;
  out.height = picture.height;
  // Moves the pixels away, so it must follow the encoding and the reads of width and height.
  out.shown = reduced_for_screen(std::move(picture));
  if (!progress.report(3, 3)) return std::nullopt;
  return out;
}

// A build and what the window knows of it: the job's value is the picture,
// none when the build gave none or was cancelled.
struct ExportPreviewJobs::Run {
  OneSlotJob<std::optional<ExportPreviewPicture>> job{0, &request_repaint};
  bool opening = false;
};

ExportPreviewJobs::ExportPreviewJobs(Build build) : build_(std::move(build)) {}

ExportPreviewJobs::~ExportPreviewJobs() {
  // All at once: each then winds down beside the others.
  if (awaited_) awaited_->job.cancel();
  for (const std::unique_ptr<Run>& run : winding_down_) run->job.cancel();
}

void ExportPreviewJobs::start(ExportPreviewRequest request, std::string gate, bool opening) {
  drop();
  auto run = std::make_unique<Run>();
  run->opening = opening;
  // The work owns copies of the build function, request and gate, so it never reads this object
  // from the worker thread.
  run->job.start([build = build_, request = std::move(request),
                  gate = std::move(gate)](ProgressSpan progress) {
    const WorkProgress& work = *progress.progress;
    std::optional<ExportPreviewPicture> picture;
    wait_at_job_gate(gate, "before", work);
    if (!work.cancelled()) {
      JobDocumentText text(request.document);
      // Each build has its own cache, since a cancelled build may still be running beside its
      // replacement.
      CompositorCache cache;
      picture = build(request, cache, text.context(), progress);
    }
    wait_at_job_gate(gate, "after", work);
    // Nobody takes a cancelled build's picture: it goes here, not on the
    // interface thread.
    if (work.cancelled()) picture.reset();
    return picture;
  });
  awaited_ = std::move(run);
}

void ExportPreviewJobs::drop() {
  if (!awaited_) return;
  awaited_->job.cancel();
  // Moved rather than destroyed, because destroying a running job waits for it. The move also
  // leaves awaited_ null, so nothing is awaited any more.
  winding_down_.push_back(std::move(awaited_));
}

std::optional<ExportPreviewJobs::Landed> ExportPreviewJobs::take() {
  // Runs before the early return, so ended builds are released even when nothing is awaited.
  std::erase_if(winding_down_, [](const std::unique_ptr<Run>& run) { return !run->job.running(); });
  if (!awaited_ || awaited_->job.running()) return std::nullopt;
  const std::unique_ptr<Run> run = std::move(awaited_);
  std::optional<OneSlotJob<std::optional<ExportPreviewPicture>>::Outcome> ended = run->job.finish();
  if (!ended) return std::nullopt;
  Landed landed{std::nullopt, std::move(ended->failure), run->opening};
  // The value is an optional inside an optional: the outer one belongs to the job, the inner one
  // to the build. If either is empty, picture stays empty, and failure tells whether the build
  // threw.
  if (ended->value) landed.picture = std::move(*ended->value);
  return landed;
}

std::optional<ExportPreviewJobs::Landed> ExportPreviewJobs::finish() {
  if (!awaited_) return std::nullopt;
  awaited_->job.wait();
  return take();
}

bool ExportPreviewJobs::opening() const { return awaited_ && awaited_->opening; }

size_t ExportPreviewJobs::running() const {
  const auto at_work = [](const std::unique_ptr<Run>& run) { return run->job.running(); };
  // Ended builds that take() has not yet erased are not counted: with two in the list, one of them
  // ended, and the awaited one at work, the result is 2.
  return static_cast<size_t>(std::count_if(winding_down_.begin(), winding_down_.end(), at_work)) +
         (awaited_ && at_work(awaited_) ? 1 : 0);
}

}  // namespace morv
