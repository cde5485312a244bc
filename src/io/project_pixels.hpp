// Decoding a project's layer pictures while the rest of the file is still
// being read: each raster or mask text goes to the cores as soon as the
// reader has passed it, decoded over the file's own bytes (no copy of the
// text, no buffer for the PNG), and the rasters are handed to their layers
// once the reading ended.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "format/layer_json.hpp"
#include "model/document.hpp"
#include "jobs/task_group.hpp"
#include "base/result.hpp"
#include "jobs/work_progress.hpp"

namespace morv {

class EarlyPixelDecoder final : public PixelTextTaker {
 public:
  // `text` is the file's bytes the reader reads, writable and kept until
  // this decoder is gone. Each picture asks `memory_budget` (0: none) for
  // what all pictures decoded so far take with it before it is decoded;
  // none is when the text's pictures cannot all fit (the open will be
  // refused, and at once rather than after decoding up to the budget).
  // `progress` follows the reading and the decoding by bytes of text.
  EarlyPixelDecoder(std::span<char> text, uint64_t memory_budget, ProgressSpan progress);
  ~EarlyPixelDecoder() override;
  EarlyPixelDecoder(const EarlyPixelDecoder&) = delete;
  EarlyPixelDecoder& operator=(const EarlyPixelDecoder&) = delete;

  // Starts decoding the text; gives a stand-in for it, which finish()
  // replaces.
  StoredText take(std::string_view text) override;

  // The tiles every picture taken fills at its layer's origin in
  // `document`, as check_memory_budget counts them (a stand-in counts
  // nothing); once the reader has ended.
  uint64_t taken_pixels_bytes(const Document& document) const;

  // Waits for every decode, then gives each layer of `document` (and of its
  // frames) whose text was taken its decoded raster or mask, its text
  // emptied, as install_document's decoding would have left it. A picture
  // not decoded here (unreadable, past the budget, cancelled, or placed
  // where its tiles would not line up) gets its text back, unchanged, for
  // that decoding to try and to word.
  void finish(Document& document);

 private:
  struct Picture;
  void decode(Picture& picture);
  std::optional<Raster> resolve(StoredText& text, IVec2 origin);
  void report_decoded(uint64_t more);

  std::span<char> text_;
  uint64_t budget_;
  // Whether pictures are decoded as they are taken.
  bool decoding_;
  ProgressSpan progress_;
  const WorkProgress* work_;
  std::vector<std::unique_ptr<Picture>> pictures_;
  std::unordered_map<const char*, Picture*> by_stand_in_;
  std::atomic<uint64_t> claimed_{0};
  std::atomic<uint64_t> decoded_{0};
  uint64_t taken_text_ = 0;
  std::atomic<uint64_t> passed_{0};
  std::mutex report_mutex_;
  std::exception_ptr failure_;
  TaskGroup tasks_;
};

}  // namespace morv
