// Every text field with the keyboard, every kind of key: the letters, the
// clipboard keys, undo, Escape and Enter act inside the field and change
// nothing outside it (tool, elements, selection, element clipboard, view).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/commands/layers/layers_panel_ops.hpp"
#include "app/gestures/text_tool.hpp"
#include "app/tool_actions.hpp"
#include "imgui_internal.h"
#include "platform/gui/event_batch.hpp"
#include "platform/gui/sdl_keys.hpp"
#include "support/ui_driver.hpp"

namespace morv {
namespace {

using testing::UiDriver;

// What a key sent to a field must leave alone.
struct Outside {
  Tool tool = Tool::Select;
  std::set<uint64_t> selection;
  std::vector<size_t> strokes;  // per layer
  size_t clipboard = 0;
  CanvasView view;
  friend bool operator==(const Outside&, const Outside&) = default;
};
Outside outside(const App& app) {
  Outside o{.tool = app.tool, .clipboard = app.clipboard.strokes.size(), .view = app.view};
  o.selection.insert(app.selection.begin(), app.selection.end());
  for (const Layer& layer : app.document.layers) o.strokes.push_back(layer.strokes.size());
  return o;
}

bool field_active() {
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  return g.ActiveId != 0 && g.ActiveId == g.InputTextState.ID;
}
// The active (or last active) field's text.
std::string field_text() {
  const ImGuiInputTextState& state = ImGui::GetCurrentContext()->InputTextState;
  return state.TextA.Size > 0 ? std::string(state.TextA.Data, static_cast<size_t>(state.CurLenA))
                              : std::string();
}

// Key events through the window's path: the toolkit and the frame's keys.
class Keyboard {
 public:
  explicit Keyboard(UiDriver& ui) : ui_(ui) {
    ImGuiIO& io = ImGui::GetIO();
    const std::pair<ImGuiKey_, SDL_Scancode> map[] = {
        {ImGuiKey_A, SDL_SCANCODE_A},
        {ImGuiKey_C, SDL_SCANCODE_C},
        {ImGuiKey_V, SDL_SCANCODE_V},
        {ImGuiKey_X, SDL_SCANCODE_X},
        {ImGuiKey_Z, SDL_SCANCODE_Z},
        {ImGuiKey_Y, SDL_SCANCODE_Y},
        {ImGuiKey_Enter, SDL_SCANCODE_RETURN},
        {ImGuiKey_Escape, SDL_SCANCODE_ESCAPE},
        {ImGuiKey_Tab, SDL_SCANCODE_TAB},
        {ImGuiKey_Backspace, SDL_SCANCODE_BACKSPACE},
        {ImGuiKey_LeftArrow, SDL_SCANCODE_LEFT},
        {ImGuiKey_RightArrow, SDL_SCANCODE_RIGHT},
    };
    for (const auto& [key, code] : map) io.KeyMap[key] = code;
  }
  // A press and its release, each in a frame of its own, as the window
  // hands them on; `typed` is the press's text.
  void tap(SDL_Keycode sym, uint16_t mod = KMOD_NONE, const char* typed = nullptr) {
    event(true, sym, mod, typed);
    event(false, sym, mod);
  }
  void chord(SDL_Keycode sym) {
    event(true, SDLK_LCTRL, KMOD_LCTRL);
    tap(sym, KMOD_LCTRL);
    event(false, SDLK_LCTRL);
  }
  void type(const std::string& text) {
    for (const char c : text) {
      const bool upper = c >= 'A' && c <= 'Z';
      const char typed[2] = {c, '\0'};
      const auto sym = static_cast<SDL_Keycode>(upper ? c - 'A' + 'a' : c);
      if (upper) event(true, SDLK_LSHIFT, KMOD_LSHIFT);
      tap(sym, upper ? KMOD_LSHIFT : KMOD_NONE, typed);
      if (upper) event(false, SDLK_LSHIFT);
    }
  }

