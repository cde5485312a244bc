/*
 * Reads and writes a layer's placed images, both ways from one field table. Lists are handled item
 * by item through the single-item functions, so a change to a row reaches every entry point here.
 * The picture is passed along as text; nothing in this code decodes or checks it.
 */
#include "format/image_item_json.hpp"

#include "format/record_reader.hpp"
#include "format/record_writer.hpp"
#include "format/subtypes_json.hpp"

namespace morv {
namespace {

// "png", the last field, is required: the array form needs all six.
constexpr Field<ImageItem> kImageItemFields[] = {
    {"id", Need::Required, [](JsonReader& r, ImageItem& i) { return read_u64(r, i.id); },
     [](JsonWriter& w, const ImageItem& i) { w.u64(i.id); }},
    {"pos", Need::Required, [](JsonReader& r, ImageItem& i) { return read_vec2(r, i.pos); },
     [](JsonWriter& w, const ImageItem& i) { write_vec2(w, i.pos); }},
    {"size", Need::Required, [](JsonReader& r, ImageItem& i) { return read_vec2(r, i.size); },
     [](JsonWriter& w, const ImageItem& i) { write_vec2(w, i.size); }},
    {"rot", Need::Default, [](JsonReader& r, ImageItem& i) { return r.read_f32(i.rot); },
     [](JsonWriter& w, const ImageItem& i) { w.f32(i.rot); }},
    {"z", Need::Default, [](JsonReader& r, ImageItem& i) { return r.read_f64(i.z); },
     [](JsonWriter& w, const ImageItem& i) { w.f64(i.z); }},
    {"png", Need::Required, [](JsonReader& r, ImageItem& i) { return read_stored_text(r, i.png); },
     [](JsonWriter& w, const ImageItem& i) { w.string(i.png); }},
};
// An object may leave out "rot" and "z", which then keep the values the ImageItem had before
// reading. The writers still put out all six keys.
constexpr RecordKind<ImageItem> kImageItem{"struct ImageItem", kImageItemFields};

}  // namespace

void write_image_item(JsonWriter& w, const ImageItem& item) { write_record(w, kImageItem, item); }

// Keeps the order of the vector; an empty one gives an empty array.
void write_image_items(JsonWriter& w, const std::vector<ImageItem>& items) {
  w.begin_array();
  for (const ImageItem& item : items) write_image_item(w, item);
  w.end_array();
}

bool read_image_item(JsonReader& r, ImageItem& out) { return read_record(r, kImageItem, out); }

bool read_image_items(JsonReader& r, std::vector<ImageItem>& out) {
  // read_image_item already has the signature read_list calls for each element, so no lambda is
  // needed.
  return read_list(r, out, read_image_item);
}

Result<std::vector<ImageItem>> deserialize_image_items(JsonReader& r) {
  return read_value<std::vector<ImageItem>>(r, read_image_items);
}

}  // namespace morv
