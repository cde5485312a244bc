// Every entry of the menu bar's menus and of the canvas's context menu,
// found as the menus draw them and clicked in whole frames, under the
// conditions that refuse commands: while a long job holds the document no
// entry changes it or its history; with the active layer locked no entry
// changes any layer's content, except the image-wide geometry that every
// layer follows; with an adjustment layer active (holding elements stored
// before, which stay) no entry adds an element or a pixel to it. The
// entries are read from the drawn menus, so one added later is clicked here
// without being listed.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/canvas/canvas_view.hpp"
#include "app/commands/document/document_actions.hpp"
#include "app/commands/elements/element_clipboard.hpp"
#include "app/commands/layers/layer_group_commands.hpp"
#include "app/jobs/held_job.hpp"
#include "imgui.h"
#include "platform/os/file_dialogs.hpp"
#include "support/document_diff.hpp"
#include "support/ui_driver.hpp"
#include "ui/menus/menu_bar.hpp"

namespace morv {
namespace {

using testing::UiDriver;

enum class Condition { JobHolds, LayerLocked, AdjustmentLayer };

// The entries that resize, trim or flip the whole image: every layer
// follows the image, locked ones included.
bool image_geometry_entry(const std::vector<std::string>& path) {
  static const std::vector<std::string> kGeometry = {
      "Redimensionner l'image…",   "Taille du canevas…",      "Rogner les bords vides",
      "Retourner horizontalement", "Retourner verticalement", "Taille du document"};
  for (const std::string& label : path) {
    if (std::find(kGeometry.begin(), kGeometry.end(), label) != kGeometry.end()) return true;
  }
  return false;
}

// Where an entry is: the menu's title (empty for the context menu), the
// submenus opened on the way, and the entry's place in the last menu (two
// entries may show the same text).
struct EntryPath {
  std::string title;
  std::vector<std::string> submenus;
  size_t index = 0;
  std::string label;
  std::string describe() const {
    std::string out = title.empty() ? std::string("canvas menu") : title;
    for (const std::string& s : submenus) out += " > " + s;
    return out + " > " + label;
  }
  std::vector<std::string> labels() const {
    std::vector<std::string> all = submenus;
    all.push_back(label);
    return all;
  }
};

// The widgets drawn in one toolkit window during the last frame, in order.
std::vector<RecordedWidget> drawn_in(const UiDriver& ui, const std::string& window) {
  std::vector<RecordedWidget> out;
  for (const RecordedWidget& w : ui.widgets().widgets()) {
    if (w.window == window) out.push_back(w);
  }
  return out;
}

// The toolkit names the window of a menu opened `depth` menus deep.
std::string menu_window(size_t depth) {
  return (depth < 10 ? "##Menu_0" : "##Menu_") + std::to_string(depth);
}

// One editor with a document worth protecting: a layer below and the
// active layer above it, grouped, the active one holding strokes, a text and
// an image, all selected and copied (so that Paste has something to paste);
// then the condition.
class Session {
 public:
  explicit Session(Condition condition) : condition_(condition) {
    App& app = ui.app();
    // Every question is cancelled and the desktop's clipboard holds no
    // picture: what an entry asks the desktop is not what is checked here.
    app.file_dialogs = std::make_shared<FakeFileDialogs>();
    app.system_clipboard = nullptr;
    add_stroke_element(app, box(560.0f, 380.0f));
    add_layer(app);
    group_with_below(app);
    add_stroke_element(app, box(600.0f, 400.0f));
    add_stroke_element(app, box(700.0f, 420.0f));
    add_text_at(app, 600.0f, 500.0f, "Texte", 30.0f, Rgba{0, 0, 0, 255});
    std::vector<uint8_t> grey(16 * 16 * 4, 128);
    add_image_element(app, 16, 16, std::move(grey));
    app.tool = Tool::Select;
    Layer& active = app.document.layers[app.document.active_layer];
    app.selection.clear();
    for (const Stroke& s : active.strokes) app.selection.insert(s.id);
    for (const TextItem& t : active.texts) app.selection.insert(t.id);
    for (const ImageItem& i : active.images) app.selection.insert(i.id);
    copy_selection(app);
    active_id_ = active.id;
    if (condition == Condition::JobHolds) {
      hold_document(app, "Essai");
    } else {
      if (condition == Condition::LayerLocked) {
        active.locked = true;
      } else {
        active.adjustment = Adjustment::Preset{AdjustmentPreset::Invert};
      }
      // Printing only writes the document out, which a lock allows; the
      // desktop's viewer is not for a test to start.
      app.command_hooks.print_via_pdf = [](App&) {};
      // Undo and Redo step through the whole document, which a lock does
      // not hold back: with no history they cannot bring the content back.
      app.history.undo_list.clear();
      app.history.redo_list.clear();
    }
    // The bars take their size from the frames before.
    for (int i = 0; i < 3; ++i) ui.frame();
    before_ = app.document;
    calm_ = look();
  }
  ~Session() {
    if (condition_ == Condition::JobHolds) release_document(ui.app());
  }

