/*
 * Stamps take two paths: written then writing_done for the texture, job_started then job_landed
 * for the background composite. A landed stamp goes back to the caller and does not enter shown_
 * here.
 */
#include "app/canvas/composite_stamps.hpp"

#include <utility>

namespace morv {

void CompositeStamps::written(std::optional<PictureStamp> from) {
  if (!from) shown_.reset();
  writing_ = std::move(from);
}

void CompositeStamps::writing_done() {
  if (writing_) shown_ = std::exchange(writing_, std::nullopt);
}

void CompositeStamps::forget_texture() {
  shown_.reset();
  writing_.reset();
}

void CompositeStamps::job_started(std::optional<PictureStamp> from, bool for_strokes) {
  job_ = std::move(from);
  job_for_strokes_ = for_strokes;
}

LandedPicture CompositeStamps::job_landed(const Document& document,
                                          std::optional<uint64_t> edited_text) {
  LandedPicture out{true, std::exchange(job_, std::nullopt)};
  if (job_for_strokes_) {
    // Without a stamp nothing can prove that only strokes were added, so the picture is refused.
    out.show = out.from && strokes_laid_on(*out.from, document, edited_text);
  }
  job_for_strokes_ = false;
  if (!out.show) out.from.reset();
  return out;
}

}  // namespace morv
