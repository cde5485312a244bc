// The premultiplied image of one layer's raster, made off the interface
// thread before an edit needs it. A photo layer is drawn straight from its
// tiles until its first stroke, picture or text; that edit then needs the
// layer's whole image, and on a 4096² page building it is a fresh 64 MB that
// the kernel hands out page by page: a tenth of a second inside the frame
// that shows the edit. Made ahead for the active layer, the compositor takes
// it instead, brought up to date with whatever tiles changed since.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>

#include "model/raster.hpp"
#include "jobs/one_slot_job.hpp"
#include "render/compositor.hpp"

namespace morv {

class RasterAhead {
 public:
  // How the image is made: premultiplied_raster, or a stand-in for it.
  using Make = std::function<PremulImage(const Raster&, Size2u)>;

  explicit RasterAhead(Make make = premultiplied_raster);
  ~RasterAhead();  // waits for a running job
  RasterAhead(const RasterAhead&) = delete;
  RasterAhead& operator=(const RasterAhead&) = delete;

  // Starts making the image of `raster` at `size` for the layer `layer_id`,
  // in place of what was held. The job reads a copy of the raster that
  // shares its tiles, let go once it ended. Refused (false) while the last
  // job still runs. Called by the thread that owns the object.
  bool start(uint64_t layer_id, const Raster& raster, Size2u size);
  // Holds nothing for that layer and size, and says so to holds(): for a
  // caller that chose not to make it and would otherwise ask again.
  void decline(uint64_t layer_id, Size2u size);
  // Whether an image for that layer and size is held, being made or declined.
  bool holds(uint64_t layer_id, Size2u size) const;
  // Lets go of what is held (the image of a running job when it ends).
  void drop();
  // Lets go of the raster copy of a job that ended, so that the tiles it
  // shared are written in place again. Called by the owning thread, once a
  // frame.
  void settle();

  // The image for the layer at `size`, its pixels those of `raster` (the
  // tiles changed since the copy written again); waits for a running job.
  // None when nothing is held for them or the job ran out of memory. What
  // was held goes with it. Safe from any thread, for one layer at a time.
  std::optional<PremulImage> take(uint64_t layer_id, const Raster& raster, Size2u size);
  // Images handed over by take so far.
  uint64_t taken() const;
  // Asks the running job to stop at its next cancel point, leaving no image.
  // For an owner that takes none any more (the exit).
  void cancel();

 private:
  // Lets go of made_, whose job ended, the raster copy first, on this thread.
  void let_go();

  // What one job makes; its fields are the job's until its end.
  struct Made {
    std::optional<Raster> source;
    std::optional<PremulImage> image;  // none when the work failed
    TileStamps stamps;
  };

  Make make_;
  mutable std::mutex mutex_;
  std::shared_ptr<Made> made_;  // guarded; the job holds its own reference
  bool held_ = false;           // guarded
  bool declined_ = false;       // guarded: held_ with nothing to take
  uint64_t layer_id_ = 0;       // guarded
  Size2u size_{};               // guarded
  uint64_t taken_ = 0;          // guarded
  // The image is written into Made: the slot only says that the job ended.
  OneSlotJob<std::monostate> job_;
};

}  // namespace morv
