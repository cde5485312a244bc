#include "io/project_pixels.hpp"

#include <exception>
#include <limits>

#include "jobs/cancel_point.hpp"
#include "io/base64.hpp"
#include "io/document_memory.hpp"
#include "io/embedded_pixels.hpp"
#include "io/memory_budget.hpp"
#include "model/image_size.hpp"

namespace morv {

struct EarlyPixelDecoder::Picture {
  std::span<char> text;
  // The stand-in stored in the layer; its characters' address names it.
  StoredText stand_in;
  std::optional<PictureSize> size;
  // The tiles it fills decoded at (0, 0); 0 for a picture its size guard
  // refuses.
  uint64_t bytes = 0;
  // Decoded at (0, 0); written by its task, read after the wait.
  std::optional<Raster> raster;
  uint64_t told = 0;
};

EarlyPixelDecoder::EarlyPixelDecoder(std::span<char> text, uint64_t memory_budget,
                                     ProgressSpan progress)
    : text_(text),
      budget_(memory_budget),
      decoding_(memory_budget == 0 ||
                png_texts_tiles_bytes({text.data(), text.size()}) <= memory_budget),
      progress_(progress),
      work_(current_work()) {}

EarlyPixelDecoder::~EarlyPixelDecoder() { tasks_.wait(); }

StoredText EarlyPixelDecoder::take(std::string_view text) {
  const auto offset = static_cast<size_t>(text.data() - text_.data());
  auto picture = std::make_unique<Picture>();
  picture->text = text_.subspan(offset, text.size());
  // A stand-in of its own: a single character, which no picture is.
  picture->stand_in = StoredText(std::string(1, '*'));
  picture->size = stored_picture_size(text);
  if (picture->size && check_embedded_pixels_size(picture->size->width, picture->size->height)) {
    picture->bytes = raster_tiles_bytes(picture->size->width, picture->size->height, {0, 0});
  }
  taken_text_ += text.size();
  // What the reader passed that is not a picture's text counts as read.
  passed_.store(offset + text.size() - taken_text_, std::memory_order_relaxed);
  report_decoded(0);
  Picture* raw = picture.get();
  by_stand_in_.emplace(raw->stand_in.view().data(), raw);
  StoredText stand_in = raw->stand_in;
  pictures_.push_back(std::move(picture));
  if (decoding_) {
    tasks_.run([this, raw] { decode(*raw); });
  } else {
    report_decoded(text.size());
  }
  return stand_in;
}

void EarlyPixelDecoder::decode(Picture& picture) {
  const CurrentWork current(work_);
  const uint64_t text_bytes = picture.text.size();
  // Only what this program's rasters are, a PNG within the size guard;
  // anything else is left to the install's decoding, which words it.
  const bool decodable = picture.bytes > 0 && !progress_.stopped();
  const uint64_t claimed =
      decodable ? claimed_.fetch_add(picture.bytes, std::memory_order_relaxed) + picture.bytes : 0;
  if (decodable && MemoryBudget(budget_).allows(claimed)) {
    const PixelsDone done = [&](uint64_t pixels, uint64_t total) {
      const uint64_t now = total == 0 ? text_bytes : text_bytes * pixels / total;
      if (now > picture.told) {
        report_decoded(now - picture.told);
        picture.told = now;
      }
    };
    try {
      Result<Raster> raster = raster_from_text_in_place(picture.text, {0, 0}, done);
      if (raster) picture.raster = std::move(*raster);
    } catch (const WorkCancelled&) {
      // The text is back as it was; the job ends without this document.
    } catch (...) {
      // Given to the reader's thread, as a decoding there would have thrown.
      const std::lock_guard lock(report_mutex_);
      if (!failure_) failure_ = std::current_exception();
    }
  }
  if (text_bytes > picture.told) report_decoded(text_bytes - picture.told);
  picture.told = text_bytes;
}

void EarlyPixelDecoder::report_decoded(uint64_t more) {
  const uint64_t decoded = decoded_.fetch_add(more, std::memory_order_relaxed) + more;
  // One report at a time, so that the figure shown never goes back.
  const std::lock_guard lock(report_mutex_);
  const uint64_t done = passed_.load(std::memory_order_relaxed) + decoded;
  (void)progress_.report(done, text_.size());
}

namespace {

// The tiles decoded at (0, 0) moved to `origin` when it falls on tile
// corners and every pixel stays inside 32-bit coordinates, as decoding there
// would have placed them; nothing otherwise.
std::optional<Raster> placed(const Raster& raster, IVec2 origin, PictureSize size) {
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  if (origin.x % kTileSize != 0 || origin.y % kTileSize != 0 ||
      int64_t{origin.x} + size.width - 1 > kMax || int64_t{origin.y} + size.height - 1 > kMax) {
    return std::nullopt;
  }
  if (origin.x == 0 && origin.y == 0) return raster;
  Raster moved;
  for (const auto& [key, tile] : raster.tiles()) {
    moved.put_tile({key.tx + origin.x / kTileSize, key.ty + origin.y / kTileSize}, tile);
  }
  return moved;
}

}  // namespace

std::optional<Raster> EarlyPixelDecoder::resolve(StoredText& text, IVec2 origin) {
  if (text.empty()) return std::nullopt;
  const auto found = by_stand_in_.find(text.view().data());
  if (found == by_stand_in_.end()) return std::nullopt;
  Picture& picture = *found->second;
  std::optional<Raster> decoded;
  if (picture.raster) {
    decoded = placed(*picture.raster, origin, *picture.size);
    if (!decoded) {
      // Decoded over its text, which strict base64 gives back byte for
      // byte. The decoding left the last characters, the padding, alone.
      const size_t n = picture.text.size();
      const size_t padding = size_t{picture.text[n - 1] == '='} + size_t{picture.text[n - 2] == '='};
      base64_encode_back_in_place(picture.text, n / 4 * 3 - padding);
    }
  }
  if (!decoded) {
    text = StoredText(std::string(picture.text.data(), picture.text.size()));
    return std::nullopt;
  }
  text.clear();
  return decoded;
}

uint64_t EarlyPixelDecoder::taken_pixels_bytes(const Document& document) const {
  uint64_t sum = 0;
  const auto count = [&](const StoredText& text, IVec2 origin) {
    if (text.empty()) return;
    const auto found = by_stand_in_.find(text.view().data());
    if (found == by_stand_in_.end() || found->second->bytes == 0) return;
    const PictureSize size = *found->second->size;
    sum = budget_add(sum, raster_tiles_bytes(size.width, size.height, origin));
  };
  const auto count_layers = [&](const std::vector<Layer>& layers) {
    for (const Layer& layer : layers) {
      count(layer.raster_png, layer.raster_origin);
      count(layer.mask_png, layer.mask_origin);
    }
  };
  count_layers(document.layers);
  for (const AnimationFrame& frame : document.frames) count_layers(frame.layers);
  return sum;
}

void EarlyPixelDecoder::finish(Document& document) {
  // The reader is through: all that is not a picture's text is read.
  passed_.store(text_.size() - taken_text_, std::memory_order_relaxed);
  report_decoded(0);
  tasks_.wait();
  if (failure_) std::rethrow_exception(failure_);
  const auto resolve_layers = [&](std::vector<Layer>& layers) {
    for (Layer& layer : layers) {
      if (auto raster = resolve(layer.raster_png, layer.raster_origin)) {
        layer.raster = std::move(*raster);
      }
      if (auto mask = resolve(layer.mask_png, layer.mask_origin)) layer.mask = std::move(*mask);
    }
  };
  resolve_layers(document.layers);
  for (AnimationFrame& frame : document.frames) resolve_layers(frame.layers);
}

}  // namespace morv
