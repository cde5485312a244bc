/*
 * Maps text items to and from JSON objects through one table with a row per key. Writing and
 * reading an item both hand that table to the generic record functions, and the list functions
 * repeat this for each item. Font and alignment are stored as names, converted by position in
 * their name arrays. The table's rows and the deserialize functions share the same two name
 * readers.
 */
#include "format/text_item_json.hpp"

#include "format/record_reader.hpp"
#include "format/record_writer.hpp"
#include "format/subtypes_json.hpp"

namespace morv {
namespace {

// The five required fields lead; null is accepted only for the three optional
// values (font_family, shadow, arc).
constexpr Field<TextItem> kTextItemFields[] = {
    {"id", Need::Required, [](JsonReader& r, TextItem& t) { return read_u64(r, t.id); },
     [](JsonWriter& w, const TextItem& t) { w.u64(t.id); }},
    {"pos", Need::Required, [](JsonReader& r, TextItem& t) { return read_vec2(r, t.pos); },
     [](JsonWriter& w, const TextItem& t) { write_vec2(w, t.pos); }},
    {"text", Need::Required, [](JsonReader& r, TextItem& t) { return r.read_string(t.text); },
     [](JsonWriter& w, const TextItem& t) { w.string(t.text); }},
    {"size", Need::Required, [](JsonReader& r, TextItem& t) { return r.read_f32(t.size); },
     [](JsonWriter& w, const TextItem& t) { w.f32(t.size); }},
    {"color", Need::Required, [](JsonReader& r, TextItem& t) { return read_rgba(r, t.color); },
     [](JsonWriter& w, const TextItem& t) { write_rgba(w, t.color); }},
    {"rot", Need::Default, [](JsonReader& r, TextItem& t) { return r.read_f32(t.rot); },
     [](JsonWriter& w, const TextItem& t) { w.f32(t.rot); }},
    {"z", Need::Default, [](JsonReader& r, TextItem& t) { return r.read_f64(t.z); },
     [](JsonWriter& w, const TextItem& t) { w.f64(t.z); }},
    {"font", Need::Default, [](JsonReader& r, TextItem& t) { return read_text_font(r, t.font); },
     [](JsonWriter& w, const TextItem& t) {
       // The modulo keeps the lookup within the two font names: a value of 2 would be written as
       // "Proportional".
       w.string(kTextFontNames[static_cast<size_t>(t.font) % kTextFontNames.size()]);
     }},
    {"font_family", Need::Default,
     [](JsonReader& r, TextItem& t) { return read_optional(r, t.font_family, read_text); },
     [](JsonWriter& w, const TextItem& t) {
       // Only an absent family becomes null. A family that is present but empty is still a value
       // and is written as an empty string, so the two states remain distinct in the stored form.
       if (t.font_family) return w.string(*t.font_family);
       w.null();
     }},
    {"bold", Need::Default, [](JsonReader& r, TextItem& t) { return r.read_bool(t.bold); },
     [](JsonWriter& w, const TextItem& t) { w.boolean(t.bold); }},
    {"italic", Need::Default, [](JsonReader& r, TextItem& t) { return r.read_bool(t.italic); },
     [](JsonWriter& w, const TextItem& t) { w.boolean(t.italic); }},
    {"line_height", Need::Default,
     [](JsonReader& r, TextItem& t) { return r.read_f32(t.line_height); },
     [](JsonWriter& w, const TextItem& t) { w.f32(t.line_height); }},
    {"letter_spacing", Need::Default,
     [](JsonReader& r, TextItem& t) { return r.read_f32(t.letter_spacing); },
     [](JsonWriter& w, const TextItem& t) { w.f32(t.letter_spacing); }},
    {"align", Need::Default, [](JsonReader& r, TextItem& t) { return read_text_align(r, t.align); },
     [](JsonWriter& w, const TextItem& t) {
       // The same wrap over three names: a value of 4 gives 4 % 3 = 1 and would be written as
       // "Center".
       w.string(kTextAlignNames[static_cast<size_t>(t.align) % kTextAlignNames.size()]);
     }},
    {"outline_w", Need::Default, [](JsonReader& r, TextItem& t) { return r.read_f32(t.outline_w); },
     [](JsonWriter& w, const TextItem& t) { w.f32(t.outline_w); }},
    {"outline_color", Need::Default,
     [](JsonReader& r, TextItem& t) { return read_rgba(r, t.outline_color); },
     [](JsonWriter& w, const TextItem& t) { write_rgba(w, t.outline_color); }},
    {"shadow", Need::Default,
     [](JsonReader& r, TextItem& t) { return read_text_shadow(r, t.shadow); },
     [](JsonWriter& w, const TextItem& t) { write_text_shadow(w, t.shadow); }},
    {"arc", Need::Default, [](JsonReader& r, TextItem& t) { return read_text_arc(r, t.arc); },
     [](JsonWriter& w, const TextItem& t) { write_text_arc(w, t.arc); }},
};
// The rows above are the whole stored form of an item: a member of TextItem without a row is
// neither written nor read, so a new property needs its own row to survive saving.
constexpr RecordKind<TextItem> kTextItem{"struct TextItem", kTextItemFields};

}  // namespace

void write_text_item(JsonWriter& w, const TextItem& item) { write_record(w, kTextItem, item); }

// Items are written in vector order; their z value is stored as a field and doesn't sort them. An
// empty list still gives an array.
void write_text_items(JsonWriter& w, const std::vector<TextItem>& items) {
  w.begin_array();
  for (const TextItem& item : items) write_text_item(w, item);
  w.end_array();
}

// The table's readers write straight into the members of out, so after a false return it may be
// partly filled and its content shouldn't be used.
bool read_text_item(JsonReader& r, TextItem& out) { return read_record(r, kTextItem, out); }

bool read_text_items(JsonReader& r, std::vector<TextItem>& out) {
  return read_list(r, out, read_text_item);
}

bool read_text_font(JsonReader& r, TextFont& out) {
  size_t index = 0;
  if (!read_unit_variant(r, kTextFontNames, index)) return false;
  // Relies on TextFont numbering from 0 in the order of kTextFontNames: "Monospace" gives 1. An
  // unmatched name returns before this line and leaves out unchanged.
  out = static_cast<TextFont>(index);
  return true;
}

bool read_text_align(JsonReader& r, TextAlign& out) {
  size_t index = 0;
  if (!read_unit_variant(r, kTextAlignNames, index)) return false;
  // TextAlign has to follow kTextAlignNames in the same way: "Right" gives 2.
  out = static_cast<TextAlign>(index);
  return true;
}

Result<std::vector<TextItem>> deserialize_text_items(JsonReader& r) {
  return read_value<std::vector<TextItem>>(r, read_text_items);
}
// Goes through the same reader as the table's "font" row, so a lone name is accepted or refused
// just as it is inside an item; the alignment function below does likewise.
Result<TextFont> deserialize_text_font(JsonReader& r) {
  return read_value<TextFont>(r, read_text_font);
}
Result<TextAlign> deserialize_text_align(JsonReader& r) {
  return read_value<TextAlign>(r, read_text_align);
}

}  // namespace morv
