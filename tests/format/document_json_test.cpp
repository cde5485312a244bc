/*
 * Checks that a whole document survives being written as JSON and read back, in compact and pretty
 * layout, and that malformed text fails with an exact message and position. Two fixtures carry
 * most of the work: a minimal document whose text is spelled out literally, and a large one that
 * fills as many kinds of field as it can and is compared by value. The literal texts pin key order
 * and spacing, which a round trip alone would not notice. The large fixture holds NaN, so it is
 * compared with an adjusted copy instead of itself. Frames, guides and selections are also read on
 * their own through their separate readers.
 */
#include "format/document_json.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "format/layer_json.hpp"
#include "read_helpers.hpp"

namespace morv {
namespace {

using test::check_reads;
using test::read_ok;

// NaN compares unequal even to itself, so a document holding it can never be the expected value of
// an equality check.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The literal compact and pretty texts and the lenient reading test all describe this document, so
// a change here has to be made in those texts too.
Document first_document() {
  Document doc;
  doc.layers.push_back(Layer("Layer 1", 1));
  doc.size = {1280, 800};
  doc.next_layer_id = 2;
  doc.next_z = 1.0;
  return doc;
}

// Holds two strokes, two texts and two images: the first of each sets many fields, the second
// leaves most at their defaults. The quote and newline in the name force escaping, while the
// accented letter and the four-byte character in the text check that UTF-8 passes through
// unchanged.
Layer element_layer() {
  Layer l("Elements \"one\"\n", 7);
  l.opacity = 0.35f;
  l.blend = BlendMode::SoftLight;
  l.group = "Group é";
  // Several values catch a lossy path: 0.1 + 0.2 is 0.30000000000000004 in double arithmetic, not
  // 0.3, and 1e-7 is very small. The gradient stops run from 1 down to 0, so sorting them on
  // reading would break the round trip.
  l.strokes.push_back(Stroke{
      .id = 10,
      .points = {{{1.5f, 2.25f}, 3}, {{-4, 1e-7f}, 0.1f}},
      .color = {1, 2, 3, 4},
      .base_width = 6.5f,
      .tool = StrokeTool::Eraser,
      .fill = true,
      .z = 0.1 + 0.2,
      .gradient =
          Gradient{GradientKind::Conic, {0, 0}, {5, 5}, {{1, {9, 9, 9, 9}}, {0, {0, 0, 0, 0}}}},
      .anchors = PenPath{{{{1, 1}, {0, 0}, {2, 2}}}, true},
      .smooth = false});
  l.strokes.push_back(Stroke{.id = 11, .points = {{{0, 0}, 1}}, .base_width = 1, .z = 2});
  l.texts.push_back(TextItem{.id = 12,
                             .pos = {10, 20},
                             .text = "Bonjour\ttout le monde \xF0\x9F\x98\x80",
                             .size = 24,
                             .color = {0, 0, 0, 255},
                             .rot = 0.5f,
                             .z = 3,
                             .font = TextFont::Monospace,
                             .font_family = "DejaVu Sans",
                             .bold = true,
                             .italic = true,
                             .line_height = 0,
                             .letter_spacing = -1.5f,
                             .align = TextAlign::Center,
                             .outline_w = 2,
                             .outline_color = {5, 6, 7, 8},
                             .shadow = TextShadow{{2, -2}, {0, 0, 0, 128}},
                             .arc = TextArc{120, 45, true}});
  l.texts.push_back(TextItem{.id = 13, .text = "", .size = 0});
  l.images.push_back(ImageItem{
      .id = 14, .pos = {3, 4}, .size = {100, 50}, .rot = -1, .z = 4, .png = "iVBORw0KGgo="});
  l.images.push_back(ImageItem{.id = 15, .png = ""});
  l.raster_png =
      "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+"
      "M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==";
  // 2147483647 is the largest 32-bit signed integer; passing it through a float would round it to
  // 2147483648.
  l.raster_origin = {-3, 2147483647};
  l.styles = {LayerStyle::default_drop_shadow(), LayerStyle::default_stroke(),
              LayerStyle::default_inner_glow()};
  return l;
}

// Every layer kind, all 24 adjustments and all 17 presets, three styles,
// frames, guides and selections; plus one NaN opacity and one NaN adjustment
// value, which read back as 0.
Document full_document() {
  Document doc;
  doc.size = {640, 480};
  doc.next_layer_id = 99;
  doc.next_z = 12.75;
  doc.format_version = 3;
  doc.active_layer = 2;
  doc.layers.push_back(element_layer());
  // The element layer already sits at index 0, so the adjustment of kind i lands in layers[i + 1].
  // The edits after the loop rely on that.
  for (size_t i = 0; i < kAdjustmentKindCount; ++i) {
    Layer l("Adjustment " + std::to_string(i), 20 + i);
    l.adjustment = default_adjustment_at(i);
    doc.layers.push_back(std::move(l));
  }
  // Must come before any further layer is added, since back() is still the last adjustment layer
  // here. Only the middle value is NaN; 1e20 is large but finite and has to come back unchanged.
  doc.layers.back().adjustment = Adjustment::ChannelMixerBw{0.25f, kNaN, 1e20f};
  // Index 5 is kind 4, CurvesFree. If the order of kinds changes, as() no longer matches the
  // layer's adjustment and this index has to move with it.
  auto& curves = *doc.layers[5].adjustment->as<Adjustment::CurvesFree>();
  // The points are out of order and the red list is empty, so the comparison fails if reading
  // sorts or fills in point lists.
  curves.master = {{200, 10}, {0, 255}, {100, 100}};
  curves.r.clear();
  Layer fills("Fills", 60);
  fills.fill.emplace(LayerFill::Solid{{255, 0, 0, 255}});
  // Set before the push_back, which copies the layer; a later change to fills would not reach the
  // document.
  fills.opacity = kNaN;
  doc.layers.push_back(fills);
  // The gradient's own kind is Radial although it goes into a Linear fill. The two are stored
  // separately, and neither may be derived from the other on reading.
  const Gradient g{GradientKind::Radial, {1, 2}, {3, 4}, {{0.5f, {1, 1, 1, 1}}}};
  Layer linear("Linear", 61);
  linear.fill.emplace(LayerFill::Linear{g});
  Layer radial("Radial", 62);
  radial.fill.emplace(LayerFill::Radial{Gradient{}});
  Layer masked("Masked", 63);
  masked.mask_png = "AAAA";
  masked.mask_origin = {-10, -20};
  masked.clip = true;
  masked.locked = true;
  masked.lock_position = true;
  masked.lock_alpha = true;
  masked.visible = false;
  masked.color_tag = Rgb{255, 128, 0};
  doc.layers.push_back(linear);
  doc.layers.push_back(radial);
  doc.layers.push_back(masked);

  AnimationFrame f1;
  // The cast needs the preset values to run from 0 without gaps up to the count.
  for (size_t p = 0; p < kAdjustmentPresetCount; ++p) {
    Layer l("Preset", 100 + p);
    l.adjustment = Adjustment::Preset{static_cast<AdjustmentPreset>(p)};
    f1.layers.push_back(std::move(l));
  }
  // The largest 32-bit unsigned value; the next frame has a delay of 0, so both ends of the range
  // are covered.
  f1.delay_ms = 4294967295u;
  AnimationFrame f2{{element_layer()}, 0};
  doc.frames = {f1, f2, AnimationFrame{}};
  doc.active_frame = 1;
  doc.guides = {{true, 10.5f}, {false, -3}};
  // The last id is the largest 64-bit unsigned integer. Read through a double it would become
  // 18446744073709551616, which no longer fits.
  doc.named_selections = {{"Sel", 7, {10, 12, 18446744073709551615ull}}, {"Empty", 0, {}}};
  return doc;
}

// What full_document() reads back as: non-finite floats are written as 0.0.
Document full_document_read_back() {
  // Starting from the same fixture and patching just the NaN values means that any other
  // difference after reading counts as an error. The frames need no patching, as they hold no NaN.
  Document doc = full_document();
  for (Layer& l : doc.layers) {
    if (std::isnan(l.opacity)) l.opacity = 0.0f;
    if (l.adjustment && l.adjustment->as<Adjustment::ChannelMixerBw>()) {
      l.adjustment->as<Adjustment::ChannelMixerBw>()->g = 0.0f;
    }
  }
  return doc;
}

TEST(DocumentJson, RoundTripBothLayouts) {
  const Document doc = full_document();
  const Document want = full_document_read_back();
  std::string compact;
  // Compact has to come first: its text is kept and then compared with the pretty text once the
  // whitespace is stripped.
  for (const Layout layout : {Layout::Compact, Layout::Pretty}) {
    SCOPED_TRACE(layout == Layout::Pretty ? "pretty" : "compact");
    const std::string text = write_document_json(doc, layout);
    const auto back = read_document_json(text);
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_TRUE(back.value() == want);
    // Writing the result again gives the same text even where NaN was stored, because NaN and the
    // 0 it reads back as are both written as 0.0.
    EXPECT_EQ(write_document_json(back.value(), layout), text);
    if (layout == Layout::Compact) {
      compact = text;
      // The names contain spaces, so this equality also requires the helper to leave whitespace
      // inside strings alone.
      EXPECT_EQ(test::strip_whitespace(text), text);
    } else {
      EXPECT_EQ(test::strip_whitespace(text), compact);
      EXPECT_EQ(text.back(), '}');
    }
  }
}

// Written in pieces, the text is the one written whole, a piece per layer
// at least; a piece that fails ends the writing with its message.
TEST(DocumentJson, WrittenInPiecesTheTextIsTheWholeOne) {
  const Document doc = full_document();
  for (const Layout layout : {Layout::Compact, Layout::Pretty}) {
    SCOPED_TRACE(layout == Layout::Pretty ? "pretty" : "compact");
    std::string joined;
    size_t pieces = 0;
    const Status status = write_document_json(doc, layout, 7, [&](std::string_view piece) {
      joined += piece;
      ++pieces;
      return Status::success();
    });
    ASSERT_TRUE(status);
    EXPECT_EQ(joined, write_document_json(doc, layout, 7));
    // The document has 1 + 24 + 4 = 29 layers, so at least 30 pieces are expected. Handing over
    // the whole text in one call would satisfy the comparison above but fail here.
    EXPECT_GT(pieces, doc.layers.size());
  }
  size_t calls = 0;
  // The sink fails on its first call. A count of 1 shows that writing stops there, although many
  // pieces would follow, and the message comes back unaltered.
  const Status failed = write_document_json(doc, Layout::Compact, 1, [&](std::string_view) {
    ++calls;
    return Status{Error{"disk full"}};
  });
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "disk full");
  EXPECT_EQ(calls, 1u);
}

// Empty and unset fields are written out, as null, [] or "", rather than left out, so the text
// shows the complete set of keys in their order.
TEST(DocumentJson, FirstDocumentCompact) {
  EXPECT_EQ(
      write_document_json(first_document(), Layout::Compact),
      R"({"layers":[{"id":1,"name":"Layer 1","visible":true,"opacity":1.0,"blend":"Normal","clip":false,"group":null,"strokes":[],"texts":[],"images":[],"raster_png":"","raster_origin":[0,0],"adjustment":null,"fill":null,"mask_png":"","mask_origin":[0,0],"styles":[],"locked":false,"lock_position":false,"lock_alpha":false,"color_tag":null}],"active_layer":0,"size":[1280,800],"next_layer_id":2,"next_z":1.0,"format_version":1,"named_selections":[],"guides":[],"frames":[],"active_frame":0})");
}

constexpr const char* kFirstDocumentPretty = R"({
  "layers": [
    {
      "id": 1,
      "name": "Layer 1",
      "visible": true,
      "opacity": 1.0,
      "blend": "Normal",
      "clip": false,
      "group": null,
      "strokes": [],
      "texts": [],
      "images": [],
      "raster_png": "",
      "raster_origin": [
        0,
        0
      ],
      "adjustment": null,
      "fill": null,
      "mask_png": "",
      "mask_origin": [
        0,
        0
      ],
      "styles": [],
      "locked": false,
      "lock_position": false,
      "lock_alpha": false,
      "color_tag": null
    }
  ],
  "active_layer": 0,
  "size": [
    1280,
    800
  ],
  "next_layer_id": 2,
  "next_z": 1.0,
  "format_version": 1,
  "named_selections": [],
  "guides": [],
  "frames": [],
  "active_frame": 0
})";

