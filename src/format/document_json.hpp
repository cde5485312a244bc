// Stored form of a whole Document (the project file, pretty, and the recovery
// file, compact) and of its guides, animation frames and named selections.
// Nothing is renumbered, clamped, sorted or decoded on the way in or out:
// install_document does that after reading.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "format/json_reader.hpp"
#include "format/json_writer.hpp"
#include "format/layer_json.hpp"
#include "model/document.hpp"
#include "base/result.hpp"

namespace morv {

// Every value as held (format_version included). Pretty ends with the closing
// brace, no line feed.
std::string write_document_json(const Document& document, Layout layout);
// The same with another format_version: the project save writes the current
// one without copying a document whose texts may weigh hundreds of megabytes.
std::string write_document_json(const Document& document, Layout layout, uint32_t format_version);
// The same text handed to `write` in pieces, in order (about a layer each),
// instead of built whole: a document of hundreds of megabytes of pixels is
// written without a copy of all its text in memory. After a failing piece
// `write` is not called again and its status is the result.
Status write_document_json(const Document& document, Layout layout, uint32_t format_version,
                           const std::function<Status(std::string_view)>& write);

// The whole text: one Document (object or array form) with only whitespace
// around it. The error text ends with " at line L column C"; `error`, when
// given, also receives it as parts. The document read holds empty rasters, no
// masks and no decoded image pixels. With `pixel_texts`, the layers' raster
// and mask texts go to it as they are read (see PixelTextTaker).
Result<Document> read_document_json(std::string_view text, ReadError* error = nullptr,
                                    PixelTextTaker* pixel_texts = nullptr);

void write_guides(JsonWriter& w, const std::vector<ManualGuide>& guides);
void write_frames(JsonWriter& w, const std::vector<AnimationFrame>& frames);
void write_named_selections(JsonWriter& w, const std::vector<NamedSelection>& selections);

bool read_document(JsonReader& r, Document& out);
bool read_guides(JsonReader& r, std::vector<ManualGuide>& out);
bool read_frames(JsonReader& r, std::vector<AnimationFrame>& out);
bool read_named_selections(JsonReader& r, std::vector<NamedSelection>& out);

Result<std::vector<ManualGuide>> deserialize_guides(JsonReader& r);
Result<std::vector<AnimationFrame>> deserialize_frames(JsonReader& r);
Result<std::vector<NamedSelection>> deserialize_named_selections(JsonReader& r);

}  // namespace morv