  // Opens the menu and the submenus on the way; the window of the last one.
  std::string open(const std::string& title, const std::vector<std::string>& submenus) {
    if (title.empty()) {
      right_click_selection();
      const RecordedWidget* menu = ui.widgets().find("canvas_context_menu");
      EXPECT_NE(menu, nullptr) << "the canvas menu did not open";
      return menu ? menu->window : std::string();
    }
    ui.click(title);
    for (size_t depth = 0; depth < submenus.size(); ++depth) {
      ui.hover(submenus[depth], menu_window(depth));
    }
    return menu_window(submenus.size());
  }

  // The entries of a menu as drawn, without the context menu's own record.
  std::vector<RecordedWidget> entries_of(const std::string& window) const {
    std::vector<RecordedWidget> entries = drawn_in(ui, window);
    std::erase_if(entries,
                  [](const RecordedWidget& w) { return w.label == "canvas_context_menu"; });
    return entries;
  }

  // An Escape closes the open menu with its submenus and is used up: the
  // editor's own commands never see it.
  void close_menus() {
    FrameInput escape;
    escape.keys.presses.push_back({Key::Escape, false, false});
    for (int i = 0; i < 3 && (menu_open(menu_window(0)) || ui.shown("canvas_context_menu")); ++i) {
      ui.frame(escape);
      ui.frame();
    }
  }
  bool menu_open(const std::string& window) const { return !drawn_in(ui, window).empty(); }

  void click(const EntryPath& entry) {
    const std::string window = open(entry.title, entry.submenus);
    const std::vector<RecordedWidget> entries = entries_of(window);
    ASSERT_LT(entry.index, entries.size()) << "the menu changed between two openings";
    ASSERT_EQ(entries[entry.index].label, entry.label);
    ui.click_at(entries[entry.index].centre_x(), entries[entry.index].centre_y());
    // A command deferred to the next frame, and a dialog's first frames.
    ui.frame();
    close_menus();
    // What the condition lets run ends before it is looked at: a resize
    // runs in the background. The job that holds the document never ends.
    if (condition_ != Condition::JobHolds) {
      while (long_job_running(ui.app())) finish_long_job(ui.app());
    }
  }

  // What the click changed that the condition should have refused; empty
  // when nothing.
  std::string refused_change(const EntryPath& entry) {
    const App& app = ui.app();
    if (condition_ == Condition::JobHolds) {
      std::string diff = testing::document_difference(before_, app.document);
      if (!diff.empty()) return "document: " + diff;
      if (app.history.revision != calm_.revision) return "history";
      return "";
    }
    if (condition_ == Condition::AdjustmentLayer) return added_to_adjustment_layer();
    if (image_geometry_entry(entry.labels())) return "";
    for (const Layer& old_layer : before_.layers) {
      const auto now = std::find_if(app.document.layers.begin(), app.document.layers.end(),
                                    [&](const Layer& l) { return l.id == old_layer.id; });
      if (now == app.document.layers.end()) return "layer \"" + old_layer.name + "\" removed";
      // A name, a group or another panel value is not content: a lock lets
      // the layer list change it.
      static const std::set<std::string> kContent = {"strokes",      "texts",         "images",
                                                     "raster tiles", "mask presence", "mask tiles"};
      Layer after = without_encodings(*now);
      after.name = old_layer.name;
      const std::string diff = testing::layer_difference(without_encodings(old_layer), after);
      if (kContent.contains(diff)) return "content of layer \"" + old_layer.name + "\": " + diff;
    }
    return "";
  }

  // Whether the next entry may be clicked in this session: the document as
  // the session began (a change the condition allows is undone first), and
  // the selection, tool and language with it, with no menu or question left
  // open. Windows an entry opened may stay: the menus open above them.
  bool calm() {
    App& app = ui.app();
    if (app.history.revision != calm_.revision && !app.history.undo_list.empty() &&
        condition_ != Condition::JobHolds) {
      app.undo();
      ui.frame();
    }
    // Undoing gives back what was taken but not the numbers handed out.
    Document counted = app.document;
    counted.next_layer_id = before_.next_layer_id;
    counted.next_z = before_.next_z;
    if (!testing::document_difference(before_, counted).empty()) return false;
    before_ = app.document;
    calm_.revision = app.history.revision;
    // A new layer or a deselection drops the selection: it is given back.
    app.selection.clear();
    for (uint64_t id : calm_.selection) app.selection.insert(id);
    return look() == calm_ &&
           !ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);
  }

  UiDriver ui;

