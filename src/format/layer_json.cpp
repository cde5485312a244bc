/*
 * Maps a layer to and from JSON through one table, in which each entry joins a member name to a
 * function that reads the field and one that writes it. write_layer and read_layer hand this table
 * to the generic record code, and the list forms apply them to each element. The two embedded
 * picture texts take a path of their own, so that a reader with a pixel_text_taker can hand them
 * over instead of copying them.
 */
#include "format/layer_json.hpp"

#include "format/adjustment_json.hpp"
#include "format/image_item_json.hpp"
#include "format/record_reader.hpp"
#include "format/record_writer.hpp"
#include "format/stroke_json.hpp"
#include "format/style_json.hpp"
#include "format/subtypes_json.hpp"
#include "format/text_item_json.hpp"

namespace morv {
namespace {

bool read_pixel_text(JsonReader& r, StoredText& out) {
  if (!r.pixel_text_taker) return read_stored_text(r, out);
  std::string scratch;
  std::string_view text;
  if (!r.read_string_view(scratch, text)) return false;
  // The taker is promised a non-empty text, so an empty one is settled here.
  if (text.empty()) {
    out = StoredText();
  } else if (text.data() == scratch.data()) {
    // The view lies in `scratch` only when the string held an escape. That buffer dies with this
    // call and is not part of the text being read, so the decoded string is moved into the field
    // and the taker is passed over.
    out = std::move(scratch);
  } else {
    // The taker may decode the text over its own bytes at once.
    r.settle_lines(static_cast<size_t>(text.data() + text.size() - r.text().data()));
    // settle_lines has to run first, up to the end of this text: for a text at offsets 11 to 13 it
    // gets 14. Once take() runs, those bytes may hold decoded data, and a stray line feed among
    // them would shift the line and column of a later error.
    out = r.pixel_text_taker->take(text);
  }
  return true;
}

// "name", "visible" and "strokes" are required; every other field has a
// default, so the array form may stop after "strokes".
constexpr Field<Layer> kLayerFields[] = {
    {"id", Need::Default, [](JsonReader& r, Layer& l) { return read_u64(r, l.id); },
     [](JsonWriter& w, const Layer& l) { w.u64(l.id); }},
    {"name", Need::Required, [](JsonReader& r, Layer& l) { return r.read_string(l.name); },
     [](JsonWriter& w, const Layer& l) { w.string(l.name); }},
    {"visible", Need::Required, [](JsonReader& r, Layer& l) { return r.read_bool(l.visible); },
     [](JsonWriter& w, const Layer& l) { w.boolean(l.visible); }},
    {"opacity", Need::Default, [](JsonReader& r, Layer& l) { return r.read_f32(l.opacity); },
     [](JsonWriter& w, const Layer& l) { w.f32(l.opacity); }},
    {"blend", Need::Default, [](JsonReader& r, Layer& l) { return read_blend_mode(r, l.blend); },
     [](JsonWriter& w, const Layer& l) { write_blend_mode(w, l.blend); }},
    {"clip", Need::Default, [](JsonReader& r, Layer& l) { return r.read_bool(l.clip); },
     [](JsonWriter& w, const Layer& l) { w.boolean(l.clip); }},
    {"group", Need::Default,
     [](JsonReader& r, Layer& l) { return read_optional(r, l.group, read_text); },
     [](JsonWriter& w, const Layer& l) {
       // An absent group still writes a value. With nothing written, the writer would go on
       // treating the slot after the key as open, and the next key would follow the colon without
       // a comma.
       if (l.group) return w.string(*l.group);
       w.null();
     }},
    {"strokes", Need::Required, [](JsonReader& r, Layer& l) { return read_strokes(r, l.strokes); },
     [](JsonWriter& w, const Layer& l) { write_strokes(w, l.strokes); }},
    {"texts", Need::Default, [](JsonReader& r, Layer& l) { return read_text_items(r, l.texts); },
     [](JsonWriter& w, const Layer& l) { write_text_items(w, l.texts); }},
    {"images", Need::Default, [](JsonReader& r, Layer& l) { return read_image_items(r, l.images); },
     [](JsonWriter& w, const Layer& l) { write_image_items(w, l.images); }},
    {"raster_png", Need::Default,
     [](JsonReader& r, Layer& l) { return read_pixel_text(r, l.raster_png); },
     [](JsonWriter& w, const Layer& l) { w.string(l.raster_png); }},
    {"raster_origin", Need::Default,
     [](JsonReader& r, Layer& l) { return read_ivec2(r, l.raster_origin); },
     [](JsonWriter& w, const Layer& l) { write_ivec2(w, l.raster_origin); }},
    {"adjustment", Need::Default,
     [](JsonReader& r, Layer& l) { return read_adjustment(r, l.adjustment); },
     [](JsonWriter& w, const Layer& l) {
       // As with the group, the slot must be filled either way. Reading differs: the field goes
       // straight to read_adjustment, not through read_optional.
       if (l.adjustment) return write_adjustment(w, *l.adjustment);
       w.null();
     }},
    {"fill", Need::Default, [](JsonReader& r, Layer& l) { return read_layer_fill(r, l.fill); },
     [](JsonWriter& w, const Layer& l) { write_layer_fill(w, l.fill); }},
    {"mask_png", Need::Default, [](JsonReader& r, Layer& l) { return read_pixel_text(r, l.mask_png); },
     [](JsonWriter& w, const Layer& l) { w.string(l.mask_png); }},
    {"mask_origin", Need::Default,
     [](JsonReader& r, Layer& l) { return read_ivec2(r, l.mask_origin); },
     [](JsonWriter& w, const Layer& l) { write_ivec2(w, l.mask_origin); }},
    {"styles", Need::Default,
     [](JsonReader& r, Layer& l) { return read_layer_styles(r, l.styles); },
     [](JsonWriter& w, const Layer& l) { write_layer_styles(w, l.styles); }},
    {"locked", Need::Default, [](JsonReader& r, Layer& l) { return r.read_bool(l.locked); },
     [](JsonWriter& w, const Layer& l) { w.boolean(l.locked); }},
    {"lock_position", Need::Default,
     [](JsonReader& r, Layer& l) { return r.read_bool(l.lock_position); },
     [](JsonWriter& w, const Layer& l) { w.boolean(l.lock_position); }},
    {"lock_alpha", Need::Default, [](JsonReader& r, Layer& l) { return r.read_bool(l.lock_alpha); },
     [](JsonWriter& w, const Layer& l) { w.boolean(l.lock_alpha); }},
    {"color_tag", Need::Default,
     [](JsonReader& r, Layer& l) { return read_optional(r, l.color_tag, read_rgb); },
     [](JsonWriter& w, const Layer& l) {
       if (l.color_tag) return write_rgb(w, *l.color_tag);
       w.null();
     }},
};
// The order of the table is part of the format, because the array form has no names to match.
// "strokes" is at index 7, so eight elements are enough; a required field added after it would
// reject such shorter arrays.
constexpr RecordKind<Layer> kLayer{"struct Layer", kLayerFields};

}  // namespace

// Fills one value slot; compact or pretty was settled when the writer was built.
void write_layer(JsonWriter& w, const Layer& layer) { write_record(w, kLayer, layer); }

// Needs an open object, since it writes its own key. An empty list still gives the key with [].
void write_layers_field(JsonWriter& w, const std::vector<Layer>& layers) {
  w.key("layers");
  w.begin_array();
  // Draining between elements does not disturb the layout: the comma flag and the depth live in
  // the writer, not in the string, so the next layer gets its comma even after the string was
  // emptied.
  for (const Layer& layer : layers) {
    write_layer(w, layer);
    // A layer's embedded pixels may weigh tens of megabytes.
    w.drain_point();
  }
  w.end_array();
}

bool read_layer(JsonReader& r, Layer& out) { return read_record(r, kLayer, out); }

bool read_layers(JsonReader& r, std::vector<Layer>& out) { return read_list(r, out, read_layer); }

Result<Layer> deserialize_layer(JsonReader& r) { return read_value<Layer>(r, read_layer); }

Result<std::vector<Layer>> deserialize_layers(JsonReader& r) {
  return read_value<std::vector<Layer>>(r, read_layers);
}

}  // namespace morv
