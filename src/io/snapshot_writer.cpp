#include "io/snapshot_writer.hpp"

#include <utility>

#include "io/project_file.hpp"

namespace morv {
namespace {

void drop_stored_texts(std::vector<Layer>& layers) {
  for (Layer& layer : layers) {
    layer.raster_png.clear();
    layer.mask_png.clear();
    layer.undecoded_raster_png.clear();
    layer.undecoded_mask_png.clear();
    for (ImageItem& image : layer.images) image.png.clear();
  }
}

// The snapshot's stored texts are lent by the encode cache (or shared with
// the live document): they are let go of on the job's thread, where a text
// the cache no longer holds is freed, so that the thread that takes the
// result never frees one of them (tens of megabytes each).
void drop_stored_texts(Document& snapshot) {
  drop_stored_texts(snapshot.layers);
  for (AnimationFrame& frame : snapshot.frames) drop_stored_texts(frame.layers);
}

// Gives the tiles visited: what letting go of them cost.
size_t let_go_of_shared_tiles(Raster& raster) {
  // A table the document still shares (a layer not drawn on since the
  // snapshot) holds nothing of the snapshot's own: let go of at once,
  // without visiting a tile.
  if (raster.shares_tile_table()) {
    raster = Raster();
    return 1;
  }
  std::vector<TileKey> shared;
  for (const auto& [key, tile] : raster.tiles()) {
    if (tile.use_count() > 1) shared.push_back(key);
  }
  for (const TileKey key : shared) raster.remove_tile(key);
  return raster.tile_count() + shared.size();
}

// Run by the thread that edits the live document: every tile and picture the
// snapshot still shares with it (or with its history) is let go of there, a
// count going down and nothing freed, so that copy-on-write there never
// races with a release elsewhere. What remains is the snapshot's alone.
// Gives the tiles visited: what letting go of the layer cost.
size_t let_go_of_shared(Layer& layer) {
  size_t visited = let_go_of_shared_tiles(layer.raster);
  if (layer.mask) visited += let_go_of_shared_tiles(*layer.mask);
  for (ImageItem& image : layer.images) {
    if (image.pixels.use_count() > 1) image.pixels.reset();
  }
  return visited + 1;
}

std::vector<Layer*> layers_to_release(Document& snapshot) {
  std::vector<Layer*> out;
  for (Layer& layer : snapshot.layers) out.push_back(&layer);
  for (AnimationFrame& frame : snapshot.frames) {
    for (Layer& layer : frame.layers) out.push_back(&layer);
  }
  return out;
}

}  // namespace

SnapshotWriter::~SnapshotWriter() {
  wait();
  release_shared(0);
  disposals_.wait();
}

void SnapshotWriter::wait() {
  job_.wait();
  disposals_.wait();
}

bool SnapshotWriter::busy() const { return job_.busy(); }

bool SnapshotWriter::start(Document snapshot, uint64_t revision, WriteFunction write) {
  if (job_.busy()) return false;
  // The last snapshot's shares all go before a new one takes the slot.
  release_shared(0);
  snapshot_ = std::make_unique<Document>(std::move(snapshot));
  revision_ = revision;
  const auto encode_and_write = [this, write = std::move(write)](ProgressSpan) {
    Status status = encode_document_pixels_cached(*snapshot_, cache_);
    if (status) status = write(*snapshot_);
    drop_stored_texts(*snapshot_);
    return status;
  };
  // The file on disk is untouched (writes go through a temporary); the
  // encodings kept are let go, the next job makes them again.
  return job_.start(encode_and_write, [this] {
    cache_.rasters.clear();
    cache_.images.clear();
    drop_stored_texts(*snapshot_);
  });
}

std::optional<WriteOutcome> SnapshotWriter::take_result() {
  std::optional<OneSlotJob<Status>::Outcome> ended = job_.take();
  std::optional<WriteOutcome> out;
  if (ended) {
    out = WriteOutcome{
        revision_, ended->value ? std::move(*ended->value) : Status(Error{ended->failure->text()})};
  }
  if (out && snapshot_) {
    // The rest of the snapshot is what edits made while the job ran left
    // behind (the old versions of every tile drawn on), often hundreds of
    // megabytes freed block by block: the writer's disposer frees it, touched by
    // nobody else, instead of a frame of the interface.
    release_shared(0);
    taken_ = std::move(snapshot_);
    releasing_ = layers_to_release(*taken_);
  }
  if (releasing()) release_shared(release_tiles_);
  return out;
}

void SnapshotWriter::release_shared(size_t tiles) {
  if (!taken_) return;
  size_t visited = 0;
  while (!releasing_.empty() && (tiles == 0 || visited < tiles)) {
    visited += let_go_of_shared(*releasing_.back());
    releasing_.pop_back();
  }
  if (!releasing_.empty()) {
    // The editor sleeps between events: the next share needs a frame.
    if (on_done_) on_done_();
    return;
  }
  disposals_.drop(std::move(taken_));
}

std::optional<WriteOutcome> SnapshotWriter::finish() {
  wait();
  std::optional<WriteOutcome> out = take_result();
  release_shared(0);
  return out;
}

uint64_t SnapshotWriter::encoded_count() const { return cache_.encoded; }

}  // namespace morv
