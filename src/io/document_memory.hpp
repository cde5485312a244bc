// What a document's stored pixels will cost once decoded, judged before any
// of them is: opening refuses a document that would not fit rather than
// running out of memory halfway through.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "model/document.hpp"
#include "base/result.hpp"

namespace morv {

struct PictureSize {
  uint32_t width = 0;
  uint32_t height = 0;
  friend bool operator==(const PictureSize&, const PictureSize&) = default;
};

// The size of one stored picture (base64 text, any readable format): from the
// PNG header at the start of the text when it is a PNG, else from the
// decoder's header reading, before any pixel is decoded. None for an empty
// text or one whose header does not read.
std::optional<PictureSize> stored_picture_size(std::string_view base64_text);

// What every PNG picture stored in a project's text would fill as a layer
// picture, found by its base64 signature after a quote before the text is
// parsed, each counted on tile corners (where it fills the fewest tiles):
// at least what decoding the layers' pictures as the reader passes them
// takes, known before any is decoded. A PNG beyond its size guard counts
// nothing.
uint64_t png_texts_tiles_bytes(std::string_view json_text);

// What a layer picture of width × height decoded at `origin` is held in:
// every tile of kTileSize² it touches, whole, however few of its pixels
// the picture covers (a 16² picture fills a tile of 256 KB).
uint64_t raster_tiles_bytes(uint64_t width, uint64_t height, IVec2 origin);

// The bytes that decoding every raster, mask and image item of the
// document's layers and of its animation frames' layers will take: a raster
// or mask the tiles it fills at its origin, an image item its RGBA8 pixels.
// A picture its size guard refuses counts nothing (it stays as stored).
uint64_t stored_pixels_bytes(const Document& document);

// What holding the document open takes: its stored pixels decoded, plus
// what composing it for the canvas needs (compose_working_set_bytes: one
// image per layer that draws something but its raster pixels alone, the
// composite) and, when the canvas shows it composed (layer pictures, or
// layers it cannot draw as they are), the page's texture.
uint64_t document_open_bytes(const Document& document);

// What the canvas holds beside a decoded picture of width × height to show
// it: its texture with every mip level (a third more than the picture, kept
// in this process's memory by a software driver) and, while a picture larger
// than one frame's writes is written in bands, its premultiplied copy
// (whether the picture is opaque is not known before it is decoded).
// Saturating.
uint64_t shown_picture_bytes(uint64_t width, uint64_t height);

// MemoryBudget::process()'s limit: half of the memory this process may count on; 0 when
// that is unknown, which turns the check off.
uint64_t default_memory_budget();

// Refuses a document whose document_open_bytes exceed `budget` (0: no
// limit) with "Projet trop lourd pour la mémoire de cet ordinateur (N Mo
// nécessaires, M Mo disponibles)" / "Project too large for this computer's
// memory (N MB needed, M MB available)" (MB of 2²⁰ bytes).
Status check_memory_budget(const Document& document, uint64_t budget);
// The same with the reader's own subject in place of "Projet trop lourd
// pour la mémoire de cet ordinateur" (an imported file is no project).
Status check_memory_budget(const Document& document, uint64_t budget,
                           std::string_view too_large_text);

// The same for a document some of whose pictures were taken out of its
// texts as it was read: `taken_bytes` counts them as their texts would.
Status check_memory_budget_beside(const Document& document, uint64_t taken_bytes,
                                  uint64_t budget);

// Refuses, with the same text, a project file of `file_bytes` whose reading
// would not fit: the bytes read and the parsed tree, whose strings hold a
// copy of every embedded picture, before anything is allocated for them.
Status check_project_file_budget(uint64_t file_bytes, uint64_t budget);

}  // namespace morv
