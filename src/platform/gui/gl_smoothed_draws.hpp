// Smoothed edges for what the canvas draws straight onto a single-sampled
// window (stroke meshes and chunks): a run of the draw list's commands is
// sent to a 4× multisampled scratch whose samples start, within the run's
// bounds, as the window's pixels there, and the mean of each pixel's samples
// replaces the window's pixel at the run's end: the picture a multisampled
// window gives, each sample blended as it blended them. A run whose colours
// blend the same in any order starts from transparent samples instead, and
// its mean is blended over the window: the same picture to the rounding,
// without reading the window back. Without the scratch (the driver lacks
// it, or memory for it) a run is drawn straight onto the window, its edges
// unsmoothed.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

struct ImDrawList;
struct ImDrawCmd;

namespace morv {

class FrameDigest;
class GlStrokeScratch;

class GlSmoothedDraws {
 public:
  // A screen rectangle, in the toolkit's coordinates.
  struct Rect {
    float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
  };
  // Where a run draws: a few rectangles, each draw of the run within one of
  // them. Only their pixels are filled and averaged, which costs every frame
  // in proportion to their area: a short stroke and the page's outline make
  // a run of a few strips and a patch, not of the whole page. They may
  // overlap: the run fills and averages their pixels in rectangles that
  // share none.
  class Bounds {
   public:
    static constexpr size_t kMaxRects = 8;
    // Adds a draw's rectangle: kept apart where its box with the others
    // would cover more than they do, else joined to them.
    void add(Rect r);
    const std::vector<Rect>& rects() const { return rects_; }
    // Whether the run's draws, blended first among themselves and then over
    // the window, give what they give blended one by one over it (every
    // colour within its alpha, premultiplied). A run that holds one that
    // does not is told so: its draws start over the window's own pixels,
    // copied to the scratch, where the others start over transparent ones
    // and need no copy (which waits for all the frame drew before).
    void blend_in_order() { any_order_ = false; }
    bool any_order() const { return any_order_; }

   private:
    std::vector<Rect> rects_;
    bool any_order_ = true;
  };
  // The scratch is made on the first run, on the current context, and
  // only where the window's own framebuffer is single-sampled (a
  // multisampled one smooths by itself).
  GlSmoothedDraws();
  ~GlSmoothedDraws();
  GlSmoothedDraws(const GlSmoothedDraws&) = delete;
  GlSmoothedDraws& operator=(const GlSmoothedDraws&) = delete;

  // Adds the start of a run to `list`: the draws that follow go to the
  // scratch. The bounds returned are read when the list is drawn: the
  // caller grows them to cover every draw of the run until it ends it.
  // Null, with nothing added, where runs are not smoothed.
  Bounds* begin(ImDrawList* list);
  // Adds the end of the run begun with `bounds`: its mean over the window.
  void end(ImDrawList* list, Bounds* bounds);
  // When `command` starts or ends a run: adds what the run covers, which
  // its commands do not tell, to `digest`, and says so.
  static bool add_to_digest(const ImDrawCmd& command, FrameDigest& digest);

 private:
  struct Run;
  static void start_run(const ImDrawList* list, const ImDrawCmd* command);
  static void finish_run(const ImDrawList* list, const ImDrawCmd* command);

  void make_scratch();
  // Copies the window's pixels within the run's rectangles to copy_ (grown
  // to width × height), at the same places; false when the driver refuses.
  bool copy_window(const Run& run, int width, int height);

  bool made_ = false;
  std::unique_ptr<GlStrokeScratch> scratch_;
  unsigned copy_ = 0;
  int copy_width_ = 0, copy_height_ = 0;
  // A frame's runs live until the next frame starts adding its own: by then
  // the toolkit has drawn the list that points at them.
  std::vector<std::unique_ptr<Run>> runs_;
  int runs_frame_ = -1;
};

}  // namespace morv
