// Perspective, LUT and histogram commands on a bare App, and the Before
// (hold) preview driven through the whole per-frame step.
#include "app/jobs/long_job.hpp"
#include "app/commands/pixels/image_look_commands.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>

#include "app/app.hpp"
#include "app/app_new.hpp"
#include "history/element_edits.hpp"
#include "base/i18n.hpp"
#include "io/recovery.hpp"
#include "platform/os/file_dialogs.hpp"
#include "platform/os/file_io.hpp"
#include "prefs/settings_store.hpp"
#include "support/headless_imgui.hpp"
#include "support/temp_folder.hpp"
#include "editing/cube_lut.hpp"
#include "ui/fonts.hpp"

namespace morv {
namespace {

// Each pixel's colour names its column and row.
SharedPixels labelled(uint32_t w, uint32_t h) {
  // Four bytes per pixel, row after row, so pixel (x, y) starts at (y * w + x) * 4. The casts keep
  // 8 bits: coordinates repeat from 256 on, which the 200x100 pictures stay below.
  std::vector<uint8_t> px;
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) px.insert(px.end(), {uint8_t(x), uint8_t(y), uint8_t(x ^ y), 255});
  return make_pixels(w, h, std::move(px));
}

// The box is twice as wide and half as high as the picture: 200x100 pixels become 400x50 on the
// page. Unequal scales make a mix-up of pixel and page units, or of the two axes, change the
// result.
ImageItem image(uint64_t id, uint32_t w, uint32_t h) {
  return ImageItem{.id = id, .pos = {100, 50}, .size = {w * 2.0f, h * 0.5f}, .z = 3.0, .pixels = labelled(w, h)};
}

// The document point of a picture pixel's centre, as the canvas places it.
Vec2 page_point(const ImageItem& item, float px, float py) {
  // Page units per pixel, 2 across and 0.5 down for the items made above.
  const double sx = double(item.size.x) / item.pixel_width(), sy = double(item.size.y) / item.pixel_height();
  const double cx = item.pos.x + item.size.x * 0.5, cy = item.pos.y + item.size.y * 0.5;
  // Offset of the pixel's centre from the centre of the box, which is the pivot of the rotation.
  // For pixel (199, 99) of a 200x100 picture that is 199.5 * 2 - 200 = 199 across and 99.5 * 0.5 -
  // 25 = 24.75 down.
  const double lx = item.pos.x + (px + 0.5) * sx - cx, ly = item.pos.y + (py + 0.5) * sy - cy;
  const double c = std::cos(double(item.rot)), s = std::sin(double(item.rot));
  return {float(cx + c * lx - s * ly), float(cy + s * lx + c * ly)};
}

// Uses a default App with no window or frame loop, so the commands are called directly and
// finish_long_job brings their background work to its end. Messages are compared in English; the
// destructor puts French back because the language is not part of the App.
class ImageLookTest : public ::testing::Test {
 protected:
  ImageLookTest() { set_current_language(Language::En); }
  ~ImageLookTest() override { set_current_language(Language::Fr); }
  Layer& layer() { return app.document.layers[0]; }
  App app;
};

TEST_F(ImageLookTest, PerspectiveReplacesTheImageAsOneUndoableEdit) {
  layer().images.push_back(image(4, 200, 100));
  const ImageItem old = layer().images[0];
  app.selection.insert(4);
  app.perspective_open = true;
  // Offsets are fractions of the image's sides, counted from each corner's own place, in the order
  // top-left, top-right, bottom-right, bottom-left. Moving the top-right by 0.25 widens the
  // picture by 200 * 0.25 = 50 pixels and the box by 400 * 0.25 = 100 units; pos stays, as nothing
  // moved left or up.
  app.perspective_corners[1] = {0.25f, 0.0f};
  apply_perspective(app);
  finish_long_job(app);
  EXPECT_EQ(app.status.message, "Perspective applied.");
  EXPECT_FALSE(app.status.error);
  ASSERT_EQ(app.history.undo_list.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<ReplaceImage>(app.history.undo_list[0]));
  const ImageItem& now = layer().images[0];
  EXPECT_EQ(now.pixel_width(), 250u);
  EXPECT_EQ(now.pos, old.pos);
  EXPECT_EQ(now.size, (Vec2{500.0f, 50.0f}));
  EXPECT_EQ(now.z, 3.0);
  EXPECT_TRUE(now.png.empty());
  // A success clears the offsets and closes the tool. Left in place, they would warp the next
  // image as well.
  EXPECT_EQ(app.perspective_corners, (std::array<Vec2, 4>{}));
  EXPECT_FALSE(app.perspective_open);
  app.undo();
  EXPECT_EQ(app.document.layers[0].images[0], old);

  // Offsets 0: same pixels, same box; the top-left pulled out moves pos.
  app.selection.insert(4);
  // The offsets are zero here because the first, successful run reset them; the undo does not
  // bring them back.
  apply_perspective(app);
  finish_long_job(app);
  EXPECT_TRUE(layer().images[0].pixels->content_equals(*old.pixels));
  EXPECT_EQ(layer().images[0].pos, old.pos);
  EXPECT_EQ(layer().images[0].size, old.size);
  app.undo();
  app.selection.insert(4);
  app.perspective_corners[0] = {-0.1f, -0.1f};
  apply_perspective(app);
  finish_long_job(app);
  // A top-left pulled out by a tenth adds 20 columns and 10 rows. In page units that is 400 * 0.1
  // = 40 and 50 * 0.1 = 5, the amounts by which pos moves.
  EXPECT_EQ(layer().images[0].pixel_width(), 220u);
  EXPECT_EQ(layer().images[0].pixel_height(), 110u);
  EXPECT_FLOAT_EQ(layer().images[0].pos.x, old.pos.x - 40.0f);
  EXPECT_FLOAT_EQ(layer().images[0].pos.y, old.pos.y - 5.0f);
}

TEST_F(ImageLookTest, PerspectiveOfARotatedImageKeepsUnmovedPixelsInPlace) {
  ImageItem rotated = image(4, 200, 100);
  rotated.rot = 30.0f * 3.14159265f / 180.0f;
  rotated.z = 7.0;
  layer().images.push_back(rotated);
  app.selection.insert(4);
  // The box grows, so its centre moves, and with it the pivot of the rotation. Shifting pos by
  // (-40, -5) as for an upright image would make the whole picture slide on the page; pos has to
  // make up for the new pivot.
  app.perspective_corners[0] = {-0.1f, -0.1f};
  apply_perspective(app);
  finish_long_job(app);
  const ImageItem& now = layer().images[0];
  EXPECT_EQ(now.z, 7.0);
  EXPECT_EQ(now.rot, rotated.rot);
  // The bottom-right pixel did not move: in the warped picture it sits at
  // (199 + 20, 99 + 10), and on the page exactly where it was.
  const Vec2 before = page_point(rotated, 199, 99), after = page_point(now, 219, 109);
  // Positions are stored as floats, so the two ways of reaching the same point may differ by a
  // rounding error.
  EXPECT_NEAR(after.x, before.x, 1e-3);
  EXPECT_NEAR(after.y, before.y, 1e-3);
  // Rows are now 220 pixels wide, so the index uses the new width. Pixel (219, 109) is the last of
  // the 220x110 picture.
  const uint8_t* px = now.pixels->bytes.data() + (109 * 220 + 219) * 4;
  // The label still reads column 199, row 99, which proves that this is the old bottom-right pixel
  // and not merely a pixel at the same place.
  EXPECT_EQ(px[0], 199);
  EXPECT_EQ(px[1], 99);
}

TEST_F(ImageLookTest, PerspectiveRefusals) {
  layer().images.push_back(image(4, 100, 100));
  // Has neither pixels nor stored text, so there is nothing to warp or decode. The table below
  // expects this case to end without a message.
  layer().images.push_back(ImageItem{.id = 5, .size = {10, 10}});
  Stroke stroke;
  stroke.id = 6;
  layer().strokes.push_back(stroke);
  // An empty status means the command must leave no message at all, as opposed to refusing with
  // one. In the "corners coincide" row the top-left moves right by half the width and the
  // top-right left by half, so both land on the middle of the top edge.
  struct Case {
    const char* name;
    std::vector<uint64_t> selected;
    std::array<Vec2, 4> offsets;
    std::optional<std::string> status;
    bool error;
  } cases[] = {
      {"nothing selected", {}, {}, "Select an image (Select tool).", false},
      {"two elements", {4, 6}, {}, "Select an image (Select tool).", false},
      {"a stroke", {6}, {}, "Select an image (Select tool).", false},
      {"no pixels", {5}, {}, std::nullopt, false},
      {"corners coincide", {4}, {Vec2{0.5f, 0}, Vec2{-0.5f, 0}, Vec2{}, Vec2{}},
       "Perspective impossible: corners coincide or are aligned.", true},
      {"all on the centre", {4}, {Vec2{0.5f, 0.5f}, Vec2{-0.5f, 0.5f}, Vec2{-0.5f, -0.5f}, Vec2{0.5f, -0.5f}},
       "Perspective impossible: corners coincide or are aligned.", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case, so that a message left by the previous row cannot pass for this
    // one's.
    app.status = {};
    app.selection.clear();
    for (uint64_t id : c.selected) app.selection.insert(id);
    app.perspective_corners = c.offsets;
    app.perspective_open = true;
    apply_perspective(app);
    finish_long_job(app);
    EXPECT_EQ(app.status.message, c.status);
    EXPECT_EQ(app.status.error, c.error);
    EXPECT_TRUE(app.history.undo_list.empty());
    // After a refusal the offsets and the open tool stay as they were, unlike after a success, so
    // the user can adjust the corners and try again.
    EXPECT_EQ(app.perspective_corners, c.offsets);
    EXPECT_TRUE(app.perspective_open);
  }
  // Offsets of ±0.5 double both sides past the picture guard.
  layer().images.push_back(image(7, 10000, 1));
  app.selection.clear();
  app.selection.insert(7);
  // The left corners go out by half the width and the right ones too, so the picture would grow
  // from 10000 to 20000 pixels across.
  app.perspective_corners = {Vec2{-0.5f, 0}, Vec2{0.5f, 0}, Vec2{0.5f, 0}, Vec2{-0.5f, 0}};
  apply_perspective(app);
  finish_long_job(app);
  EXPECT_TRUE(app.status.error);
  EXPECT_TRUE(app.status.message->starts_with("Perspective impossible: ")) << *app.status.message;
  EXPECT_TRUE(app.history.undo_list.empty());
  // The refusal kept the offsets, so the zeros checked next can come from this call alone.
  reset_perspective(app);
  EXPECT_EQ(app.perspective_corners, (std::array<Vec2, 4>{}));
}

// A table of side 2 has 2 * 2 * 2 = 8 entries, here all zero, so at full intensity any colour
// comes out black.
std::shared_ptr<const Lut3d> black_table() {
  return std::make_shared<const Lut3d>(Lut3d{2, std::vector<LutColor>(8)});
}

TEST_F(ImageLookTest, LutAppliesToTheSelectedImagesOfTheActiveLayerOnly) {
  app.lut_intensity = 1.0f;
  // Neither a table nor a selection exists yet, and the message is about the table: that check
  // comes first.
  apply_loaded_lut(app);
  finish_long_job(app);
  EXPECT_EQ(app.status.message, "Import a LUT (.cube) first.");
  app.loaded_lut = LoadedLut{"noir", black_table()};
  apply_loaded_lut(app);
  finish_long_job(app);
  EXPECT_EQ(app.status.message, "Select an image (Select tool).");
  EXPECT_FALSE(app.status.error);

  layer().images.push_back(image(4, 4, 4));
  layer().images.push_back(image(5, 4, 4));
  // Added to the document but not made active, so its image 8 is selected and still has to be left
  // alone.
  Layer other("Other", 9);
  other.images.push_back(image(8, 4, 4));
  app.document.layers.push_back(other);
  for (uint64_t id : {4, 5, 8}) app.selection.insert(id);
  const ImageItem first = layer().images[0], second = layer().images[1];
  apply_loaded_lut(app);
  finish_long_job(app);
  EXPECT_EQ(app.status.message, "LUT applied « noir ».");
  ASSERT_EQ(app.history.undo_list.size(), 2u);
  // Byte 4 is the red of the second pixel, whose label is its column, 1. It turns 0 once the table
  // is applied and stays 1 in the other layer; byte 0 would be 0 in both and prove nothing.
  EXPECT_EQ(layer().images[0].pixels->bytes[4], 0);
  EXPECT_EQ(layer().images[0].z, 3.0);
  EXPECT_EQ(app.document.layers[1].images[0].pixels->bytes[4], 1);
  // Takes back the last edit, that of image 5, while image 4 keeps its new look: the two images
  // are separate undo steps.
  app.undo();
  EXPECT_EQ(layer().images[1], second);
  EXPECT_NE(layer().images[0], first);
}

TEST_F(ImageLookTest, LutSkipsImagesThatCannotBeDecoded) {
  app.loaded_lut = LoadedLut{"noir", black_table()};
  // Has stored text but no pixels, so the command has to decode it first. That fails, and as no
  // other image is selected the outcome is an error with no edit.
  layer().images.push_back(ImageItem{.id = 4, .size = {4, 4}, .png = "bm90IGEgcG5n"});
  app.selection.insert(4);
  apply_loaded_lut(app);
  finish_long_job(app);
  EXPECT_EQ(app.status.message, "Unreadable image: LUT not applied.");
  EXPECT_TRUE(app.status.error);
  EXPECT_TRUE(app.history.undo_list.empty());
}

TEST_F(ImageLookTest, ImportReportsEachOutcome) {
  testing::TempFolder dir;
  // The stream is a temporary, closed at the end of its statement, so the file is complete before
  // its path is returned. Binary mode writes the bytes unchanged, which the file with bytes
  // outside ASCII relies on.
  auto write = [&](const std::string& name, const std::string& text) {
    std::ofstream(dir / name, std::ios::binary) << text;
    return dir / name;
  };
  std::string table = "LUT_3D_SIZE 2\n";
  for (int i = 0; i < 8; ++i) table += "0 0 0\n";
  // Shared with the app, so the test can script the answers and afterwards read which calls were
  // made.
  auto dialogs = std::make_shared<FakeFileDialogs>();
  app.file_dialogs = dialogs;
  // No path stands for a dialog the user cancelled: it is shown once, with the .cube filter, and
  // leaves no message.
  dialogs->script(std::nullopt);
  import_lut_from_dialog(app);
  EXPECT_FALSE(app.status.message);
  ASSERT_EQ(dialogs->calls.size(), 1u);
  EXPECT_EQ(dialogs->calls[0].filters, (std::vector<FileFilter>{{"LUT (.cube)", {"cube"}}}));

  // Two dots in the name: just the last extension is cut off, giving "teal.v2".
  dialogs->script(write("teal.v2.cube", table));
  import_lut_from_dialog(app);
  EXPECT_TRUE(long_job_running(app)) << "read and parsed off the interface thread";
  finish_long_job(app);
  EXPECT_EQ(app.status.message, "LUT loaded « teal.v2 ».");
  ASSERT_TRUE(app.loaded_lut);
  // Holds on to the table itself, so that comparing against it later shows whether a failed or
  // cancelled import replaced it.
  const auto kept = app.loaded_lut->lut;
  struct Case {
    std::string path, message;
  } failures[] = {
      {dir / "missing.cube", "Unreadable file."},
      {write("latin1.cube", "TITLE \"\xe9t\xe9\"\n" + table), "Unreadable file."},
      {write("short.cube", "LUT_3D_SIZE 2\n0 0 0\n"), "Invalid LUT : wrong number of triplets : expected 8, found 1"},
  };
  // The bytes \xe9 in the second file are not valid UTF-8, so it counts as unreadable although its
  // table is complete. The third announces side 2, hence 8 triplets, and has 1.
  for (const Case& c : failures) {
    SCOPED_TRACE(c.path);
    import_lut(app, c.path);
    finish_long_job(app);
    EXPECT_EQ(app.status.message, c.message);
    EXPECT_TRUE(app.status.error);
    EXPECT_EQ(app.loaded_lut->lut, kept);
  }
  // A cancel keeps the table loaded before and says nothing of the new one.
  import_lut(app, write("other.cube", table));
  // Returns true because the import is still pending. finish_long_job then settles the cancelled
  // job, so a table arriving late would show up in the checks.
  EXPECT_TRUE(cancel_long_job(app));
  finish_long_job(app);
  EXPECT_EQ(app.loaded_lut->lut, kept);
  EXPECT_EQ(app.loaded_lut->name, "teal.v2");
  // A leading dot does not start an extension, so the name stays whole; a path ending in a slash
  // has no file name and gives an empty one.
  EXPECT_EQ(lut_name_from_path(write(".cube", table)), ".cube");
  EXPECT_EQ(lut_name_from_path("/some/folder/"), "");
  // An invalid byte becomes U+FFFD, written here as its three UTF-8 bytes. The literals are split
  // because a hex escape takes in every hex digit that follows, and "ade" is made of them.
  EXPECT_EQ(lut_name_from_path("/x/gr\xff" "ade.cube"), "gr\xef\xbf\xbd" "ade");
}

TEST_F(ImageLookTest, HistogramSourceAndItsCache) {
  app.document.size = {3, 2};
  app.document_background = {255, 255, 255, 255};
  HistogramView view = current_histogram(app);
  ASSERT_TRUE(view.counts);
  EXPECT_TRUE(view.whole_canvas);
  // The canvas has 3 * 2 = 6 white pixels, so the top bin of each colour channel holds 6.
  for (int c = 0; c < 3; ++c) EXPECT_EQ(view.counts->counts[c][255], 6u);
  // Nothing changed: the counts are not made again.
  app.image_look.histogram->counts->counts[0][0] = 99;
  // The 99 written into the cached counts comes back, so they were reused. Changing the background
  // then forces a fresh count, with 6 black pixels in bin 0.
  EXPECT_EQ(current_histogram(app).counts->counts[0][0], 99u);
  app.document_background = {0, 0, 0, 255};
  EXPECT_EQ(current_histogram(app).counts->counts[0][0], 6u);

  layer().images.push_back(image(4, 2, 2));
  app.selection.insert(4);
  view = current_histogram(app);
  EXPECT_FALSE(view.whole_canvas);
  // The 2x2 image has red 0, 1 in both rows, so bin 0 holds 2. Its blue is x ^ y, that is 0, 1
  // then 1, 0, so bin 1 holds 2 as well.
  EXPECT_EQ(view.counts->counts[0][0], 2u);
  EXPECT_EQ(view.counts->counts[2][1], 2u);
  // With two ids selected there is no single image to count, so the source goes back to the whole
  // canvas.
  app.selection.insert(3);
  EXPECT_TRUE(current_histogram(app).whole_canvas);

  app.selection.clear();
  // A canvas without pixels gives a null pointer instead of a set of zero counts, so callers have
  // to test it.
  app.document.size = {0, 0};
  EXPECT_EQ(current_histogram(app).counts, nullptr);
}

// The Before (hold) button through whole frames, with the pointer held on it.
class BeforePreviewTest : public ::testing::Test {
 protected:
  // Sets up an app whose histogram window is open and whose history holds one stroke, then runs
  // frames until the button can be located. Checks in here are EXPECT, since gtest's ASSERT macros
  // return from the function and cannot be used in a constructor.
  BeforePreviewTest() : env_(home_.home_env()) {
    EXPECT_TRUE(create_folders(*env_.user_folder(Env::Folder::Config)));
    app_ = app_new(env_, install_interface_fonts);
    app_->clock = &clock_;
    app_->histogram_open = true;
    layer_id_ = app_->document.layers[0].id;
    push_stroke();
    // Runs a few frames with the pointer up before reading the button's position, so the window
    // has been laid out by then.
    for (int i = 0; i < 4; ++i) frame();
    const RecordedWidget* button = app_->widget_trace.find("👁 Avant (maintenir)");
    EXPECT_NE(button, nullptr);
    // EXPECT does not stop the constructor, so a missing button must not be dereferenced.
    if (button) x_ = button->centre_x(), y_ = button->centre_y();
  }
  // Goes through the history instead of straight into the layer, which gives the preview an action
  // to undo.
  void push_stroke() {
    Stroke stroke;
    stroke.points.push_back(StrokePoint{{10, 10}, 6});
    app_->history.push_edit(app_->document, AddStroke{layer_id_, stroke});
  }
  // The pointer is set before the frame starts, so the update sees it. It stays on the button's
  // centre; tests vary just the pressed state and the input.
  void frame(bool down = false, const FrameInput& input = {}) {
    gui_.pointer(x_, y_, down);
    gui_.frame([&] { app_->update(input); });
  }
  size_t strokes() const { return app_->document.layers[0].strokes.size(); }

  // Order matters: env_ is built from home_, and app_ comes after the environment, clock and
  // interface it uses, so it is destroyed before them.
  testing::TempFolder home_;
  FakeEnv env_;
  FakeClock clock_;
  testing::HeadlessImGui gui_;
  std::unique_ptr<App> app_;
  uint64_t layer_id_ = 0;
  float x_ = 0, y_ = 0;
};

TEST_F(BeforePreviewTest, HoldingUndoesOnceAndReleasingRedoesThatAction) {
  for (int i = 0; i < 3; ++i) frame(true);
  EXPECT_TRUE(app_->before_preview_active);
  EXPECT_EQ(strokes(), 0u);
  EXPECT_EQ(app_->history.redo_list.size(), 1u);
  // The one action is held back, so nothing is left to undo, yet the button has to stay enabled;
  // disabled, it could not follow the hold to its release.
  EXPECT_TRUE(app_->widget_trace.find("👁 Avant (maintenir)")->enabled);
  frame(false);
  EXPECT_FALSE(app_->before_preview_active);
  EXPECT_EQ(strokes(), 1u);
  EXPECT_TRUE(app_->history.redo_list.empty());
  // With nothing to undo the button is disabled and holding does nothing.
  app_->undo();
  // The undo moved the stroke to the redo list; clearing that too leaves an empty history.
  app_->history.redo_list.clear();
  // Draws a frame with the pointer up, so the trace shows the button's new state before it is
  // pressed.
  frame();
  EXPECT_FALSE(app_->widget_trace.find("👁 Avant (maintenir)")->enabled);
  frame(true);
  frame(true);
  EXPECT_FALSE(app_->before_preview_active);
}

TEST_F(BeforePreviewTest, NothingRecordsOrSavesOverTheHeldBackAction) {
  frame(true);
  frame(true);
  ASSERT_TRUE(app_->before_preview_active);
  // Ctrl+Z arrives while the button is held. The redo list must still hold just the one held-back
  // action, ready for the release.
  FrameInput ctrl_z;
  ctrl_z.keys.presses.push_back({Key::Z, false, false});
  ctrl_z.keys.ctrl = true;
  frame(true, ctrl_z);
  EXPECT_EQ(app_->history.redo_list.size(), 1u);
  // Moves the fake clock on by 31 seconds without waiting. A recovery file written now would lack
  // the held-back stroke, so none may exist after this frame.
  clock_.monotonic += 31.0;
  frame(true);
  EXPECT_FALSE(file_exists(*recovery_path(env_, app_->recovery.own_name)));
  frame(false);
  EXPECT_EQ(strokes(), 1u);
  EXPECT_TRUE(app_->history.redo_list.empty());
}

TEST_F(BeforePreviewTest, ClosingTheWindowWhileHeldGivesTheActionBack) {
  frame(true);
  frame(true);
  ASSERT_TRUE(app_->before_preview_active);
  // Once the window is gone the button is no longer drawn and cannot report its release. The
  // pointer stays down in the frames below, so the preview has to end for that reason and not
  // because of a release.
  app_->histogram_open = false;
  // The frame after the last one that drew the held button gives it back.
  frame(true);
  frame(true);
  EXPECT_FALSE(app_->before_preview_active);
  EXPECT_EQ(strokes(), 1u);
}

}  // namespace
}  // namespace morv
