/*
 * Converts a whole document to and from JSON, with field tables that pair each key with a reader
 * and, for guides and named selections, a writer. Reading starts in read_document_json and goes
 * through the document table to the list readers, which hand each element to its own record.
 * Documents and animation frames are written by hand instead, in write_document and write_frame,
 * so a key added or renamed in their tables must be changed there too. The string and piecewise
 * forms of write_document_json share write_document, so their text cannot drift apart.
 */
#include "format/document_json.hpp"

#include "format/layer_json.hpp"
#include "format/record_reader.hpp"
#include "format/record_writer.hpp"

namespace morv {
namespace {

// Each row holds both directions, so write_guides and read_guides use the same keys. Neither key
// has a default: a guide object without "vertical" or "pos" is an error.
constexpr Field<ManualGuide> kGuideFields[] = {
    {"vertical", Need::Required,
     [](JsonReader& r, ManualGuide& g) { return r.read_bool(g.vertical); },
     [](JsonWriter& w, const ManualGuide& g) { w.boolean(g.vertical); }},
    {"pos", Need::Required, [](JsonReader& r, ManualGuide& g) { return r.read_f32(g.pos); },
     [](JsonWriter& w, const ManualGuide& g) { w.f32(g.pos); }},
};
constexpr RecordKind<ManualGuide> kGuide{"struct ManualGuide", kGuideFields};

// The delay a frame gets when its "delay_ms" is absent; read_frame puts it in place.
constexpr uint32_t kDefaultFrameDelayMs = 100;

// These rows have no writer, because write_frame writes the frame itself. The keys and their order
// must stay the same in both.
constexpr Field<AnimationFrame> kFrameFields[] = {
    {"layers", Need::Required,
     [](JsonReader& r, AnimationFrame& f) { return read_layers(r, f.layers); }},
    {"delay_ms", Need::Default,
     [](JsonReader& r, AnimationFrame& f) { return read_u32(r, f.delay_ms); }},
};
constexpr RecordKind<AnimationFrame> kFrame{"struct AnimationFrame", kFrameFields};

bool read_frame(JsonReader& r, AnimationFrame& out) {
  // Set before the record is read, since an absent "delay_ms" leaves the member as it stands. A
  // frame with "delay_ms": 40 overwrites the 100, one without it keeps 100.
  out.delay_ms = kDefaultFrameDelayMs;
  return read_record(r, kFrame, out);
}

void write_frame(JsonWriter& w, const AnimationFrame& frame) {
  w.begin_object();
  // Writes the key together with the value, which is why no w.key call stands before it.
  write_layers_field(w, frame.layers);
  w.key("delay_ms");
  w.u64(frame.delay_ms);
  w.end_object();
}

// An empty list still gives an empty array, which matters because "ids" is a required key. Order
// and duplicates are kept.
void write_ids(JsonWriter& w, const std::vector<uint64_t>& ids) {
  w.begin_array();
  for (const uint64_t id : ids) w.u64(id);
  w.end_array();
}

constexpr Field<NamedSelection> kSelectionFields[] = {
    {"name", Need::Required, [](JsonReader& r, NamedSelection& s) { return r.read_string(s.name); },
     [](JsonWriter& w, const NamedSelection& s) { w.string(s.name); }},
    {"layer", Need::Required, [](JsonReader& r, NamedSelection& s) { return read_u64(r, s.layer); },
     [](JsonWriter& w, const NamedSelection& s) { w.u64(s.layer); }},
    {"ids", Need::Required,
     [](JsonReader& r, NamedSelection& s) { return read_list(r, s.ids, read_u64); },
     [](JsonWriter& w, const NamedSelection& s) { write_ids(w, s.ids); }},
};
constexpr RecordKind<NamedSelection> kSelection{"struct NamedSelection", kSelectionFields};

bool read_size(JsonReader& r, Size2u& out) {
  // The index chooses the member, so [1920, 1080] gives width 1920 and height 1080. write_document
  // writes the two in the same order.
  return read_fixed_array(r, 2, "a tuple of size 2", [&](JsonReader& rr, size_t i) {
    return read_u32(rr, i == 0 ? out.width : out.height);
  });
}

// The Document record. Required: layers, active_layer, size, next_layer_id and
// next_z, which every written document holds. Defaulted, so that older and
// hand-made files read: format_version 1, the three lists empty, active_frame
// 0 (the value of a new document, so a file without frames reads).
constexpr Field<Document> kDocumentFields[] = {
    {"layers", Need::Required, [](JsonReader& r, Document& d) { return read_layers(r, d.layers); }},
    {"active_layer", Need::Required,
     [](JsonReader& r, Document& d) { return read_usize(r, d.active_layer); }},
    {"size", Need::Required, [](JsonReader& r, Document& d) { return read_size(r, d.size); }},
    {"next_layer_id", Need::Required,
     [](JsonReader& r, Document& d) { return read_u64(r, d.next_layer_id); }},
    {"next_z", Need::Required, [](JsonReader& r, Document& d) { return r.read_f64(d.next_z); }},
    {"format_version", Need::Default,
     [](JsonReader& r, Document& d) { return read_u32(r, d.format_version); }},
    {"named_selections", Need::Default,
     [](JsonReader& r, Document& d) { return read_named_selections(r, d.named_selections); }},
    {"guides", Need::Default, [](JsonReader& r, Document& d) { return read_guides(r, d.guides); }},
    {"frames", Need::Default, [](JsonReader& r, Document& d) { return read_frames(r, d.frames); }},
    {"active_frame", Need::Default,
     [](JsonReader& r, Document& d) { return read_usize(r, d.active_frame); }},
};
constexpr RecordKind<Document> kDocument{"struct Document", kDocumentFields};

// Embedded pixels dominate the size; reserving them (plus a share per point)
// saves the copies of a growing buffer.
size_t estimated_size(const std::vector<Layer>& layers, Layout layout) {
  // Rough bytes of text per stroke point, with more for the pretty layout and its whitespace. A
  // stroke of 100 points counts as 512 + 20000 = 20512 bytes pretty and 512 + 4800 = 5312 compact.
  const size_t per_point = layout == Layout::Pretty ? 200 : 48;
  size_t bytes = 0;
  for (const Layer& layer : layers) {
    // The fixed amounts here and below are allowances for the other fields, not limits. An
    // estimate that is too low only makes the string grow while it is written.
    bytes += 2048 + layer.raster_png.size() + layer.mask_png.size();
    for (const Stroke& s : layer.strokes) bytes += 512 + s.points.size() * per_point;
    for (const ImageItem& image : layer.images) bytes += 256 + image.png.size();
    bytes += layer.texts.size() * 1024;
  }
  return bytes;
}

}  // namespace

void write_guides(JsonWriter& w, const std::vector<ManualGuide>& guides) {
  w.begin_array();
  for (const ManualGuide& g : guides) write_record(w, kGuide, g);
  w.end_array();
}

void write_frames(JsonWriter& w, const std::vector<AnimationFrame>& frames) {
  w.begin_array();
  for (const AnimationFrame& f : frames) write_frame(w, f);
  w.end_array();
}

void write_named_selections(JsonWriter& w, const std::vector<NamedSelection>& selections) {
  w.begin_array();
  for (const NamedSelection& s : selections) write_record(w, kSelection, s);
  w.end_array();
}

// Passes on the document's own version, so the text holds every value as it is in memory.
std::string write_document_json(const Document& document, Layout layout) {
  return write_document_json(document, layout, document.format_version);
}

namespace {

// Writes the keys in the order of the rows of kDocumentFields. All ten are written each time, even
// when a list is empty, so the defaults of that table are not needed for this output.
void write_document(JsonWriter& w, const Document& document, uint32_t format_version) {
  w.begin_object();
  write_layers_field(w, document.layers);
  w.key("active_layer");
  w.u64(document.active_layer);
  w.key("size");
  w.begin_array();
  w.u64(document.size.width);
  w.u64(document.size.height);
  w.end_array();
  w.key("next_layer_id");
  w.u64(document.next_layer_id);
  w.key("next_z");
  w.f64(document.next_z);
  w.key("format_version");
  // Taken from the argument; document.format_version is not looked at here.
  w.u64(format_version);
  w.key("named_selections");
  write_named_selections(w, document.named_selections);
  w.key("guides");
  write_guides(w, document.guides);
  w.key("frames");
  write_frames(w, document.frames);
  w.key("active_frame");
  w.u64(document.active_frame);
  w.end_object();
}

}  // namespace

std::string write_document_json(const Document& document, Layout layout, uint32_t format_version) {
  std::string out;
  // The 1024 bytes stand for the fields outside the layers. Each animation frame carries layers of
  // its own, with their own embedded pixels, so these are added as well.
  size_t reserve = 1024 + estimated_size(document.layers, layout);
  for (const AnimationFrame& frame : document.frames) {
    reserve += estimated_size(frame.layers, layout);
  }
  out.reserve(reserve);
  JsonWriter w(out, layout);
  write_document(w, document, format_version);
  return out;
}

Status write_document_json(const Document& document, Layout layout, uint32_t format_version,
                           const std::function<Status(std::string_view)>& write) {
  std::string out;
  Status status = Status::success();
  // Runs whenever the writer hands over its buffer, and once more at the end. The text is cleared
  // even after a failure: write_document has no early exit and carries on to its end, and clearing
  // keeps the unwanted output from piling up.
  const auto drain = [&](std::string& text) {
    if (status) status = write(text);
    text.clear();
  };
  JsonWriter w(out, layout);
  // Has to come before write_document, or the whole text would collect in `out`.
  w.set_drain(drain);
  write_document(w, document, format_version);
  // Hands over what the writer still holds, at least the closing brace if it was not drained yet.
  // Without this call the end of the document would be lost.
  drain(out);
  return status;
}

bool read_document(JsonReader& r, Document& out) { return read_record(r, kDocument, out); }

Result<Document> read_document_json(std::string_view text, ReadError* error,
                                    PixelTextTaker* pixel_texts) {
  JsonReader r(text);
  // Set before reading begins, because the texts are handed over while the layers are being read.
  r.pixel_text_taker = pixel_texts;
  Document document;
  // The end check runs only after a complete document, so the error reported is the first one met.
  // A valid document followed by anything but whitespace fails too, and the document read so far
  // is dropped.
  if (!read_document(r, document) || !r.expect_end()) {
    if (error) *error = r.error();
    return Error{r.error().to_string()};
  }
  return document;
}

bool read_guides(JsonReader& r, std::vector<ManualGuide>& out) {
  return read_list(r, out,
                   [](JsonReader& rr, ManualGuide& g) { return read_record(rr, kGuide, g); });
}

bool read_frames(JsonReader& r, std::vector<AnimationFrame>& out) {
  // Passes read_frame and not a plain read_record, so that each frame gets its default delay
  // first.
  return read_list(r, out, read_frame);
}

bool read_named_selections(JsonReader& r, std::vector<NamedSelection>& out) {
  return read_list(
      r, out, [](JsonReader& rr, NamedSelection& s) { return read_record(rr, kSelection, s); });
}

// This and the two functions below wrap the matching bool reader, turning a failure kept in the
// reader into a Result.
Result<std::vector<ManualGuide>> deserialize_guides(JsonReader& r) {
  return read_value<std::vector<ManualGuide>>(r, read_guides);
}
Result<std::vector<AnimationFrame>> deserialize_frames(JsonReader& r) {
  return read_value<std::vector<AnimationFrame>>(r, read_frames);
}
Result<std::vector<NamedSelection>> deserialize_named_selections(JsonReader& r) {
  return read_value<std::vector<NamedSelection>>(r, read_named_selections);
}

}  // namespace morv
