// App::undo and App::redo: the history step and the refresh around it.
#include <gtest/gtest.h>

#include "app/app.hpp"

namespace morv {
namespace {

// Runs one history step on a fresh App and checks what the refresh around it leaves. fill_caches
// plants an entry in both caches, the selection and the path edit, so whatever is missing
// afterwards was dropped by the step. Textures, selection and path edit go every time, while
// meshes go only after a move.
Stroke stroke(uint64_t id) { return Stroke{.id = id, .points = {{{1, 1}, 2.0f}}}; }

void fill_caches(App& app) {
  app.stroke_mesh_cache[1] = StrokeMesh{};
  app.image_texture_cache[5] = 9;
  app.selection.insert(1);
  app.path_edit = PathEdit{1, {}, false};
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
    // A redo needs an undone step. This undo comes before fill_caches, as its own refresh would
    // empty what the checks look at.
    if (c.redo) app.undo();
    fill_caches(app);
    app.set_status("avant");
    c.redo ? app.redo() : app.undo();
    EXPECT_EQ(app.stroke_mesh_cache.contains(1), c.meshes_kept);
    EXPECT_TRUE(app.image_texture_cache.empty());
    EXPECT_TRUE(app.selection.empty());
    EXPECT_FALSE(app.path_edit);
    EXPECT_EQ(app.status.message, "avant") << "no status";
  }
}

// With nothing to step to, the revision stays 0 and the meshes survive.
TEST(HistorySteps, EmptyListsStillRefresh) {
  App app;
  fill_caches(app);
  app.undo();
  app.redo();
  EXPECT_EQ(app.history.revision, 0u);
  EXPECT_TRUE(app.stroke_mesh_cache.contains(1));
  EXPECT_TRUE(app.image_texture_cache.empty());
  EXPECT_TRUE(app.selection.empty());
  EXPECT_FALSE(app.path_edit);
}

}  // namespace
}  // namespace morv