TEST(DocumentJson, FirstDocumentPretty) {
  EXPECT_EQ(write_document_json(first_document(), Layout::Pretty), kFirstDocumentPretty);
  // A frame's layer stands two levels deeper than the document's.
  Document doc = first_document();
  doc.frames.push_back(AnimationFrame{{Layer("F", 5)}, 80});
  const std::string text = write_document_json(doc, Layout::Pretty);
  // Searches for fragments instead of comparing everything: this one fixes the indentation down to
  // the frame's layer, the next one the closing brackets and the delay after it.
  EXPECT_NE(
      text.find("  \"frames\": [\n    {\n      \"layers\": [\n        {\n          \"id\": 5,"),
      std::string::npos)
      << text;
  EXPECT_NE(text.find("        }\n      ],\n      \"delay_ms\": 80\n    }\n  ],"),
            std::string::npos);
}

TEST(DocumentJson, ReadingIsLenient) {
  const Document want = first_document();
  // Both texts leave out keys such as "styles" and "format_version", which then take the defaults
  // that first_document() has. In the array form trailing elements may be missing: the layer stops
  // after its eighth element, the strokes, and the document after its fifth, next_z.
  const char* texts[] = {
      // Keys in any order, unknown keys at any depth, whitespace around.
      " \n\t{\"next_z\":1,\"extra\":[{\"deep\":[[[]]]}],\"size\":[1280,800],\"next_layer_id\":2,"
      "\"active_layer\":0,\"layers\":[{\"id\":1,\"name\":\"Layer 1\",\"visible\":true,"
      "\"strokes\":[],\"unknown\":{\"x\":null}}]}\r\n ",
      // The array form.
      R"([[[1,"Layer 1",true,1.0,"Normal",false,null,[]]],0,[1280,800],2,1.0])",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    const auto doc = read_document_json(text);
    ASSERT_TRUE(doc.ok()) << doc.error();
    EXPECT_TRUE(doc.value() == want);
  }
}

