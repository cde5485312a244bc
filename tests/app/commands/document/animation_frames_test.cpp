// The frame operations on plain documents, their App commands (undo, the
// selection and the view), delays, and the frames the exports take.
#include "app/commands/document/animation_frames.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "app/app.hpp"
#include "app/files/autosave.hpp"
#include "format/document_json.hpp"
#include "io/project_file.hpp"
#include "support/project_home.hpp"

namespace morv {
namespace {

Layer named(const std::string& name, uint64_t id) { return Layer(name, id); }

// Frames "f0" … "f<n-1>" (one layer each, delays 100, 200, …), the document's
// working layer "w" standing for the current frame's edited content.
Document animated(size_t count, uint64_t active) {
  Document doc;
  doc.size = {4, 3};
  for (size_t i = 0; i < count; ++i) {
    // The layers here share id 1, so the tests tell frames apart by name alone. The cast is needed
    // because a size_t may not narrow to uint32_t inside braces.
    doc.frames.push_back(
        {{named("f" + std::to_string(i), 1)}, static_cast<uint32_t>(100 * (i + 1))});
  }
  // With a count of 0 this layer is all the content there is, which makes the document a static
  // one with no frame list.
  doc.layers = {named("w", 1)};
  doc.next_layer_id = 2;
  doc.active_frame = active;
  return doc;
}

// Reads the stored frames, not the working layers, so a "w" in the result shows that the edited
// content was written back to its frame. A frame without layers makes at(0) throw.
std::vector<std::string> frame_names(const Document& doc) {
  std::vector<std::string> out;
  for (const AnimationFrame& f : doc.frames) out.push_back(f.layers.at(0).name);
  return out;
}

TEST(FrameOperations, TableOfRequests) {
  using Op = std::function<std::optional<Document>(const Document&)>;
  // One request and its outcome. When applies is false the operation must return nothing, and the
  // last three fields are placeholders that the loop doesn't read.
  struct Case {
    const char* name;
    size_t count;
    uint64_t active;
    Op op;
    bool applies;
    std::vector<std::string> frames;
    uint64_t new_active;
    const char* working;
  };
  // The inner lambdas capture their arguments by value because they run from the table, after the
  // outer call has returned.
  auto add = [](const Document& d) { return with_frame_added(d); };
  auto to = [](size_t i) { return [i](const Document& d) { return with_frame_switched(d, i); }; };
  auto del = [](size_t i) { return [i](const Document& d) { return with_frame_deleted(d, i); }; };
  auto move = [](size_t i, int by) {
    return [i, by](const Document& d) { return with_frame_moved(d, i, by); };
  };
  // Two effects combine in these rows: the working layers go back to the current frame's slot, and
  // active_frame follows that frame when its index shifts. Deleting f0 with index 2 current leaves
  // f1 and w, so the index drops to 1. Deleting the current frame discards w instead, and the
  // frame sliding into its place, or the new last one, becomes the working content.
  const Case cases[] = {
      {"add on a static document", 0, 0, add, true, {"w", "w"}, 1, "w"},
      {"add with the second of three current", 3, 1, add, true, {"f0", "w", "f2", "w"}, 3, "w"},
      {"switch to the current frame", 3, 1, to(1), false, {}, 0, ""},
      {"switch to a later frame", 3, 1, to(2), true, {"f0", "w", "f2"}, 2, "f2"},
      {"switch past the end", 3, 1, to(3), false, {}, 0, ""},
      {"delete the current middle frame", 3, 1, del(1), true, {"f0", "f2"}, 1, "f2"},
      {"delete the current last frame", 3, 2, del(2), true, {"f0", "f1"}, 1, "f1"},
      {"delete a frame before the current", 3, 2, del(0), true, {"f1", "w"}, 1, "w"},
      {"delete a frame after the current", 3, 0, del(2), true, {"w", "f1"}, 0, "w"},
      {"delete the only frame", 1, 0, del(0), false, {}, 0, ""},
      {"delete past the end", 3, 0, del(3), false, {}, 0, ""},
      {"move the current frame up", 3, 1, move(1, -1), true, {"w", "f0", "f2"}, 0, "w"},
      {"move the frame before the current down", 3, 1, move(0, 1), true, {"w", "f0", "f2"}, 0, "w"},
      {"move the frame after the current up", 3, 1, move(2, -1), true, {"f0", "f2", "w"}, 2, "w"},
      {"move the first frame up", 3, 1, move(0, -1), false, {}, 0, ""},
      {"move the last frame down", 3, 1, move(2, 1), false, {}, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Document before = c.count ? animated(c.count, c.active) : animated(0, 0);
    const std::optional<Document> after = c.op(before);
    ASSERT_EQ(after.has_value(), c.applies);
    if (!after) continue;
    EXPECT_EQ(frame_names(*after), c.frames);
    EXPECT_EQ(after->active_frame, c.new_active);
    EXPECT_EQ(after->layers.at(0).name, c.working);
  }
}

TEST(FrameOperations, NewFramesTakeHundredMillisecondsAndKeepOtherDelays) {
  const Document added = *with_frame_added(animated(0, 0));
  EXPECT_EQ(added.frames[0].delay_ms, 100u);
  EXPECT_EQ(added.frames[1].delay_ms, 100u);
  // The delays start as 100, 200 and 300, and moving the first frame down swaps the first two, so
  // a delay travels with its frame.
  const Document moved = *with_frame_moved(animated(3, 0), 0, 1);
  EXPECT_EQ(moved.frames[0].delay_ms, 200u);
  EXPECT_EQ(moved.frames[1].delay_ms, 100u);
}

// A frame from a file may hold no layer, fewer layers than the active index,
// or layer ids that installation has since given to other layers.
TEST(FrameOperations, TheNewWorkingLayersAlwaysHaveAnActiveLayerAndFreshIds) {
  // Restores French when the test ends, even if a failed ASSERT returns early, so the language
  // can't leak into other tests. The default layer name checked below depends on it.
  struct Guard {
    ~Guard() { set_current_language(Language::Fr); }
  } guard;
  set_current_language(Language::En);
  Document doc = animated(3, 0);
  doc.layers = {named("a", 1), named("b", 2), named("c", 3)};
  doc.active_layer = 2;
  doc.next_layer_id = 4;
  doc.frames[1].layers.clear();
  doc.frames[2].layers = {named("x", 9), named("y", 12), named("z", 2)};

  // A frame with no layer gets a new one, which takes id 4 from next_layer_id and moves the
  // counter to 5.
  const Document empty = *with_frame_switched(doc, 1);
  ASSERT_EQ(empty.layers.size(), 1u);
  EXPECT_EQ(empty.layers[0].name, "Layer 1");
  EXPECT_EQ(empty.layers[0].id, 4u);
  EXPECT_EQ(empty.next_layer_id, 5u);
  EXPECT_EQ(empty.active_layer, 0u);

  const Document three = *with_frame_switched(doc, 2);
  EXPECT_EQ(three.active_layer, 2u) << "still valid: kept";
  // The highest id in the frame is 12, above the counter's 4, so the next id must be 13.
  EXPECT_EQ(three.next_layer_id, 13u);

  // The operations return new documents and leave doc as it was, so it can be altered and used
  // again. With two layers, active index 2 is out of range and drops to 1.
  doc.frames[2].layers.resize(2);
  const Document two = *with_frame_switched(doc, 2);
  EXPECT_EQ(two.active_layer, 1u) << "the top layer";
  const Document deleted = *with_frame_deleted(doc, 0);  // frame 1 (empty) becomes current
  EXPECT_EQ(deleted.layers.size(), 1u);
  EXPECT_EQ(deleted.active_layer, 0u);
}

TEST(FrameCommands, OneUndoStepEachClearingTheSelectionAndFittingTheView) {
  App app;
  app.document.size = {40, 30};
  // The view can only be fitted against a known canvas area. The zoom of 0.5 set below is a marker
  // that shows whether fitting took place.
  app.canvas_rect = {{0, 0}, {800, 600}};
  app.selection.insert(7);
  app.view.zoom = 0.5f;
  add_animation_frame(app);
  ASSERT_EQ(app.document.frames.size(), 2u);
  EXPECT_EQ(app.document.active_frame, 1u);
  EXPECT_EQ(app.history.undo_list.size(), 1u);
  EXPECT_TRUE(app.selection.empty());
  EXPECT_NE(app.view.zoom, 0.5f) << "fitted";
  app.undo();
  EXPECT_TRUE(app.document.frames.empty()) << "static again";
  app.redo();

  // The next three requests change nothing: frame 1 is already current, frame 5 doesn't exist and
  // the last frame can't move down. None may leave an undo step.
  const size_t steps = app.history.undo_list.size();
  switch_animation_frame(app, 1);  // already current
  EXPECT_EQ(app.history.undo_list.size(), steps);
  delete_animation_frame(app, 5);
  move_animation_frame(app, 1, 1);
  EXPECT_EQ(app.history.undo_list.size(), steps);

  // A delay change and the onion toggle keep the selection and the view.
  app.selection.insert(7);
  app.view.zoom = 0.5f;
  const uint64_t revision = app.history.revision;
  // Delays are clamped: 10 is stored as 20, and further down 70000 as 5000. Without a widget id
  // the change is recorded at once.
  set_frame_delay(app, 0, 10);
  app.onion_skin = true;
  EXPECT_EQ(app.document.frames[0].delay_ms, 20u);
  EXPECT_EQ(app.history.revision, revision + 1);
  ASSERT_EQ(app.history.undo_list.size(), steps + 1) << "one step";
  EXPECT_EQ(edit_label(app.history.undo_list.back()), "Délai de la frame");
  EXPECT_FALSE(app.selection.empty());
  EXPECT_EQ(app.view.zoom, 0.5f);
  // The stored delay is already 20 after clamping, so this records nothing.
  set_frame_delay(app, 0, 20);
  EXPECT_EQ(app.history.revision, revision + 1) << "no change, no revision";
  set_frame_delay(app, 1, 70000);
  EXPECT_EQ(app.document.frames[1].delay_ms, 5000u);

  switch_animation_frame(app, 0);
  // The three steps are the two delay changes that took effect and this switch.
  EXPECT_EQ(app.history.undo_list.size(), steps + 3);
  EXPECT_TRUE(app.selection.empty());
}

// The rows of one frame asked for all three: switch, then move, then delete.
TEST(FrameCommands, RequestsOfOneFrameRunInTheirOrder) {
  App app;
  app.document = animated(3, 0);
  FrameRequests requests;
  requests.switch_to = 2;
  requests.move = {0, 1};
  requests.remove = 2;
  // The switch stores w in frame 0 and makes f2 current. The move gives f1, w, f2, and the delete
  // removes f2, so w becomes current at index 1. Another order would make the same indices point
  // at other frames.
  carry_out_frame_requests(app, requests);
  EXPECT_EQ(frame_names(app.document), (std::vector<std::string>{"f1", "w"}));
  EXPECT_EQ(app.document.active_frame, 1u);
  EXPECT_EQ(app.document.layers[0].name, "w");
  EXPECT_EQ(app.history.undo_list.size(), 3u);
}

TEST(FrameCommands, ElementIdsOfAFrameFromAFileAreNotGivenAgain) {
  App app;
  Document doc = animated(2, 0);
  Stroke stroke;
  stroke.id = 50;
  doc.frames[1].layers[0].strokes.push_back(stroke);
  app.document = doc;
  app.next_element_id = 3;
  switch_animation_frame(app, 1);
  // The counter must pass the highest element id in the loaded frame, 50, or a new element could
  // share an id with an existing one.
  EXPECT_EQ(app.next_element_id, 51u);
}

TEST(FrameCommands, TheAutosaveWritesAChangedDelay) {
  testing::ProjectHome h;
  add_animation_frame(h.app);
  h.autosave_after(30);
  // The first autosave has caught up with the history, so the second has only the delay change to
  // write.
  ASSERT_EQ(h.app.last_autosaved_revision, h.app.history.revision);
  set_frame_delay(h.app, 0, 750);
  h.autosave_after(30);
  auto read = open_project(h.recovery());
  ASSERT_TRUE(read) << read.error();
  ASSERT_EQ(read->frames.size(), 2u);
  EXPECT_EQ(read->frames[0].delay_ms, 750u);
}

TEST(ExportFrames, TheCurrentFrameComesFromTheWorkingLayers) {
  App app;
  app.document = animated(2, 1);
  app.document.layers[0].raster.set_pixel(0, 0, pack_rgba(200, 10, 20, 255));
  app.document_background = {30, 60, 90, 255};
  const std::vector<AnimationFrame> frames = collect_export_frames(app);
  EXPECT_EQ(frames[1].layers[0].name, "w");
  EXPECT_EQ(frames[1].delay_ms, 200u);
  EXPECT_EQ(app.document.frames[1].layers[0].name, "f1") << "the stored copy is left";

  const auto pictures = render_export_frames(app);
  ASSERT_TRUE(pictures);
  ASSERT_EQ(pictures->size(), 2u);
  for (const ExportPicture& p : *pictures) {
    EXPECT_EQ(p.picture.width, 4u);
    EXPECT_EQ(p.picture.height, 3u);
    // Pixels are four bytes with alpha last, so this checks that the background leaves no pixel
    // transparent.
    for (size_t i = 3; i < p.picture.bytes.size(); i += 4) ASSERT_EQ(p.picture.bytes[i], 255);
  }
  // Frame 0 has no pixels of its own and shows the background. Frame 1 shows the opaque pixel
  // painted on the working layer, not the empty stored f1.
  EXPECT_EQ(std::vector<int>((*pictures)[0].picture.bytes.begin(),
                             (*pictures)[0].picture.bytes.begin() + 4),
            (std::vector<int>{30, 60, 90, 255}));
  EXPECT_EQ(std::vector<int>((*pictures)[1].picture.bytes.begin(),
                             (*pictures)[1].picture.bytes.begin() + 4),
            (std::vector<int>{200, 10, 20, 255}));
  EXPECT_EQ((*pictures)[1].delay_ms, 200u);

  // With an index no frame has, every frame is taken as stored.
  app.document.active_frame = 2;
  EXPECT_EQ(collect_export_frames(app), app.document.frames);

  // A document with zero width can't be rendered, so the export returns no pictures.
  app.document.size = {0, 3};
  EXPECT_FALSE(render_export_frames(app));
}

}  // namespace
}  // namespace morv
