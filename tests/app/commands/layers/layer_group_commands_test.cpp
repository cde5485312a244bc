/*
 * Checks how layers join and leave groups. A group is nothing but a name stored on each member
 * layer, so grouping writes the same name to the active layer and the one below it, and ungrouping
 * clears it on the active layer alone. New group names take their number from next_layer_id, the
 * counter that also gives layers their ids. Each change is one undo step, and undo restores the
 * names but not the counter.
 */
#include "app/commands/layers/layer_group_commands.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/app.hpp"
#include "app/commands/document/document_actions.hpp"
#include "history/history.hpp"
#include "base/i18n.hpp"

namespace morv {
namespace {

// Layers of ids 1 to 3, the middle one active, next_layer_id 4.
Document three_layers() {
  Document doc;
  doc.size = {64, 64};
  doc.layers = {Layer("A", 1), Layer("B", 2), Layer("C", 3)};
  // An index, not an id: 1 selects the layer with id 2.
  doc.active_layer = 1;
  doc.next_layer_id = 4;
  return doc;
}

std::optional<std::string> group_of(const App& app, size_t index) {
  return app.document.layers[index].group;
}

TEST(GroupWithBelow, NamesTheGroupAfterTheCounterAndRaisesIt) {
  for (Language lang : {Language::Fr, Language::En}) {
    SCOPED_TRACE(language_debug_name(lang));
    set_current_language(lang);
    App app;
    app.document = three_layers();
    group_with_below(app);
    const std::string name = lang == Language::Fr ? "Groupe 4" : "Group 4";
    EXPECT_EQ(group_of(app, 0), name);
    EXPECT_EQ(group_of(app, 1), name);
    EXPECT_EQ(group_of(app, 2), std::nullopt);
    EXPECT_EQ(app.document.next_layer_id, 5u);
    EXPECT_EQ(app.document.active_layer, 1u);
    ASSERT_EQ(app.history.undo_list.size(), 1u);
    // The step replaces the layer list and does not hold the counter, which is why undo leaves
    // next_layer_id raised.
    EXPECT_TRUE(std::holds_alternative<ReplaceLayers>(app.history.undo_list[0]));
    EXPECT_EQ(app.status.message, lang == Language::Fr ? "Calques groupés." : "Layers grouped.");
    add_layer(app);
    EXPECT_EQ(app.document.layers.back().id, 5u) << "the group took 4, the next layer 5";
  }
  // The language is shared by the whole program, and a later test expects the French name "Groupe
  // 4".
  set_current_language(Language::Fr);
}

TEST(GroupWithBelow, JoinsTheLowerLayersGroupAndUndoKeepsTheCounter) {
  App app;
  app.document = three_layers();
  app.document.layers[0].group = "Ciel";
  app.document.layers[1].group = "Ancien";
  group_with_below(app);
  // A name already on the lower layer wins, even over the upper layer's own group.
  EXPECT_EQ(group_of(app, 0), "Ciel");
  EXPECT_EQ(group_of(app, 1), "Ciel");
  EXPECT_EQ(app.document.next_layer_id, 5u) << "the counter grows even when a name is lent";
  app.undo();
  EXPECT_EQ(group_of(app, 0), "Ciel");
  EXPECT_EQ(group_of(app, 1), "Ancien");
  EXPECT_EQ(app.document.next_layer_id, 5u) << "undo never gives the number back";
}

TEST(GroupWithBelow, TheLowestLayerHasNothingBelow) {
  App app;
  app.document = three_layers();
  app.document.active_layer = 0;
  const Document before = app.document;
  group_with_below(app);
  EXPECT_EQ(app.document, before);
  EXPECT_TRUE(app.history.undo_list.empty());
}

TEST(UngroupActiveLayer, OnlyTheActiveLayerLeavesSilently) {
  App app;
  app.document = three_layers();
  group_with_below(app);
  // A marker text: ungrouping reports nothing, so it must still be there afterwards.
  app.set_status("avant");
  ungroup_active_layer(app);
  EXPECT_EQ(group_of(app, 1), std::nullopt);
  EXPECT_EQ(group_of(app, 0), "Groupe 4");
  // One step for grouping and one for ungrouping.
  EXPECT_EQ(app.history.undo_list.size(), 2u);
  EXPECT_EQ(app.status.message, "avant");

  ungroup_active_layer(app);
  EXPECT_EQ(app.history.undo_list.size(), 2u) << "without a group nothing happens";
  app.undo();
  EXPECT_EQ(group_of(app, 1), "Groupe 4");
}

}  // namespace
}  // namespace morv
