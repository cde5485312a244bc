// Named selections: save, reload and delete.
#include "app/commands/elements/named_selections.hpp"

#include <gtest/gtest.h>

#include "app/app.hpp"
#include "base/i18n.hpp"

namespace morv {
namespace {

// Saves, reloads and deletes named selections on an App with two layers, then checks the stored
// entries, the selection, the history and the status text. Each stored entry holds a name, a layer
// id (10 or 20) and element ids, whereas active_layer is an index (0 or 1), so the two must not be
// mixed up. The current language is global state: the constructor and the destructor both set
// French, because tests switch to English midway.
struct NamedSelectionsTest : ::testing::Test {
  NamedSelectionsTest() {
    set_current_language(Language::Fr);
    app.document.layers = {Layer("bas", 10), Layer("haut", 20)};
    app.document.layers[0].strokes = {Stroke{.id = 1, .points = {{{0, 0}, 2}}},
                                      Stroke{.id = 2, .points = {{{5, 5}, 2}}}};
    app.document.layers[1].strokes = {Stroke{.id = 7, .points = {{{0, 0}, 2}}}};
    app.document.active_layer = 0;
  }
  ~NamedSelectionsTest() override { set_current_language(Language::Fr); }
  void select(std::initializer_list<uint64_t> ids) {
    app.selection.clear();
    for (uint64_t id : ids) app.selection.insert(id);
  }
  // The name travels through the input field of the tool options, since save_named_selection takes
  // only the app; tests then check that the field was emptied.
  void save(std::string name) {
    app.tool_options.selection_name_input = std::move(name);
    save_named_selection(app);
  }
  App app;
};

TEST_F(NamedSelectionsTest, SaveTrimsReplacesOnTheSameLayerAndAddsOnAnother) {
  // Saving needs both a name that is not blank after trimming and a selection; the three checks
  // here break one condition at a time.
  app.tool_options.selection_name_input = "   ";
  select({1});
  EXPECT_FALSE(can_save_named_selection(app));
  app.tool_options.selection_name_input = " a ";
  EXPECT_TRUE(can_save_named_selection(app));
  select({});
  EXPECT_FALSE(can_save_named_selection(app));

  // Inserted as 2, 1 but expected as {1, 2} below: the order of selecting must not show in the
  // stored entry.
  select({2, 1});
  const uint64_t revision = app.history.revision;
  save("  contour  ");
  EXPECT_TRUE(app.tool_options.selection_name_input.empty());
  EXPECT_EQ(app.history.revision, revision + 1);
  EXPECT_EQ(app.status.message, "Sélection enregistrée « contour ».");
  EXPECT_EQ(app.document.named_selections,
            (std::vector<NamedSelection>{{"contour", 10, {1, 2}}}));

  // Name and layer id together identify an entry, so this save replaces the ids {1, 2} by {2}
  // rather than joining them.
  select({2});
  set_current_language(Language::En);
  save("contour");
  EXPECT_EQ(app.status.message, "Selection saved « contour ».");
  EXPECT_EQ(app.document.named_selections,
            (std::vector<NamedSelection>{{"contour", 10, {2}}}));

  app.document.active_layer = 1;
  select({7});
  save("contour");
  EXPECT_EQ(app.document.named_selections,
            (std::vector<NamedSelection>{{"contour", 10, {2}}, {"contour", 20, {7}}}));
  EXPECT_EQ(app.history.undo_list.size(), 3u) << "one step per save";

  // Nothing stored without a name or a selection; the field is emptied anyway.
  const uint64_t before = app.history.revision;
  // Stroke 7 is still selected, so only the blank name can stop this save; the next one has a name
  // but no selection.
  save(" ");
  select({});
  save("vide");
  EXPECT_EQ(app.document.named_selections.size(), 2u);
  EXPECT_EQ(app.history.revision, before);
  EXPECT_TRUE(app.tool_options.selection_name_input.empty());
}

TEST_F(NamedSelectionsTest, ReloadMakesTheLayerActiveAndKeepsOnlyElementsThatExist) {
  app.document.named_selections = {{"a", 10, {1, 2, 99}}, {"b", 20, {7}}, {"gone", 30, {1, 7}}};
  app.document.active_layer = 1;
  reload_named_selection(app, "a");
  EXPECT_EQ(app.document.active_layer, 0u);
  EXPECT_EQ(app.selection.size(), 2u);
  EXPECT_TRUE(app.selection.contains(1) && app.selection.contains(2));
  EXPECT_EQ(app.status.message, "2 éléments sélectionnés.");

  // A layer that no longer exists: the active layer stays, its elements count.
  reload_named_selection(app, "gone");
  EXPECT_EQ(app.document.active_layer, 0u);
  // The entry lists 1 and 7, but 7 lives on the other layer: ids are matched against the active
  // layer, not the whole document.
  EXPECT_EQ(app.selection.size(), 1u);
  EXPECT_TRUE(app.selection.contains(1));
  EXPECT_EQ(app.status.message, "1 élément sélectionné.");

  // With stroke 7 gone, entry "b" still switches to its layer but selects nothing.
  app.document.layers[1].strokes.clear();
  set_current_language(Language::En);
  reload_named_selection(app, "b");
  EXPECT_EQ(app.document.active_layer, 1u);
  EXPECT_TRUE(app.selection.empty());
  EXPECT_EQ(app.status.message, "No element selected.");
}

TEST_F(NamedSelectionsTest, DeleteRemovesTheNameOnEveryLayer) {
  app.document.named_selections = {{"a", 10, {1}}, {"b", 10, {2}}, {"a", 20, {7}}};
  const uint64_t revision = app.history.revision;
  delete_named_selection(app, "a");
  EXPECT_EQ(app.document.named_selections, (std::vector<NamedSelection>{{"b", 10, {2}}}));
  EXPECT_EQ(app.history.revision, revision + 1);
  ASSERT_EQ(app.history.undo_list.size(), 1u);
  EXPECT_EQ(edit_label(app.history.undo_list.back()), tr("Sélection nommée", "Named selection"));
  delete_named_selection(app, "a");
  EXPECT_EQ(app.history.revision, revision + 1) << "no entry of that name: no step";
  // A single undo brings back both deleted entries, one per layer.
  app.undo();
  EXPECT_EQ(app.document.named_selections.size(), 3u);
}

}  // namespace
}  // namespace morv
