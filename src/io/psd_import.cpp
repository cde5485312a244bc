#include "io/psd_import.hpp"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <new>

#include "base/i18n.hpp"
#include "io/document_memory.hpp"
#include "io/memory_budget.hpp"
#include "io/psd_reader.hpp"
#include "model/image_size.hpp"
#include "platform/os/file_io.hpp"
#include "render/canvas_draw.hpp"
#include "render/compositor.hpp"

namespace morv {
namespace {

Error invalid(std::string_view detail) {
  return Error{std::string(tr("PSD invalide : ", "Invalid PSD : ")) + std::string(detail)};
}

std::string_view too_heavy() {
  return tr("PSD trop lourd pour la mémoire de cet ordinateur",
            "PSD too large for this computer's memory");
}

// Ids of layers and image elements come from one counter, in file order.
ImageItem image_item(uint64_t id, int32_t left, int32_t top, uint32_t width, uint32_t height,
                     std::vector<uint8_t> rgba) {
  ImageItem item;
  item.id = id;
  item.pos = {static_cast<float>(left), static_cast<float>(top)};
  item.size = {static_cast<float>(width), static_cast<float>(height)};
  item.pixels = make_pixels(width, height, std::move(rgba));
  return item;
}

Error out_of_memory() {
  return Error{std::string(tr("Mémoire insuffisante pour importer ce PSD",
                              "Not enough memory to import this PSD"))};
}

Result<Document> decode_psd(std::span<const uint8_t> bytes, const PsdHeader& header) {
  Result<PsdImage> image = read_psd_body(bytes, header);
  if (!image) return invalid(image.error());

  Document document;
  document.size = {header.width, header.height};
  uint64_t next_id = 1;
  for (PsdLayer& psd_layer : image->layers) {
    Layer layer(std::move(psd_layer.name), next_id++);
    layer.visible = psd_layer.visible;
    layer.opacity = static_cast<float>(psd_layer.opacity) / 255.0f;
    layer.blend = psd_blend_mode(psd_layer.blend_key);
    if (psd_layer.width > 0 && psd_layer.height > 0) {
      layer.images.push_back(image_item(next_id++, psd_layer.left, psd_layer.top,
                                        psd_layer.width, psd_layer.height,
                                        std::move(psd_layer.rgba)));
    }
    document.layers.push_back(std::move(layer));
  }
  if (document.layers.empty()) {
    // The layer and its image share id 1; installation renumbers.
    Layer layer("Calque 1", 1);
    layer.images.push_back(
        image_item(1, 0, 0, header.width, header.height, std::move(image->merged)));
    document.layers.push_back(std::move(layer));
  }
  document.active_layer = document.layers.size() - 1;
  document.next_layer_id = document.layers.size() + 1;
  document.next_z = static_cast<double>(next_id);
  return document;
}

// What importing holds at once, judged from the layer records before any
// channel is decoded: the file's own bytes (held while its pixels are
// decoded), every picture decoded, what the canvas shows each one with, and,
// unless the canvas draws the layers as they are (normal, opaque), the page
// composed as the compositor composes it (one image a layer and the
// composite, counted by its own rule on the document's outline).
uint64_t import_peak_bytes(const PsdHeader& header, const std::vector<PsdPictureSize>& pictures,
                           uint64_t file_bytes) {
  Document outline;
  outline.size = {header.width, header.height};
  uint64_t sum = file_bytes;
  for (const PsdPictureSize& picture : pictures) {
    sum = budget_add(sum, rgba_bytes(picture.width, picture.height));
    sum = budget_add(sum, shown_picture_bytes(picture.width, picture.height));
    Layer layer("", outline.layers.size() + 1);
    layer.visible = picture.visible;
    layer.opacity = static_cast<float>(picture.opacity) / 255.0f;
    layer.blend = psd_blend_mode(picture.blend_key);
    layer.images.emplace_back();
    outline.layers.push_back(std::move(layer));
  }
  if (is_plain_document(outline)) return sum;
  return budget_add(sum, compose_working_set_bytes(outline));
}

}  // namespace

BlendMode psd_blend_mode(const std::array<char, 4>& key) {
  struct Entry {
    const char* key;
    BlendMode mode;
  };
  static constexpr Entry kTable[] = {
      {"norm", BlendMode::Normal},     {"mul ", BlendMode::Multiply},
      {"scrn", BlendMode::Screen},     {"over", BlendMode::Overlay},
      {"dark", BlendMode::Darken},     {"dkCl", BlendMode::Darken},
      {"lite", BlendMode::Lighten},    {"lgCl", BlendMode::Lighten},
      {"sLit", BlendMode::SoftLight},  {"hLit", BlendMode::HardLight},
      {"diff", BlendMode::Difference}, {"smud", BlendMode::Exclusion},
      {"div ", BlendMode::ColorDodge}, {"idiv", BlendMode::ColorBurn},
  };
  for (const Entry& entry : kTable) {
    if (std::memcmp(entry.key, key.data(), 4) == 0) return entry.mode;
  }
  return BlendMode::Normal;
}

Result<Document> import_psd_bytes(std::span<const uint8_t> bytes) {
  Result<PsdHeader> header = read_psd_header(bytes);
  if (!header) return invalid(header.error());
  // Before any layer is read: a canvas the editor refuses costs nothing more.
  Status size = check_image_size(header->width, header->height);
  if (!size) return Error{size.error()};
  Result<std::vector<PsdPictureSize>> pictures = psd_picture_sizes(bytes, *header);
  if (!pictures) return invalid(pictures.error());
  Status fits = MemoryBudget::process().ask(import_peak_bytes(*header, *pictures, bytes.size()),
                                            too_heavy());
  if (!fits) return Error{fits.error()};
  try {
    return decode_psd(bytes, *header);
  } catch (const std::bad_alloc&) {
    return out_of_memory();
  }
}

Result<Document> import_psd(const std::string& path) {
  try {
    // A file larger than the whole budget is not even read.
    std::error_code unknown;
    const uintmax_t file_bytes = std::filesystem::file_size(path, unknown);
    if (!unknown) {
      if (Status fits = MemoryBudget::process().ask(file_bytes, too_heavy()); !fits) {
        return Error{fits.error()};
      }
    }
    Result<std::string> bytes = read_whole_file(path, kMaxReadFileBytes);
    if (!bytes) {
      return Error{std::string(tr("fichier illisible : ", "unreadable file : ")) + bytes.error()};
    }
    return import_psd_bytes(
        {reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()});
  } catch (const std::bad_alloc&) {
    return out_of_memory();
  }
}

}  // namespace morv
