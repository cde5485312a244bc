// App::undo and App::redo: the history step and the refresh around it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "app/app.hpp"
#include "app/commands/document/document_actions.hpp"
#include "app/commands/document/document_commands.hpp"
#include "app/commands/document/history_jump.hpp"
#include "app/commands/layers/layer_commands.hpp"
#include "app/frame_stages.hpp"
#include "app/jobs/long_job.hpp"

namespace morv {
namespace {

Stroke stroke(uint64_t id) { return Stroke{.id = id, .points = {{{1, 1}, 2.0f}}}; }

void fill_caches(App& app) {
  app.stroke_mesh_cache[1] = StrokeMesh{};
  app.image_texture_cache[5] = ImageTexture{9, nullptr};
  app.selection.insert(1);
  app.gesture.path_edit = PathEdit{1, {}, false};
}

TEST(HistorySteps, RefreshAfterEveryStepMeshesOnlyAfterGeometry) {
  struct Case {
    const char* name;
    bool geometry;  // a move (geometry) or a stroke addition (none)
    bool redo;
    bool meshes_kept;
  };
  const Case cases[] = {
      {"undo a move", true, false, false},
      {"redo a move", true, true, false},
      {"undo an addition", false, false, true},
      {"redo an addition", false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    App app;
    const uint64_t layer = app.document.layers[0].id;
    app.history.push_edit(app.document, AddStroke{layer, stroke(1)});
    if (c.geometry) {
      app.history.push_edit(app.document, MoveElements{layer, {5, 5}, {{1}, {}, {}}});
    }
    if (c.redo) app.undo();
    fill_caches(app);
    app.set_status("avant");
    c.redo ? app.redo() : app.undo();
    EXPECT_EQ(app.stroke_mesh_cache.contains(1), c.meshes_kept);
    // Made again only for other pixels, which the canvas sees by itself.
    EXPECT_TRUE(app.image_texture_cache.contains(5));
    EXPECT_TRUE(app.selection.empty());
    EXPECT_FALSE(app.gesture.path_edit);
    EXPECT_FALSE(app.status.message) << "the status of the step taken no longer holds";
  }
}

TEST(HistorySteps, EmptyListsStillRefresh) {
  App app;
  fill_caches(app);
  app.undo();
  app.redo();
  EXPECT_EQ(app.history.revision, 0u);
  EXPECT_TRUE(app.stroke_mesh_cache.contains(1));
  EXPECT_TRUE(app.image_texture_cache.contains(5));
  EXPECT_TRUE(app.selection.empty());
  EXPECT_FALSE(app.gesture.path_edit);
}

// A step keeps the textures of the pictures: undoing a stroke beside a
// photograph of 64 MB must not send it to the device again.
TEST(HistorySteps, StepsKeepTheImageTextures) {
  App app;
  auto store = std::make_shared<FakeTextureStore>();
  app.textures = store;
  const SharedPixels px = make_pixels(1, 1, std::vector<uint8_t>(4, 255));
  ASSERT_TRUE(
      store->upload("img7", 1, 1, px->bytes, SourceAlpha::Straight, TextureFiltering::Linear));
  app.image_texture_cache[7] = ImageTexture{store->find("img7")->handle, px};
  app.history.push_edit(app.document, AddStroke{app.document.layers[0].id, stroke(1)});
  app.undo();
  app.redo();
  EXPECT_EQ(app.image_texture_cache.at(7).handle, store->find("img7")->handle);
  EXPECT_TRUE(store->releases.empty());
}

// Ctrl/⌘ + Z undoes and, with Shift, redoes; in a text field it is the
// field's own undo. Z alone, or Ctrl + another key, does nothing.
TEST(HistorySteps, KeyboardUndoAndRedo) {
  struct Case {
    const char* name;
    KeyInput keys;
    size_t strokes_after;  // starting from one stroke with one undone stroke to redo
  };
  const auto z = [](bool ctrl, bool command, bool shift, bool focus, Key key = Key::Z) {
    KeyInput k;
    k.presses = {KeyPress{key, false, shift}};
    k.ctrl = ctrl;
    k.command = command;
    k.shift = shift;
    k.focus = focus;
    return k;
  };
  const Case cases[] = {
      {"Ctrl+Z", z(true, false, false, false), 0},
      {"Cmd+Z", z(false, true, false, false), 0},
      {"Ctrl+Z in a text field", z(true, false, false, true), 1},
      {"Ctrl+Shift+Z", z(true, false, true, false), 2},
      {"Z alone", z(false, false, false, false), 1},
      {"Ctrl+Y", z(true, false, false, false, Key::Y), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    App app;
    const uint64_t layer = app.document.layers[0].id;
    app.history.push_edit(app.document, AddStroke{layer, stroke(1)});
    app.history.push_edit(app.document, AddStroke{layer, stroke(2)});
    app.undo();
    FrameInput input;
    input.keys = c.keys;
    handle_shortcuts(app, input);
    EXPECT_EQ(app.document.layers[0].strokes.size(), c.strokes_after);
  }
}

}  // namespace
}  // namespace morv

namespace morv {
namespace {

// What a command said of its result no longer holds once its step is taken
// back, nor once it is made again from another state: undo, redo and a jump
// in the History list clear the status line. With no step to take, the
// line stays.
TEST(HistorySteps, UndoAndRedoClearTheStatusOfTheStepsTheyTake) {
  struct Case {
    const char* name;
    std::function<void(App&)> command;
  };
  const Case cases[] = {
      {"resize 200 %", [](App& app) { resize_image(app, 2560, 1600); }},
      {"merge down", [](App& app) { merge_layer_down(app); }},
      {"flatten", [](App& app) { flatten_layers(app); }},
      {"flip", [](App& app) { flip_document(app, true); }},
  };
  const std::function<void(App&)> steps[] = {
      [](App& app) { app.undo(); },
      [](App& app) { app.redo(); },
      [](App& app) { jump_to_history(app, 0); },
  };
  for (const Case& c : cases) {
    for (size_t way = 0; way < std::size(steps); ++way) {
      SCOPED_TRACE(std::string(c.name) + ", way " + std::to_string(way));
      App app;
      add_layer(app);
      app.document.layers[1].strokes = {stroke(1)};
      c.command(app);
      finish_long_job(app);
      ASSERT_TRUE(app.status.message.has_value());
      ASSERT_FALSE(app.history.undo_list.empty());
      if (way == 1) app.undo();
      app.set_status("kept");
      steps[way](app);
      EXPECT_FALSE(app.status.message.has_value()) << *app.status.message;
      // Nothing left to take that way: the line stays.
      if (way != 1) jump_to_history(app, 0);
      app.set_status("kept");
      if (way == 1) {
        app.redo();
      } else {
        app.undo();
        jump_to_history(app, 0);
      }
      EXPECT_EQ(app.status.message.value_or(""), "kept");
    }
  }
}

}  // namespace
}  // namespace morv
