// Stored form of a Layer with every element in it, and of the member "layers"
// that holds a list of them (the document's and each animation frame's).
// Pixels travel as the base64 PNG texts raster_png and mask_png, written and
// read as they stand; the decoded raster and mask are never stored.
#pragma once

#include <vector>

#include "format/json_reader.hpp"
#include "format/json_writer.hpp"
#include "model/document.hpp"
#include "base/result.hpp"

namespace morv {

void write_layer(JsonWriter& w, const Layer& layer);
inline void write_layer_pretty(JsonWriter& w, const Layer& layer) { write_layer(w, layer); }
inline void write_layer_compact(JsonWriter& w, const Layer& layer) { write_layer(w, layer); }

// The member "layers" of the enclosing object: the key and the array.
void write_layers_field(JsonWriter& w, const std::vector<Layer>& layers);
inline void write_layers_field_pretty(JsonWriter& w, const std::vector<Layer>& layers) {
  write_layers_field(w, layers);
}
inline void write_layers_field_compact(JsonWriter& w, const std::vector<Layer>& layers) {
  write_layers_field(w, layers);
}

// Takes the text of a layer's raster or mask as the reader passes it (the
// reader's pixel_text_taker), in place of its copy into the layer: what it
// gives back is stored in the field instead. `text` is non-empty, holds no
// escape and lies in the text being read, valid as long as that text.
class PixelTextTaker {
 public:
  virtual ~PixelTextTaker() = default;
  virtual StoredText take(std::string_view text) = 0;
};

// The layer read holds an empty raster and no mask; its pixel texts stay
// undecoded (or went to the reader's pixel_text_taker).
bool read_layer(JsonReader& r, Layer& out);
bool read_layers(JsonReader& r, std::vector<Layer>& out);

Result<Layer> deserialize_layer(JsonReader& r);
Result<std::vector<Layer>> deserialize_layers(JsonReader& r);

}  // namespace morv