 private:
  void event(bool down, SDL_Keycode sym, uint16_t mod = KMOD_NONE, const char* typed = nullptr) {
    SDL_KeyboardEvent e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.keysym.sym = sym;
    e.keysym.scancode = scancode(sym);
    e.keysym.mod = mod;
    keys_.take(e);
    if (typed) ImGui::GetIO().AddInputCharactersUTF8(typed);
    // The window's own report of a focused field is left out: the editor
    // must know it by itself.
    FrameInput input;
    keys_.take_into(input.keys);
    ui_.frame(input);
  }
  static SDL_Scancode scancode(SDL_Keycode sym) {
    if (sym >= SDLK_a && sym <= SDLK_z)
      return static_cast<SDL_Scancode>(SDL_SCANCODE_A + (sym - SDLK_a));
    switch (sym) {
      case SDLK_RETURN:
        return SDL_SCANCODE_RETURN;
      case SDLK_ESCAPE:
        return SDL_SCANCODE_ESCAPE;
      case SDLK_LCTRL:
        return SDL_SCANCODE_LCTRL;
      case SDLK_LSHIFT:
        return SDL_SCANCODE_LSHIFT;
      default:
        return SDL_SCANCODE_UNKNOWN;
    }
  }
  UiDriver& ui_;
  platform::FrameKeys keys_;
};

Stroke stroke(uint64_t id, float y) {
  return Stroke{.id = id, .points = {{{10, y}, 4}, {{60, y}, 4}}, .base_width = 4};
}

// Two strokes in the history (Ctrl+Z would take one), the second selected
// (Ctrl+X, Delete and the nudges would act on it), another stroke in the
// element clipboard (Ctrl+V would paste it).
void fill(App& app) {
  const uint64_t layer = app.document.layers[app.document.active_layer].id;
  app.history.push_edit(app.document, AddStroke{layer, stroke(901, 20)});
  app.history.push_edit(app.document, AddStroke{layer, stroke(902, 40)});
  app.selection.insert(902);
  app.clipboard.strokes.push_back(stroke(903, 60));
}

struct Field {
  const char* name;
  std::function<void(UiDriver&)> open;  // gives the field the keyboard
  bool multiline = false;               // Enter starts a new line
  bool digits = false;                  // a number typed in: letters are refused
};

const Field kFields[] = {
    {"layer rename",
     [](UiDriver& ui) {
       const Layer& layer = ui.app().document.layers[ui.app().document.active_layer];
       start_layer_rename(ui.app(), RenameStart{layer.id, layer.name});
     }},
    {"active layer name", [](UiDriver& ui) { ui.click("active_layer_name", "##morv_side"); }},
    {"selection name",
     [](UiDriver& ui) {
       choose_tool(ui.app(), Tool::Select);
       ui.frame();
       ui.frame();
       ui.click("selection_name");
     }},
    {"hex colour", [](UiDriver& ui) { ui.click("hex"); }},
    {"font search",
     [](UiDriver& ui) {
       choose_tool(ui.app(), Tool::Text);
       ui.frame();
       ui.frame();
       ui.click("font_filter");
     }},
    {"text on the canvas",
     [](UiDriver& ui) {
       choose_tool(ui.app(), Tool::Text);
       ui.frame();
       text_tool_click(ui.app(), {200, 200});
     },
     true},
    {"layer filter",
     [](UiDriver& ui) {
       // Shown from nine layers on.
       Document& doc = ui.app().document;
       while (doc.layers.size() < 9) doc.layers.emplace_back("c", doc.next_layer_id++);
       ui.frame();
       ui.click("layer_filter", "##morv_side");
     }},
    {"brush name",
     [](UiDriver& ui) {
       ui.app().brush_library_open = true;
       ui.frame();
       ui.frame();
       ui.click("brush_name");
     }},
    {"a number typed into a slider",
     [](UiDriver& ui) {
       ui.set_modifiers(false, true);
       ui.click("opacity");
       ui.set_modifiers(false, false);
     },
     false, true},
};

struct KeyCase {
  const char* name;
  std::function<void(Keyboard&)> keys;
  // The field's text afterwards, from its text before the keys.
  std::function<bool(const Field&, const std::string& before, const std::string& after)> field;
  enum class Ends { Never, Always, SingleLine };
  Ends ends = Ends::Never;  // the keys let go of the field
};

bool has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

const KeyCase kKeys[] = {
    {"letters", [](Keyboard& k) { k.type("aBI"); },
     [](const Field& f, const std::string& before, const std::string& after) {
       return f.digits ? after == before : has(after, "aBI");
     }},
    {"ctrl a, ctrl x",
     [](Keyboard& k) {
       k.chord(SDLK_a);
       k.chord(SDLK_x);
     },
     [](const Field&, const std::string&, const std::string& after) { return after.empty(); }},
    {"ctrl a, ctrl c",
     [](Keyboard& k) {
       k.chord(SDLK_a);
       k.chord(SDLK_c);
     },
     [](const Field&, const std::string& before, const std::string& after) {
       return after == before;
     }},
    {"ctrl v",
     [](Keyboard& k) {
       ImGui::SetClipboardText("c0ffee");
       k.chord(SDLK_v);
     },
     [](const Field& f, const std::string&, const std::string& after) {
       return has(after, f.digits ? "0" : "c0ffee");
     }},
    {"a letter, ctrl z",
     [](Keyboard& k) {
       k.type("j");
       k.chord(SDLK_z);
     },
     [](const Field&, const std::string&, const std::string& after) { return !has(after, "j"); }},
    {"escape", [](Keyboard& k) { k.tap(SDLK_ESCAPE); }, nullptr, KeyCase::Ends::Always},
    {"enter",
     [](Keyboard& k) {
       k.type("w");
       k.tap(SDLK_RETURN);
     },
     nullptr, KeyCase::Ends::SingleLine},
};

TEST(TextFieldKeys, TheFieldWithTheKeyboardTakesEveryKey) {
  for (const Field& f : kFields) {
    for (const KeyCase& k : kKeys) {
      SCOPED_TRACE(std::string(f.name) + " × " + k.name);
      UiDriver ui(std::string(R"({"lang":"en"})"));
      Keyboard keyboard(ui);
      fill(ui.app());
      ui.frame();
      f.open(ui);
      for (int i = 0; i < 4 && !field_active(); ++i) ui.frame();
      if (!field_active()) {
        ADD_FAILURE() << "the field never took the keyboard";
        continue;
      }
      const Outside before = outside(ui.app());
      const std::string text_before = field_text();
      k.keys(keyboard);
      ui.frame();
      EXPECT_EQ(outside(ui.app()), before) << "something outside the field changed";
      const bool ends =
          k.ends == KeyCase::Ends::Always || (k.ends == KeyCase::Ends::SingleLine && !f.multiline);
      EXPECT_EQ(field_active(), !ends);
      if (k.field) {
        EXPECT_TRUE(k.field(f, text_before, field_text())) << "field: " << field_text();
      }
    }
  }
}

// Typed at once after a double click on a layer's name, before the toolkit
// has given the new field the focus: the letters land in the name, none
// picks a tool.
TEST(TextFieldKeys, LettersTypedWhileTheFieldTakesTheFocusLandInIt) {
  for (const Field& f : {kFields[0], kFields[5]}) {
    SCOPED_TRACE(f.name);
    UiDriver ui(std::string(R"({"lang":"en"})"));
    Keyboard keyboard(ui);
    fill(ui.app());
    ui.frame();
    f.open(ui);
    const Tool tool = ui.app().tool;
    keyboard.type("aBI");
    ui.frame();
    EXPECT_EQ(ui.app().tool, tool);
    EXPECT_TRUE(field_active());
    EXPECT_TRUE(has(field_text(), "aBI")) << field_text();
  }
}

}  // namespace
}  // namespace morv
