#include "io/document_memory.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "base/i18n.hpp"
#include "io/base64.hpp"
#include "io/codecs/image_decoder.hpp"
#include "io/memory_budget.hpp"
#include "model/image_size.hpp"
#include "render/canvas_draw.hpp"
#include "render/compositor.hpp"

namespace morv {
namespace {

uint32_t be32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

uint64_t add(uint64_t a, uint64_t b) { return budget_add(a, b); }

// Takes the size from the header and stops the decoder there, before it
// allocates anything for the pixels.
class SizeProbe final : public PixelRowSink {
 public:
  Status accept_decoded_bytes(uint64_t) override { return Status::success(); }
  Status accept_working_bytes(uint64_t) override { return Status::success(); }
  Status begin(uint32_t width, uint32_t height) override {
    size = PictureSize{width, height};
    return Error{"probe"};
  }
  void put_pixels(uint32_t, uint32_t, uint32_t, const uint8_t*, uint32_t) override {}
  std::optional<PictureSize> size;
};

// What decoding will take: nothing for a picture its size guard refuses
// (it stays stored as it is).
uint64_t layer_pixels_bytes(std::string_view text, IVec2 origin) {
  const auto size = stored_picture_size(text);
  if (!size || !check_embedded_pixels_size(size->width, size->height)) return 0;
  return raster_tiles_bytes(size->width, size->height, origin);
}

uint64_t image_item_bytes(std::string_view text) {
  const auto size = stored_picture_size(text);
  if (!size || !check_image_size(size->width, size->height)) return 0;
  return rgba_bytes(size->width, size->height);
}

uint64_t layer_bytes(const Layer& layer) {
  uint64_t sum = add(layer_pixels_bytes(layer.raster_png, layer.raster_origin),
                     layer_pixels_bytes(layer.mask_png, layer.mask_origin));
  for (const ImageItem& image : layer.images) sum = add(sum, image_item_bytes(image.png));
  return sum;
}

// The tiles that cells [origin, origin + length) touch along one side.
uint64_t tiles_along(int64_t origin, uint64_t length) {
  if (length == 0) return 0;
  const auto tile_of = [](int64_t v) {
    return v >= 0 ? v / kTileSize : -((-v + kTileSize - 1) / kTileSize);
  };
  return static_cast<uint64_t>(tile_of(origin + static_cast<int64_t>(length) - 1) -
                               tile_of(origin) + 1);
}

}  // namespace

uint64_t raster_tiles_bytes(uint64_t width, uint64_t height, IVec2 origin) {
  // Past the size guards a side is meaningless; saturate instead.
  if (width > (uint64_t{1} << 32) || height > (uint64_t{1} << 32)) return rgba_bytes(width, height);
  constexpr uint64_t kTileBytes = uint64_t{kTileSize} * kTileSize * 4;
  return budget_mul(budget_mul(tiles_along(origin.x, width), tiles_along(origin.y, height)),
                    kTileBytes);
}

namespace {

// The sides a PNG's base64 text starts with.
std::optional<PictureSize> png_text_size(std::string_view text) {
  // 32 characters hold the PNG signature and the IHDR chunk's sides.
  constexpr size_t kHeaderChars = 32;
  if (text.size() < kHeaderChars) return std::nullopt;
  auto head = base64_decode(text.substr(0, kHeaderChars));
  if (head && head->size() == 24 && format_from_magic(*head) == ImageFileFormat::Png &&
      std::string_view(reinterpret_cast<const char*>(head->data()) + 12, 4) == "IHDR") {
    return PictureSize{be32(head->data() + 16), be32(head->data() + 20)};
  }
  return std::nullopt;
}

}  // namespace

std::optional<PictureSize> stored_picture_size(std::string_view text) {
  if (text.empty()) return std::nullopt;
  if (auto size = png_text_size(text)) return size;
  auto bytes = base64_decode(text);
  if (!bytes) return std::nullopt;
  SizeProbe probe;
  (void)decode_image(*bytes, probe);
  return probe.size;
}

uint64_t png_texts_tiles_bytes(std::string_view json_text) {
  // A quote, then the base64 of the eight bytes every PNG starts with.
  constexpr std::string_view kOpening = "\"iVBORw0KGgo";
  uint64_t sum = 0;
  // Base64 holds no quote: each picture's text is passed in one step.
  for (size_t at = json_text.find('"'); at != std::string_view::npos;
       at = json_text.find('"', at + 1)) {
    if (json_text.compare(at, kOpening.size(), kOpening) != 0) continue;
    const auto size = png_text_size(json_text.substr(at + 1));
    if (size && check_embedded_pixels_size(size->width, size->height)) {
      sum = add(sum, raster_tiles_bytes(size->width, size->height, {0, 0}));
    }
  }
  return sum;
}

uint64_t stored_pixels_bytes(const Document& document) {
  uint64_t sum = 0;
  for (const Layer& layer : document.layers) sum = add(sum, layer_bytes(layer));
  for (const AnimationFrame& frame : document.frames) {
    for (const Layer& layer : frame.layers) sum = add(sum, layer_bytes(layer));
  }
  return sum;
}

namespace {

// Whether the canvas shows the document as one composed page, in a texture
// of its own, rather than drawing its layers as they are.
bool shown_composed(const Document& document) {
  const auto stored = [](const std::vector<Layer>& layers) {
    return std::any_of(layers.begin(), layers.end(), [](const Layer& layer) {
      return !layer.raster_png.empty() || !layer.mask_png.empty();
    });
  };
  return !is_plain_document(document) || stored(document.layers);
}

}  // namespace

uint64_t document_open_bytes(const Document& document) {
  uint64_t sum = add(stored_pixels_bytes(document), compose_working_set_bytes(document));
  if (shown_composed(document)) {
    // The page's texture with its mip levels, which a software driver keeps
    // in this process's memory.
    const uint64_t page = rgba_bytes(document.size.width, document.size.height);
    sum = add(sum, add(page, page / 3));
  }
  return sum;
}

uint64_t shown_picture_bytes(uint64_t width, uint64_t height) {
  const uint64_t picture = rgba_bytes(width, height);
  return add(add(picture, picture / 3), picture);
}

uint64_t default_memory_budget() { return MemoryBudget::process().limit(); }

namespace {

std::string_view project_too_large_text() {
  return tr("Projet trop lourd pour la mémoire de cet ordinateur",
            "Project too large for this computer's memory");
}

}  // namespace

Status check_memory_budget(const Document& document, uint64_t budget) {
  return check_memory_budget(document, budget, project_too_large_text());
}

Status check_memory_budget(const Document& document, uint64_t budget,
                           std::string_view too_large_text) {
  return MemoryBudget(budget).ask(document_open_bytes(document), too_large_text);
}

Status check_memory_budget_beside(const Document& document, uint64_t taken_bytes,
                                  uint64_t budget) {
  return MemoryBudget(budget).ask(budget_add(document_open_bytes(document), taken_bytes),
                                  project_too_large_text());
}

Status check_project_file_budget(uint64_t file_bytes, uint64_t budget) {
  return MemoryBudget(budget).ask(budget_mul(file_bytes, 2), project_too_large_text());
}

}  // namespace morv
