// The layers panel and its rows, drawn in whole frames on a headless toolkit
// context with a recording texture store.
#include "ui/layers/layers_panel.hpp"

#include <gtest/gtest.h>

#include "app/commands/layers/layers_panel_ops.hpp"
#include "platform/gui/premultiplied_draw.hpp"
#include "render/thumbnail_job.hpp"
#include "support/ui_driver.hpp"
#include "base/text_util.hpp"
#include "imgui_internal.h"
#include "ui/icon_glyphs.hpp"
#include "ui/layers/icon_button.hpp"
#include "ui/layers/layer_row.hpp"
#include "ui/layers/panel_commands.hpp"

namespace morv {
namespace {

using testing::UiDriver;

constexpr std::string_view kSide = "##morv_side";

struct Rect {
  float x0, y0, x1, y1;
};

Rect rect_of(const RecordedWidget& w) { return {w.min_x, w.min_y, w.max_x, w.max_y}; }

// The box of the last frame's vertices of this colour inside `within`, or
// none.
std::optional<Rect> colour_box(ImU32 colour, Rect within) {
  std::optional<Rect> box;
  const ImDrawData* data = ImGui::GetDrawData();
  for (int i = 0; i < data->CmdListsCount; ++i) {
    for (const ImDrawVert& v : data->CmdLists[i]->VtxBuffer) {
      if (v.col != colour || v.pos.x < within.x0 - 0.5f || v.pos.x > within.x1 + 0.5f ||
          v.pos.y < within.y0 - 0.5f || v.pos.y > within.y1 + 0.5f) {
        continue;
      }
      if (!box) box = Rect{v.pos.x, v.pos.y, v.pos.x, v.pos.y};
      box->x0 = std::min(box->x0, v.pos.x);
      box->y0 = std::min(box->y0, v.pos.y);
      box->x1 = std::max(box->x1, v.pos.x);
      box->y1 = std::max(box->y1, v.pos.y);
    }
  }
  return box;
}

size_t count_widgets(const UiDriver& ui, std::string_view label) {
  size_t n = 0;
  for (const RecordedWidget& w : ui.widgets().widgets()) n += w.label == label;
  return n;
}

// Layers bottom first, ids 1, 2, 3, … the top one active.
void set_layers(App& app, std::initializer_list<const char*> names) {
  app.document.layers.clear();
  for (const char* name : names)
    app.document.layers.emplace_back(name, app.document.layers.size() + 1);
  app.document.active_layer = app.document.layers.size() - 1;
}

std::vector<uint64_t> layer_ids(const App& app) {
  std::vector<uint64_t> ids;
  for (const Layer& l : app.document.layers) ids.push_back(l.id);
  return ids;
}

TEST(LayersPanel, HeadingListAndActiveLayerSectionInOrder) {
  // The panel does not scroll: tall enough for the command rows, the list
  // and the section.
  UiDriver ui(std::string("{}"), 1100.0f, 1000.0f);
  App& app = ui.app();
  set_layers(app, {"Fond", "Milieu", "Haut"});
  app.document.active_layer = 1;
  for (Language language : {Language::Fr, Language::En}) {
    set_current_language(language);
    ui.frame();
    const char* heading = language == Language::Fr ? "Calques" : "Layers";
    const char* label = language == Language::Fr ? "Calque actif :" : "Active layer:";
    const float ys[] = {ui.find(heading, kSide).min_y,  ui.find("zone:3", kSide).min_y,
                        ui.find("zone:2", kSide).min_y, ui.find("zone:1", kSide).min_y,
                        ui.find(label, kSide).min_y,    ui.find("active_layer_name", kSide).min_y};
    EXPECT_TRUE(std::is_sorted(std::begin(ys), std::end(ys))) << heading;
  }
  set_current_language(Language::Fr);
  ui.frame();
  // The field is as wide as the panel and renames the active layer on every
  // keystroke; leaving it records the typing as one step.
  const RecordedWidget field = ui.find("active_layer_name", kSide);
  EXPECT_NEAR(field.max_x - field.min_x, ui.find("zone:3", kSide).max_x - field.min_x, 0.5f);
  ui.click("active_layer_name", kSide);
  ui.type("!");
  EXPECT_EQ(app.document.layers[1].name, "Milieu!");
  ui.frame();
  EXPECT_TRUE(ui.shown("Milieu! (0)", kSide)) << "the row follows in the next frame";
  EXPECT_TRUE(app.history.undo_list.empty()) << "the field still has the keyboard";
  ui.click("Calques", kSide);
  EXPECT_EQ(app.history.revision, 1u);
  ASSERT_EQ(app.history.undo_list.size(), 1u);
  app.undo();
  EXPECT_EQ(app.document.layers[1].name, "Milieu");
}

TEST(LayersPanel, DocumentsWithoutAValidActiveLayer) {
  UiDriver ui;
  App& app = ui.app();
  app.document.layers.clear();
  ui.frame();
  EXPECT_TRUE(ui.shown("Calques", kSide));
  EXPECT_FALSE(ui.shown("Calque actif :", kSide));

  set_layers(app, {"a", "b", "c"});
  app.document.active_layer = 5;
  ui.frame();
  EXPECT_TRUE(ui.shown("zone:1", kSide));
  EXPECT_FALSE(ui.shown("Calque actif :", kSide));
  // A click on a name makes the document whole again.
  ui.click("b (0)", kSide);
  EXPECT_EQ(app.document.active_layer, 1u);
  EXPECT_TRUE(ui.shown("Calque actif :", kSide));
}

TEST(LayerRow, SwitchesChangeTheLayerInPlaceWithOneStepEach) {
  UiDriver ui;
  App& app = ui.app();
  set_layers(app, {"Fond", "Haut"});
  Layer& top = app.document.layers[1];
  top.group = "Groupe";
  top.lock_position = true;
  app.document.layers[0].visible = false;
  ui.frame();

  ui.click("visibility:1", kSide);
  EXPECT_TRUE(app.document.layers[0].visible);
  ui.click("lock:1", kSide);
  EXPECT_TRUE(app.document.layers[0].locked);
  EXPECT_EQ(app.history.revision, 2u);
  app.undo();
  EXPECT_TRUE(app.document.layers[0].visible);
  EXPECT_FALSE(app.document.layers[0].locked) << "the last click undone";
  app.redo();

  // Marks only for the locks that are set; a click on one changes nothing.
  EXPECT_TRUE(ui.shown("position_lock:2", kSide));
  EXPECT_FALSE(ui.shown("alpha_lock:2", kSide));
  EXPECT_FALSE(ui.shown("position_lock:1", kSide));
  const Layer before = top;
  ui.click("position_lock:2", kSide);
  EXPECT_EQ(app.document.layers[1], before);

  EXPECT_FLOAT_EQ(ui.find("handle:2", kSide).min_x - ui.find("handle:1", kSide).min_x,
                  kGroupIndent);
  ui.hover("handle:1", kSide);
  EXPECT_EQ(ui.widgets().hover_text(), "Glisser pour réordonner");
  // Key chords as Linux writes them.
  // A name cut short shows whole in the hover text, above the hint.
  app.document.layers[0].name = "Fond du modèle de la page d'accueil";
  ui.frame();
  ui.hover(layer_row_label(app.document.layers[0]), kSide);
  EXPECT_EQ(ui.widgets().hover_text(),
            layer_row_label(app.document.layers[0]) + "\n" +
            "Clic : calque actif · Shift/Ctrl+clic : ajouter à la sélection multi-calque (pour "
            "Répartir)");
}

TEST(IconButton, TwentyTwoPointsFilledWhenActiveOrHovered) {
  UiDriver ui;
  Rect item{};
  const auto draw = [&](bool active) {
    ui.draw_alone("icons", [&] {
      icon_button("b", active, icon_glyph::kLocked);
      const ImVec2 min = ImGui::GetItemRectMin();
      const ImVec2 max = ImGui::GetItemRectMax();
      item = {min.x, min.y, max.x, max.y};
    });
  };
  draw(true);
  draw(true);  // a window takes its place in its first frames
  EXPECT_FLOAT_EQ(item.x1 - item.x0, 22.0f);
  EXPECT_FLOAT_EQ(item.y1 - item.y0, 22.0f);
  const auto fill = colour_box(ImGui::GetColorU32(ImGuiCol_Header), item);
  ASSERT_TRUE(fill);
  // Anti-aliasing puts the fill's solid edge half a point inside.
  EXPECT_NEAR(fill->x0, item.x0 + 1.5f, 0.01f);
  EXPECT_NEAR(fill->y1, item.y1 - 1.5f, 0.01f);

  // The glyph, centred, at 15 points of the interface face.
  const ImFont* font = ImGui::GetFont();
  const ImFontGlyph* glyph = font->FindGlyphNoFallback(0xE2FA);
  ASSERT_NE(glyph, nullptr);
  const auto text = colour_box(ImGui::GetColorU32(ImGuiCol_Text), item);
  ASSERT_TRUE(text);
  const float scale = kIconButtonGlyphSize / font->FontSize;
  EXPECT_NEAR(text->y1 - text->y0, (glyph->Y1 - glyph->Y0) * scale, 0.01f);
  EXPECT_NEAR((text->x0 + text->x1) * 0.5f, (item.x0 + item.x1) * 0.5f, 1.5f);

  draw(false);
  EXPECT_FALSE(colour_box(ImGui::GetColorU32(ImGuiCol_Header), item));
  EXPECT_FALSE(colour_box(ImGui::GetColorU32(ImGuiCol_ButtonHovered), item));
  ui.pointer_frame((item.x0 + item.x1) * 0.5f, (item.y0 + item.y1) * 0.5f, false);
  draw(false);  // the window under the pointer is known from the frame before
  draw(false);
  EXPECT_TRUE(colour_box(ImGui::GetColorU32(ImGuiCol_ButtonHovered), item));
}

TEST(LayerRow, ColourTagPopup) {
  UiDriver ui;
  App& app = ui.app();
  set_layers(app, {"Fond", "Haut"});
  ui.frame();
  ui.click("tag:1", kSide);
  float last_x = 0.0f;
  for (int i = 1; i <= 8; ++i) {
    const RecordedWidget swatch = ui.find("swatch:" + std::to_string(i));
    EXPECT_GT(swatch.min_x, last_x);
    EXPECT_FLOAT_EQ(swatch.max_x - swatch.min_x, kSwatchSide);
    last_x = swatch.min_x;
  }
  EXPECT_GT(ui.find("Aucune").min_x, last_x);
  EXPECT_GE(ui.find("swatch:1").min_y, ui.find("tag:1", kSide).max_y) << "below the square";
  EXPECT_LE(ui.find("Aucune").max_x, 1100.0f) << "inside the window";

  ui.click("swatch:3");
  EXPECT_EQ(app.document.layers[0].color_tag, color_tag_palette()[2]);
  ui.frame();
  EXPECT_FALSE(ui.shown("swatch:1")) << "a swatch closes the popup";
  ui.click("tag:1", kSide);
  ui.click("Aucune");
  EXPECT_FALSE(app.document.layers[0].color_tag);
  ui.frame();
  EXPECT_FALSE(ui.shown("Aucune"));

  // Escape, a click away, a second click on the square close it.
  ui.click("tag:1", kSide);
  ui.press_escape();
  EXPECT_FALSE(ui.shown("Aucune"));
  ui.click("tag:1", kSide);
  ui.click("Calques", kSide);
  EXPECT_FALSE(ui.shown("Aucune"));
  ui.click("tag:1", kSide);
  ui.click("tag:1", kSide);
  ui.frame();
  EXPECT_FALSE(ui.shown("Aucune"));

  // At most one popup: a click on another row's square closes the first (the
  // open popup takes that click), the next one opens the other row's.
  ui.click("tag:1", kSide);
  ui.click("tag:2", kSide);
  EXPECT_FALSE(ui.shown("Aucune"));
  ui.click("tag:2", kSide);
  ui.frame();
  EXPECT_EQ(count_widgets(ui, "Aucune"), 1u);
  EXPECT_GE(ui.find("swatch:1").min_y, ui.find("tag:2", kSide).max_y);
  EXPECT_LT(ui.find("swatch:1").min_y, ui.find("tag:1", kSide).min_y);
  ui.click("swatch:5");
  EXPECT_EQ(app.document.layers[1].color_tag, color_tag_palette()[4]);
  EXPECT_FALSE(app.document.layers[0].color_tag);
  EXPECT_EQ(app.history.revision, 3u) << "one per change of a tag";
  ASSERT_EQ(app.history.undo_list.size(), 3u) << "one step each";
  app.undo();
  EXPECT_NE(app.document.layers[1].color_tag, color_tag_palette()[4]);
}

TEST(LayerRow, DoubleClickRenamesUntilEnterOrAClickElsewhere) {
  UiDriver ui;
  App& app = ui.app();
  set_layers(app, {"Fond", "Haut"});
  ui.frame();
  const RecordedWidget name = ui.find("Fond (0)", kSide);
  const float heading_x = ui.find("Calques", kSide).min_x;
  ui.click_at(name.centre_x(), name.centre_y());
  ui.click_at(name.centre_x(), name.centre_y());
  EXPECT_EQ(app.document.active_layer, 0u);
  EXPECT_EQ(app.picked_layers, std::set<uint64_t>{1});
  ASSERT_EQ(app.layer_rename.text, "Fond");
  ui.frame();
  EXPECT_TRUE(ui.shown("rename:1", kSide));
  EXPECT_FALSE(ui.shown("Fond (0)", kSide));
  ui.frame();
  EXPECT_TRUE(ImGui::GetIO().WantTextInput) << "the field has the keyboard focus";

  EXPECT_FLOAT_EQ(ui.find("Calques", kSide).min_x, heading_x)
      << "the field taking the focus does not scroll the panel";
  ui.type(" Nuit  ");
  ASSERT_TRUE(app.layer_rename.text);
  EXPECT_NE(app.layer_rename.text->find("Nuit"), std::string::npos);
  const std::string typed = *app.layer_rename.text;
  ui.press_enter();
  EXPECT_FALSE(app.layer_rename.text);
  EXPECT_EQ(app.document.layers[0].name, std::string(trim_unicode(typed)));
  EXPECT_TRUE(ui.shown(app.document.layers[0].name + " (0)", kSide));

  // A click elsewhere commits too; each commit is one step.
  const RecordedWidget top = ui.find("Haut (0)", kSide);
  ui.click_at(top.centre_x(), top.centre_y());
  ui.click_at(top.centre_x(), top.centre_y());
  ui.frame();
  ui.frame();
  ui.type("2");
  ui.click("Calques", kSide);
  EXPECT_FALSE(app.layer_rename.text);
  EXPECT_NE(app.document.layers[1].name.find('2'), std::string::npos);
  EXPECT_EQ(app.history.undo_list.size(), 2u);
  EXPECT_EQ(app.history.revision, 2u) << "one per committed rename";
}

TEST(LayerRow, DragByTheHandleReordersOnRelease) {
  UiDriver ui;
  App& app = ui.app();
  set_layers(app, {"0", "1", "2", "3"});
  app.document.active_layer = 2;
  ui.frame();
  const Rect zones_before[] = {rect_of(ui.find("zone:1", kSide)),
                               rect_of(ui.find("zone:4", kSide))};
  const RecordedWidget handle = ui.find("handle:1", kSide);
  const RecordedWidget target = ui.find("zone:4", kSide);
  ui.pointer_frame(handle.centre_x(), handle.centre_y(), false);
  ui.pointer_frame(handle.centre_x(), handle.centre_y(), true);
  const float steps = 6.0f;
  for (float s = 1.0f; s <= steps; s += 1.0f) {
    ui.pointer_frame(handle.centre_x() + 4.0f * s,
                     handle.centre_y() + (target.centre_y() - handle.centre_y()) * s / steps, true);
  }
  ui.pointer_frame(target.centre_x(), target.centre_y(), true);
  ASSERT_NE(ImGui::GetDragDropPayload(), nullptr);
  EXPECT_TRUE(ImGui::GetDragDropPayload()->IsDataType(kLayerDragPayload));
  // The rows stay in place; the zone under the pointer changes its look.
  const RecordedWidget dragged_zone = ui.find("zone:1", kSide);
  EXPECT_FLOAT_EQ(dragged_zone.min_y, zones_before[0].y0);
  const Rect over = rect_of(ui.find("zone:4", kSide));
  EXPECT_FLOAT_EQ(over.y0, zones_before[1].y0);
  const ImU32 active_fill = ImGui::GetColorU32(ImGuiCol_FrameBgActive);
  EXPECT_TRUE(colour_box(active_fill, over));
  EXPECT_FALSE(colour_box(active_fill, zones_before[0]));
  EXPECT_EQ(layer_ids(app), (std::vector<uint64_t>{1, 2, 3, 4}));

  ui.pointer_frame(target.centre_x(), target.centre_y(), false);
  EXPECT_EQ(layer_ids(app), (std::vector<uint64_t>{2, 3, 4, 1})) << "in the release frame";
  EXPECT_EQ(app.document.active_layer, 1u);
  EXPECT_EQ(app.history.undo_list.size(), 1u);
  ui.frame();
  EXPECT_FALSE(colour_box(active_fill, over));
}

TEST(LayerRow, ThumbnailsFromTheCompositorDrawnPremultiplied) {
  UiDriver ui;
  App& app = ui.app();
  auto store = std::make_shared<FakeTextureStore>();
  app.textures = store;
  // A plain document: the pictures come from the background job, which
  // each frame may start and the next shows.
  for (int i = 0; i < 4; ++i) {
    ui.frame();
    app.thumbnail_job.job->wait();
  }
  EXPECT_EQ(store->upload_count("layer_thumb_1"), 1u);
  const RecordedWidget thumb = ui.find("thumbnail:1", kSide);
  // 1280 × 800 gives 32 × 20, shown in 20 × 12.5 points.
  EXPECT_FLOAT_EQ(thumb.max_x - thumb.min_x, 20.0f);
  EXPECT_FLOAT_EQ(thumb.max_y - thumb.min_y, 12.5f);
  // The image's draw command lies inside the premultiplied bracket.
  const ImTextureID texture =
      reinterpret_cast<ImTextureID>(static_cast<uintptr_t>(store->find("layer_thumb_1")->handle));
  bool bracket_open = false;
  bool drawn_inside = false;
  const ImDrawData* data = ImGui::GetDrawData();
  for (int i = 0; i < data->CmdListsCount; ++i) {
    for (const ImDrawCmd& cmd : data->CmdLists[i]->CmdBuffer) {
      if (cmd.UserCallback == premultiplied_blend_callback()) bracket_open = true;
      if (cmd.UserCallback == ImDrawCallback_ResetRenderState) bracket_open = false;
      if (!cmd.UserCallback && cmd.TextureId == texture) drawn_inside = bracket_open;
    }
  }
  EXPECT_TRUE(drawn_inside);

  // A stroke while a button is held: no thumbnail; the new one after release.
  Stroke stroke;
  stroke.id = 5;
  stroke.base_width = 30.0f;
  stroke.points = {{{10.0f, 10.0f}, 30.0f}, {{600.0f, 400.0f}, 30.0f}};
  app.document.layers[0].strokes.push_back(stroke);
  ui.pointer_frame(500.0f, 400.0f, true);
  EXPECT_FALSE(ui.shown("thumbnail:1", kSide));
  ui.pointer_frame(500.0f, 400.0f, false);
  app.thumbnail_job.job->wait();
  ui.frame();
  EXPECT_TRUE(ui.shown("thumbnail:1", kSide));
  EXPECT_EQ(store->upload_count("layer_thumb_1"), 2u);
}

// Ten layers at the default window size: the region below the command rows
// scrolls with the wheel, never sideways, while the heading, the command rows
// and History below the region stay; History is open and in view from the
// start, and its header closes it.
TEST(LayersPanel, ScrollRegionScrollsWhileHistoryStaysInView) {
  UiDriver ui;
  App& app = ui.app();
  set_current_language(Language::En);
  set_layers(app, {"L1", "L2", "L3", "L4", "L5", "L6", "L7", "L8", "L9", "L10"});
  ui.frame();
  ui.frame();
  const RecordedWidget side = ui.find("Layers", kSide);
  const std::string add_label = std::string(kAddLayerGlyph) + " Add";
  const RecordedWidget add = ui.find(add_label, kSide);
  const RecordedWidget first_row = ui.find("L10 (0)", kSide);
  const float region_bottom = ui.find("layers_scroll", kSide).max_y;
  const RecordedWidget history = ui.find("History", kSide);
  EXPECT_GE(history.min_y, region_bottom) << "below the region";
  EXPECT_LE(ui.find("history_list", kSide).max_y, ImGui::GetIO().DisplaySize.y) << "in view";
  EXPECT_TRUE(ui.shown("\u25cf Initial state", kSide));

  ui.hover_at(first_row.centre_x(), first_row.centre_y());
  for (int i = 0; i < 20; ++i) {
    ImGui::GetIO().MouseWheel = -5.0f;
    ui.frame();
  }
  ui.frame();
  // The top row went up, or out of the rows the list draws.
  EXPECT_TRUE(!ui.shown("L10 (0)", kSide) ||
              ui.find("L10 (0)", kSide).min_y < first_row.min_y)
      << "the region scrolled";
  EXPECT_FLOAT_EQ(ui.find("L1 (0)", kSide).min_x, first_row.min_x) << "never sideways";
  EXPECT_FLOAT_EQ(ui.find("Layers", kSide).min_y, side.min_y);
  EXPECT_FLOAT_EQ(ui.find(add_label, kSide).min_y, add.min_y);
  EXPECT_FLOAT_EQ(ui.find("History", kSide).min_y, history.min_y);
  ui.click("History", kSide);
  ui.frame();
  EXPECT_FALSE(ui.shown("history_list", kSide));
  EXPECT_GT(ui.find("layers_scroll", kSide).max_y, region_bottom) << "the region takes the room";
  set_current_language(Language::Fr);
}

// A finger dragged up across the layer rows scrolls the region by as much
// and clicks no row; the same drag with the mouse scrolls nothing.
TEST(LayersPanel, TouchDragScrollsTheRegionWithoutClickingARow) {
  for (const bool touch : {true, false}) {
    SCOPED_TRACE(touch ? "finger" : "mouse");
    UiDriver ui;
    App& app = ui.app();
    set_current_language(Language::En);
    set_layers(app, {"L1", "L2", "L3", "L4", "L5", "L6", "L7", "L8", "L9", "L10"});
    app.document.active_layer = 9;
    ui.frame();
    ui.frame();
    const RecordedWidget row = ui.find("L5 (0)", kSide);
    // Below the layer rows, in the region: it moves as the region scrolls.
    const float below_y = ui.find(kActiveLayerLabel.en, kSide).min_y;
    ui.touch = touch;
    const float x = row.centre_x(), y = row.centre_y();
    ui.pointer_frame(x, y, false);
    ui.pointer_frame(x, y, true);
    for (int i = 1; i <= 10; ++i) ui.pointer_frame(x, y - 15.0f * static_cast<float>(i), true);
    ui.pointer_frame(x, y - 150.0f, false);
    ui.touch = false;
    ui.frame();
    const float moved = below_y - ui.find(kActiveLayerLabel.en, kSide).min_y;
    if (touch) {
      EXPECT_NEAR(moved, 150.0f, 1.0f);
    } else {
      EXPECT_FLOAT_EQ(moved, 0.0f);
    }
    EXPECT_EQ(app.document.active_layer, 9u) << "no row was clicked";
    EXPECT_FALSE(app.layer_rename.text);
  }
  set_current_language(Language::Fr);
}

// At the default width, beside the switches, the thumbnail and a scroll bar,
// a layer row shows a short name whole and at least sixteen characters of a
// long one, in both languages.
TEST(LayerRow, NamesReadableAtTheDefaultWidth) {
  struct Case {
    Language language;
    const char* short_name;
  };
  for (const Case& c : {Case{Language::Fr, "Calque 12"}, Case{Language::En, "Layer 12"}}) {
    SCOPED_TRACE(c.short_name);
    UiDriver ui;
    App& app = ui.app();
    set_current_language(c.language);
    set_layers(app, {"L1", "L2", "L3", "L4", "L5", "L6", "L7", "Ombres portées du premier plan",
                     "Courbes et niveaux", c.short_name});
    app.document.layers[8].adjustment = Adjustment{};
    app.textures = std::make_shared<FakeTextureStore>();
    for (int i = 0; i < 4; ++i) {
      ui.frame();
      app.thumbnail_job.job->wait();
    }
    ui.frame();
    ASSERT_TRUE(ui.shown("thumbnail:10", kSide));
    // Ten rows with the section below fill more than the region: it shows
    // its scroll bar, which the rows' width leaves out.
    const RecordedWidget region = ui.find("layers_scroll", kSide);
    const ImU32 text = ImGui::GetColorU32(ImGuiCol_Text);
    for (const Layer& layer : app.document.layers) {
      if (layer.name.size() < 4) continue;
      const std::string label = layer_row_label(layer);
      SCOPED_TRACE(label);
      const RecordedWidget name = ui.find(label, kSide);
      EXPECT_LE(name.max_x, region.max_x);
      const auto drawn = colour_box(text, rect_of(name));
      ASSERT_TRUE(drawn);
      EXPECT_LE(drawn->x1, name.max_x + 0.5f) << "inside its row";
      size_t end = 0;
      for (int n = 0; n < 16 && end < label.size(); ++n) next_scalar(label, end);
      const std::string wanted = layer.name == c.short_name ? label : label.substr(0, end);
      EXPECT_GE(drawn->x1 - drawn->x0, ImGui::CalcTextSize(wanted.c_str()).x - 2.0f);
    }
  }
  set_current_language(Language::Fr);
}

// A user's text is drawn whole, "##" included, and rows of the same text are
// distinct widgets: the layer rows and the element rows.
TEST(LayersPanel, UserTextsDrawnWholeWithTheirOwnIds) {
  UiDriver ui(std::string(R"({"layers_panel_width":320})"));
  App& app = ui.app();
  set_layers(app, {"a##b", "Same", "Same"});
  app.document.active_layer = 0;
  ui.frame();
  ui.frame();
  const ImU32 text = ImGui::GetColorU32(ImGuiCol_Text);
  const RecordedWidget name = ui.find("a##b (0)", kSide);
  const auto drawn = colour_box(text, rect_of(name));
  ASSERT_TRUE(drawn);
  EXPECT_GT(drawn->x1 - drawn->x0, ImGui::CalcTextSize("a##b (0").x - 2.0f) << "drawn whole";

  // The second "Same" row (the top one, drawn first) and the first are two
  // widgets: a click on the lower one makes that layer active.
  std::vector<RecordedWidget> same;
  for (const RecordedWidget& w : ui.widgets().widgets()) {
    if (w.label == "Same (0)") same.push_back(w);
  }
  ASSERT_EQ(same.size(), 2u);
  ui.click_at(same[1].centre_x(), same[1].centre_y());
  EXPECT_EQ(app.document.active_layer, 1u);
  ui.click_at(same[0].centre_x(), same[0].centre_y());
  EXPECT_EQ(app.document.active_layer, 2u);
}


// The scroll region's window, to move it far in one frame.
ImGuiWindow* layers_scroll_window() {
  for (ImGuiWindow* window : GImGui->Windows) {
    if (std::string_view(window->Name).find("##layers_scroll") != std::string_view::npos) {
      return window;
    }
  }
  return nullptr;
}

size_t count_prefixed(const UiDriver& ui, std::string_view prefix) {
  size_t n = 0;
  for (const RecordedWidget& w : ui.widgets().widgets()) n += w.label.starts_with(prefix);
  return n;
}

// Twenty thousand layers of one short stroke each, under a group header
// every hundred: a frame builds one screen of rows and thumbnails, wherever
// the list is scrolled, and a row dragged out of view stays dragged.
TEST(LayersPanel, LongListDrawsOneScreenOfRows) {
  constexpr uint64_t kLayers = 20'000;
  constexpr size_t kScreenOfRows = 40;  // 800 points of rows at most, and the held ones
  UiDriver ui;
  App& app = ui.app();
  auto store = std::make_shared<FakeTextureStore>();
  app.textures = store;
  app.document.layers.clear();
  for (uint64_t id = 1; id <= kLayers; ++id) {
    Layer& layer = app.document.layers.emplace_back("L" + std::to_string(id), id);
    if (id % 100 < 10) layer.group = "G" + std::to_string(id / 100);
    layer.strokes.push_back(Stroke{.id = id, .base_width = 4});
    layer.strokes.back().points = {{{10.0f, 10.0f}, 1.0f}, {{40.0f, 30.0f}, 1.0f}};
  }
  app.document.next_layer_id = kLayers + 1;
  app.document.active_layer = kLayers - 1;
  const auto settle = [&] {
    for (int i = 0; i < 4; ++i) {
      ui.frame();
      app.thumbnail_job.job->wait();
    }
  };
  settle();
  EXPECT_TRUE(ui.shown("zone:20000", kSide));
  EXPECT_TRUE(ui.shown("thumbnail:20000", kSide));
  EXPECT_LE(count_prefixed(ui, "zone:"), kScreenOfRows);
  EXPECT_LE(count_prefixed(ui, "group:"), kScreenOfRows);
  EXPECT_LE(store->uploads.size(), kScreenOfRows);

  // Held by its handle, the top row is dragged while the list scrolls to its
  // other end, where the bottom row comes into view after the last header.
  const RecordedWidget handle = ui.find("handle:20000", kSide);
  ui.pointer_frame(handle.centre_x(), handle.centre_y(), false);
  ui.pointer_frame(handle.centre_x(), handle.centre_y(), true);
  for (float s = 1.0f; s <= 4.0f; s += 1.0f) {
    ui.pointer_frame(handle.centre_x() + 4.0f * s, handle.centre_y() + 4.0f * s, true);
  }
  ImGuiWindow* scroll = layers_scroll_window();
  ASSERT_NE(scroll, nullptr);
  // From the region's end (history, below the list) up by half a screen a
  // frame until the list's last row shows.
  const float x = handle.centre_x() + 16.0f, y = handle.centre_y() + 16.0f;
  ImGui::SetScrollY(scroll, scroll->ScrollMax.y);
  ui.pointer_frame(x, y, true);
  for (int step = 0; step < 8 && !ui.shown("zone:1", kSide); ++step) {
    ImGui::SetScrollY(scroll, scroll->Scroll.y - scroll->InnerRect.GetHeight() * 0.5f);
    ui.pointer_frame(x, y, true);
  }
  ASSERT_TRUE(ui.shown("zone:1", kSide));
  EXPECT_LT(ui.find("zone:20000", kSide).max_y, ui.find("layers_scroll", kSide).min_y)
      << "the dragged row is drawn where it lies, off the screen";
  EXPECT_GT(ui.find("Calque actif :", kSide).min_y, ui.find("zone:1", kSide).max_y);
  EXPECT_LT(ui.find("zone:1", kSide).min_y, ui.find("layers_scroll", kSide).max_y);
  EXPECT_LE(count_prefixed(ui, "zone:"), kScreenOfRows);
  const ImGuiPayload* payload = ImGui::GetDragDropPayload();
  ASSERT_NE(payload, nullptr) << "the drag ended when its row left the screen";
  EXPECT_TRUE(payload->IsDataType(kLayerDragPayload));
  const RecordedWidget target = ui.find("zone:1", kSide);
  ui.pointer_frame(target.centre_x(), target.centre_y(), true);
  ui.pointer_frame(target.centre_x(), target.centre_y(), false);
  EXPECT_NE(app.document.layers.back().id, kLayers) << "the drop moved the dragged layer";

  app.thumbnail_job.job->wait();
  settle();
  EXPECT_TRUE(ui.shown("thumbnail:1", kSide));
  EXPECT_LE(app.layer_thumbnails.size(), kScreenOfRows) << "scrolled-away rows keep no texture";
}

}  // namespace
}  // namespace morv