TEST(DocumentJson, ReadErrors) {
  struct Case {
    std::string text;
    std::string want;
  };
  std::string visible_as_integer = kFirstDocumentPretty;
  visible_as_integer.replace(visible_as_integer.find("true"), 4, "1");
  // An array of three elements is too short, and the message names the full length of 10 even
  // though five are enough to read. In the row with layer "A" the layer's missing strokes are
  // reported at its own closing brace, column 38, before the document's missing fields come up.
  // Empty text gives column 0.
  const Case cases[] = {
      {R"({"layers":[],"active_layer":0,"size":[800,600],"next_layer_id":1})",
       "missing field `next_z` at line 1 column 65"},
      {"[[],0,[800,600]]",
       "invalid length 3, expected struct Document with 10 elements at line 1 column 16"},
      {R"({"layers":[],"active_layer":0,"size":[800,600],"next_layer_id":2,"next_z":1.0} x)",
       "trailing characters at line 1 column 80"},
      {R"({"layers":[{"name":"A","visible":true}],"active_layer":0})",
       "missing field `strokes` at line 1 column 38"},
      {visible_as_integer, "invalid type: integer `1`, expected a boolean at line 6 column 18"},
      {R"({"layers":{}})", "invalid type: map, expected a sequence at line 1 column 11"},
      {R"({"layers":[],"active_layer":-1})",
       "invalid value: integer `-1`, expected usize at line 1 column 30"},
      {R"({"layers":[],"size":[800]})",
       "invalid length 1, expected a tuple of size 2 at line 1 column 25"},
      {"", "EOF while parsing a value at line 1 column 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The same failure is delivered twice, as the result's message and through this optional out
    // parameter, and the two have to agree.
    ReadError error;
    const auto doc = read_document_json(c.text, &error);
    ASSERT_FALSE(doc.ok());
    EXPECT_EQ(doc.error(), c.want);
    EXPECT_EQ(error.to_string(), c.want);
  }
}

// This adapter and the two after it drop the parsed list, so that readers with different output
// types fit into one check_reads table.
bool any_guides(JsonReader& r) {
  std::vector<ManualGuide> g;
  return read_guides(r, g);
}
bool any_frames(JsonReader& r) {
  std::vector<AnimationFrame> f;
  return read_frames(r, f);
}
bool any_selections(JsonReader& r) {
  std::vector<NamedSelection> s;
  return read_named_selections(r, s);
}

TEST(DocumentJson, GuidesFramesAndSelections) {
  // The first two frames give no delay and get 100, while the explicit 0 in the last one is kept
  // and not taken for a missing value. In the second frame the outer brackets are the frame in
  // array form and the inner ones its empty layer list.
  const auto frames = read_ok<std::vector<AnimationFrame>>(
      R"([{"layers": []}, [[]], {"layers": [], "delay_ms": 4294967295}, {"delay_ms": 0, "layers": []}])",
      read_frames);
  ASSERT_EQ(frames.size(), 4u);
  EXPECT_EQ(frames[0].delay_ms, 100u);
  EXPECT_EQ(frames[1].delay_ms, 100u);
  EXPECT_EQ(frames[2].delay_ms, 4294967295u);
  EXPECT_EQ(frames[3].delay_ms, 0u);
  EXPECT_EQ(read_ok<std::vector<NamedSelection>>(R"([{"name":"s","layer":2,"ids":[]}])",
                                                 read_named_selections),
            (std::vector<NamedSelection>{{"s", 2, {}}}));
  // Here [[]] is a list with one frame of no elements at all, hence length 0. The delay 4294967296
  // is one past the 32-bit limit and is refused rather than wrapped to 0, and a null delay is an
  // error although an absent one gets the default.
  check_reads({
      {"[[]]", any_frames,
       "invalid length 0, expected struct AnimationFrame with 2 elements at line 1 column 3"},
      {R"([{"layers":[],"delay_ms":4294967296}])", any_frames,
       "invalid value: integer `4294967296`, expected u32 at line 1 column 35"},
      {R"([{"layers":[],"delay_ms":null}])", any_frames,
       "invalid type: null, expected u32 at line 1 column 29"},
      {R"([{"layers":[{"name":"A"}]}])", any_frames, "missing field `visible` at line 1 column 24"},
      {R"([{"pos": 3}])", any_guides, "missing field `vertical` at line 1 column 11"},
      {R"([{"vertical": true}])", any_guides, "missing field `pos` at line 1 column 19"},
      {"[[true]]", any_guides,
       "invalid length 1, expected struct ManualGuide with 2 elements at line 1 column 7"},
      {"[1]", any_guides,
       "invalid type: integer `1`, expected struct ManualGuide at line 1 column 2"},
      {R"([{"name":"s","layer":2}])", any_selections, "missing field `ids` at line 1 column 23"},
      {R"([["s",2]])", any_selections,
       "invalid length 2, expected struct NamedSelection with 3 elements at line 1 column 8"},
      {R"([{"name":"s","layer":2,"ids":[1.5]}])", any_selections,
       "invalid type: floating point `1.5`, expected u64 at line 1 column 33"},
      {"{}", any_selections, "invalid type: map, expected a sequence at line 1 column 1"},
  });
}

}  // namespace
}  // namespace morv
