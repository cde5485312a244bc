// What the canvas's composite pictures were made from: the three picture
// stamps that let a large page show a stroke over a picture composed
// before it, instead of holding the frame while it is composed again.
#pragma once

#include <cstdint>
#include <optional>

#include "model/document.hpp"
#include "render/laid_strokes.hpp"

namespace morv {

// What a background composite that just landed was made from, and whether
// it may be shown: one started for strokes is not once the document no
// longer holds what it was made from (an undo while it ran).
struct LandedPicture {
  bool show = true;
  std::optional<PictureStamp> from;
};

// The stamps of the composite texture's pictures and of the background
// composite's. Each is none where what it would describe is not known, and
// all are none on a page too small for a stroke to hold a frame. They only
// tell whether the document differs from a picture by strokes laid on top;
// whether the texture is current at all is the compositor cache's
// `composite_key`. The whole set is cleared with the document's pictures
// when another document is installed.
class CompositeStamps {
 public:
  // The picture the texture holds whole, which the strokes laid on it since
  // are painted over while the texture lags.
  const std::optional<PictureStamp>& shown() const { return shown_; }

  // A picture made from `from` goes into the texture (whole or in bands);
  // none when what it was made from is not known, after which no stroke is
  // painted over the texture.
  void written(std::optional<PictureStamp> from);
  // Once the texture holds the picture being written whole.
  void writing_done();
  // The texture went or holds something unknown.
  void forget_texture();

  // A background composite starts from `from`; `for_strokes` when it was
  // started for strokes laid on the shown picture.
  void job_started(std::optional<PictureStamp> from, bool for_strokes);
  // That composite landed, the document now being `document` with the text
  // `edited_text` edited in place (left out of every picture).
  LandedPicture job_landed(const Document& document, std::optional<uint64_t> edited_text);

 private:
  // Becomes writing_'s picture once that is whole (writing_done); goes
  // when a picture of unknown origin is written or the texture goes.
  std::optional<PictureStamp> shown_;
  // The picture going into the texture: set by written, and moved into
  // shown_ by writing_done at the end of the frame that writes its last band
  // (the same frame for a picture written whole).
  std::optional<PictureStamp> writing_;
  // What the running background composite was started from: set when it
  // starts, taken when it lands.
  std::optional<PictureStamp> job_;
  // The composite of job_ was started for strokes laid on shown_, rather than
  // for a whole-page adjustment, whose result is shown whatever lands.
  bool job_for_strokes_ = false;
};

}  // namespace morv
