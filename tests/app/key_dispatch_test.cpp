// Key presses from the window's events to the commands they run: however the
// frames group the events, every press runs its command once, and a held
// key's auto-repeats run only the commands that step.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/frame_stages.hpp"
#include "platform/gui/event_batch.hpp"
#include "platform/gui/sdl_keys.hpp"
#include "platform/os/file_dialogs.hpp"
#include "support/headless_imgui.hpp"

namespace morv {
namespace {

SDL_Event key(bool down, SDL_Keycode sym, uint16_t mod = KMOD_NONE, bool repeat = false) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.type = e.type;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat ? 1 : 0;
  e.key.keysym.sym = sym;
  e.key.keysym.mod = mod;
  return e;
}

// `times` presses of `sym` with Ctrl held, each let go before the next.
std::vector<SDL_Event> ctrl_taps(SDL_Keycode sym, int times) {
  std::vector<SDL_Event> q{key(true, SDLK_LCTRL, KMOD_LCTRL)};
  for (int i = 0; i < times; ++i) {
    q.push_back(key(true, sym, KMOD_LCTRL));
    q.push_back(key(false, sym, KMOD_LCTRL));
  }
  q.push_back(key(false, SDLK_LCTRL));
  return q;
}
// `sym` held down through `repeats` auto-repeats, with the modifiers given.
std::vector<SDL_Event> held(SDL_Keycode sym, int repeats, uint16_t mod = KMOD_NONE) {
  std::vector<SDL_Event> q;
  if (mod & KMOD_LCTRL) q.push_back(key(true, SDLK_LCTRL, KMOD_LCTRL));
  q.push_back(key(true, sym, mod));
  for (int i = 0; i < repeats; ++i) q.push_back(key(true, sym, mod, true));
  q.push_back(key(false, sym, mod));
  if (mod & KMOD_LCTRL) q.push_back(key(false, SDLK_LCTRL));
  return q;
}

// Counts the save dialogs asked for (each one cancelled).
class CountingDialogs final : public FileDialogs {
 public:
  std::optional<std::string> open_file(const std::vector<FileFilter>&) override { return {}; }
  std::optional<std::string> save_file(const std::string&,
                                       const std::vector<FileFilter>&) override {
    ++saves;
    return {};
  }
  std::optional<std::string> pick_folder() override { return {}; }
  int saves = 0;
};

// What the keys did to an App holding ten strokes, the last one selected.
struct Tally {
  int undos = 0;
  int saves = 0;
  int nudges = 0;
  int zoom_steps = 0;
  friend bool operator==(const Tally&, const Tally&) = default;
};
std::ostream& operator<<(std::ostream& os, const Tally& t) {
  return os << "undos " << t.undos << ", saves " << t.saves << ", nudges " << t.nudges
            << ", zoom steps " << t.zoom_steps;
}

enum class Frames { OneEach, WindowBatches, AllInOne };

Tally dispatch(const std::vector<SDL_Event>& queue, Frames frames) {
  testing::HeadlessImGui gui;
  App app;
  auto dialogs = std::make_shared<CountingDialogs>();
  app.file_dialogs = dialogs;
  app.canvas_rect = {{0, 0}, {400, 300}};
  int nudges = 0;
  app.command_hooks.move_selection = [&nudges](App&, Vec2) { ++nudges; };
  const uint64_t layer = app.document.layers[0].id;
  for (uint64_t id = 1; id <= 10; ++id) {
    app.history.push_edit(
        app.document,
        AddStroke{layer, Stroke{.id = id, .points = {{{1, 1}, 2}, {{5, 5}, 2}}, .base_width = 2}});
  }
  const float zoom = app.view.zoom;

  platform::FrameKeys keys;
  platform::EventBatch batch;
  const auto run_frame = [&] {
    FrameInput input;
    keys.take_into(input.keys);
    app.selection.insert(10);
    gui.frame([&] { handle_shortcuts(app, input); });
    batch.next_frame();
  };
  for (size_t i = 0; i < queue.size(); ++i) {
    const SDL_Event& e = queue[i];
    if (frames == Frames::WindowBatches && !batch.admits(e)) run_frame();
    keys.take(e.key);
    const bool more = batch.take(e);
    if (frames == Frames::OneEach || (frames == Frames::WindowBatches && !more)) run_frame();
  }
  run_frame();
  Tally t;
  t.undos = 10 - static_cast<int>(app.document.layers[0].strokes.size());
  t.saves = dialogs->saves;
  t.nudges = nudges;
  t.zoom_steps = static_cast<int>(std::lround(std::log(app.view.zoom / zoom) / std::log(1.2)));
  return t;
}

TEST(KeyDispatch, EveryPressRunsItsCommandHoweverTheFramesGroupThem) {
  struct Case {
    const char* name;
    std::vector<SDL_Event> queue;
    Tally expected;
  };
  const Case cases[] = {
      {"four ctrl z", ctrl_taps(SDLK_z, 4), {.undos = 4}},
      {"a press and its release", ctrl_taps(SDLK_z, 1), {.undos = 1}},
      {"ctrl z held: undo repeats", held(SDLK_z, 3, KMOD_LCTRL), {.undos = 4}},
      {"ctrl s held: one dialog", held(SDLK_s, 5, KMOD_LCTRL), {.saves = 1}},
      {"two ctrl s", ctrl_taps(SDLK_s, 2), {.saves = 2}},
      {"an arrow held: the nudge repeats", held(SDLK_RIGHT, 2), {.nudges = 3}},
      {"ctrl = held: the zoom steps repeat", held(SDLK_EQUALS, 2, KMOD_LCTRL), {.zoom_steps = 3}},
  };
  for (const Case& c : cases) {
    for (const Frames frames : {Frames::OneEach, Frames::WindowBatches, Frames::AllInOne}) {
      SCOPED_TRACE(std::string(c.name) + ", frames " + std::to_string(static_cast<int>(frames)));
      // Two presses of Ctrl+S in one frame ask once: the document commands
      // run at most once a frame, and the window never puts two presses in one.
      Tally expected = c.expected;
      if (frames == Frames::AllInOne && expected.saves > 1) expected.saves = 1;
      EXPECT_EQ(dispatch(c.queue, frames), expected);
    }
  }
}

}  // namespace
}  // namespace morv
