// Stored form of a layer's placed images. The picture travels as base64 PNG
// text, kept unchanged both ways; decoded pixels are never stored.
#pragma once

#include <vector>

#include "format/json_reader.hpp"
#include "format/json_writer.hpp"
#include "model/document.hpp"
#include "base/result.hpp"

namespace morv {

void write_image_item(JsonWriter& w, const ImageItem& item);
// The array of a layer's "images".
void write_image_items(JsonWriter& w, const std::vector<ImageItem>& items);

// The item read holds no decoded pixels.
bool read_image_item(JsonReader& r, ImageItem& out);
bool read_image_items(JsonReader& r, std::vector<ImageItem>& out);

Result<std::vector<ImageItem>> deserialize_image_items(JsonReader& r);

}  // namespace morv