 private:
  struct Look {
    uint64_t revision = 0;
    std::set<uint64_t> selection;
    Tool tool = Tool::Select;
    Language language = Language::Fr;
    bool operator==(const Look&) const = default;
  };
  Look look() {
    ui.frame();
    const App& app = ui.app();
    Look l{app.history.revision, std::set<uint64_t>(app.selection.begin(), app.selection.end()),
           app.tool, current_language()};
    return l;
  }
  // What the click added to the adjustment layer: an element it did not
  // hold or pixels; its mask and the other layers may change.
  std::string added_to_adjustment_layer() {
    const auto with_id = [&](const Document& doc) -> const Layer* {
      for (const Layer& l : doc.layers) {
        if (l.id == active_id_) return &l;
      }
      return nullptr;
    };
    const Layer* old_layer = with_id(before_);
    const Layer* now = with_id(ui.app().document);
    if (!old_layer || !now) return "";
    std::set<uint64_t> held;
    for (const auto& [id, z] : old_layer->element_ids()) held.insert(id);
    for (const auto& [id, z] : now->element_ids()) {
      if (!held.contains(id)) return "an element added to the adjustment layer";
    }
    if (!(old_layer->raster == now->raster)) return "pixels painted on the adjustment layer";
    return "";
  }
  // The layer without its images' stored encoding, which an export may fill
  // in beside the pixels it encodes: the same pixels, the same image.
  static Layer without_encodings(Layer layer) {
    for (ImageItem& i : layer.images) i.png = {};
    return layer;
  }
  static Stroke box(float x, float y) {
    Stroke s;
    s.color = {10, 10, 10, 255};
    s.fill = true;
    s.points = {{{x, y}, 4.0f},
                {{x + 60.0f, y}, 4.0f},
                {{x + 60.0f, y + 40.0f}, 4.0f},
                {{x, y + 40.0f}, 4.0f},
                {{x, y}, 4.0f}};
    return s;
  }
  void right_click_selection() {
    const Vec2 p =
        view_transform_of(ui.app().view, ui.app().canvas_rect).doc_to_screen(Vec2{630.0f, 420.0f});
    ui.pointer_frame(p.x, p.y, false);
    ImGui::GetIO().MouseDown[1] = true;
    ui.frame();
    ImGui::GetIO().MouseDown[1] = false;
    ui.frame();
    ui.frame();
  }

  Condition condition_;
  uint64_t active_id_ = 0;
  Document before_;
  Look calm_;
};

// Every entry of the open menu drawn in `window`, walking into each
// submenu: an entry whose hovering opens a deeper menu is a submenu.
void collect(Session& s, const std::string& title, const std::vector<std::string>& submenus,
             const std::string& window, std::vector<EntryPath>& out) {
  const std::vector<RecordedWidget> entries = s.entries_of(window);
  EXPECT_FALSE(entries.empty()) << title << ": an empty menu";
  const std::string deeper_window = menu_window(submenus.size() + 1);
  for (size_t i = 0; i < entries.size(); ++i) {
    s.ui.hover_at(entries[i].centre_x(), entries[i].centre_y());
    if (s.menu_open(deeper_window)) {
      std::vector<std::string> deeper = submenus;
      deeper.push_back(entries[i].label);
      collect(s, title, deeper, deeper_window, out);
      continue;
    }
    out.push_back({title, submenus, i, entries[i].label});
  }
}

// The menus swept: those of the bar, then the canvas's (no title).
std::vector<const UiText*> bar_menus() {
  std::vector<const UiText*> menus;
  for (const UiText& title : kLeadingMenuTitles) menus.push_back(&title);
  for (const UiText& title : kTrailingMenuTitles) menus.push_back(&title);
  return menus;
}

struct Sweep {
  Condition condition;
  const UiText* menu;  // none: the canvas's menu
};

std::vector<EntryPath> every_entry(const Sweep& sweep) {
  Session s(sweep.condition);
  const std::string title = sweep.menu ? sweep.menu->get() : "";
  std::vector<EntryPath> entries;
  collect(s, title, {}, s.open(title, {}), entries);
  return entries;
}

class MenuCommandRules : public ::testing::TestWithParam<Sweep> {};

TEST_P(MenuCommandRules, NoEntryChangesWhatItsConditionHolds) {
  const Sweep sweep = GetParam();
  const std::vector<EntryPath> entries = every_entry(sweep);
  // The walk found the menu's entries (its submenus' included).
  EXPECT_FALSE(entries.empty());
  std::unique_ptr<Session> s;
  for (const EntryPath& entry : entries) {
    SCOPED_TRACE(entry.describe());
    if (!s) s = std::make_unique<Session>(sweep.condition);
    s->click(entry);
    EXPECT_EQ(s->refused_change(entry), "");
    if (!s->calm()) s.reset();
  }
}

std::vector<Sweep> every_sweep() {
  std::vector<Sweep> sweeps;
  for (Condition condition :
       {Condition::JobHolds, Condition::LayerLocked, Condition::AdjustmentLayer}) {
    for (const UiText* menu : bar_menus()) sweeps.push_back({condition, menu});
    sweeps.push_back({condition, nullptr});
  }
  return sweeps;
}

INSTANTIATE_TEST_SUITE_P(Menus, MenuCommandRules, ::testing::ValuesIn(every_sweep()),
                         [](const ::testing::TestParamInfo<Sweep>& info) {
                           const Condition c = info.param.condition;
                           std::string name = c == Condition::JobHolds      ? "JobHolds_"
                                              : c == Condition::LayerLocked ? "LayerLocked_"
                                                                            : "AdjustmentLayer_";
                           name += info.param.menu ? info.param.menu->en : "Canvas";
                           return name;
                         });

}  // namespace
}  // namespace morv
