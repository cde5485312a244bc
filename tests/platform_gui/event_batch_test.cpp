/*
 * Feeds queued SDL events through EventBatch and checks how they are split into frames, since the
 * toolkit samples key and button state once a frame and would miss a press and release that arrive
 * together. Small builders make the events, and read_queue plays the window loop over them. The
 * first test compares only the frame sizes; the second types a layer's new name into the real side
 * panel and reads the result from the document.
 */
#include "platform/gui/event_batch.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/ui_driver.hpp"

namespace morv::platform {
namespace {

// The modifiers are those held once the event has happened: Ctrl's own press carries KMOD_LCTRL,
// its release none.
SDL_Event key(bool down, SDL_Scancode code, uint16_t mod = KMOD_NONE) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.type = e.type;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = code;
  e.key.keysym.mod = mod;
  return e;
}
SDL_Event repeat(SDL_Scancode code) {
  SDL_Event e = key(true, code);
  e.key.repeat = 1;
  return e;
}
SDL_Event text(const char* typed) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  // The event starts zeroed and the last byte is never written, so the text stays terminated even
  // when it is cut.
  std::strncpy(e.text.text, typed, sizeof e.text.text - 1);
  return e;
}
SDL_Event move() {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  return e;
}
SDL_Event button(bool down) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = SDL_BUTTON_LEFT;
  return e;
}

// Reads the queue as the window loop does: each frame takes in what the
// batch admits, then `frame` runs. Returns the number of events of each frame.
template <class Frame>
std::vector<size_t> read_queue(const std::vector<SDL_Event>& queue, Frame&& frame) {
  EventBatch batch;
  std::vector<size_t> sizes;
  size_t next = 0;
  while (next < queue.size()) {
    const size_t first = next;
    // A frame ends in two ways: admits() refuses an event, which stays at the head of the queue
    // for the next frame, or take() returns false once the event is in. A move followed by a
    // button press ends the first way. The loop finishes only if a batch admits something after
    // next_frame(), as next would otherwise stand still.
    while (next < queue.size() && batch.admits(queue[next])) {
      const SDL_Event& e = queue[next++];
      if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) key_into_toolkit(e.key);
      if (e.type == SDL_TEXTINPUT) ImGui::GetIO().AddInputCharactersUTF8(e.text.text);
      if (!batch.take(e)) break;
    }
    sizes.push_back(next - first);
    batch.next_frame();
    frame();
  }
  return sizes;
}

TEST(EventBatch, EachKeyAndButtonEventHasAFrameOfItsOwn) {
  struct Case {
    const char* name;
    std::vector<SDL_Event> queue;
    std::vector<size_t> frames;
  };
  // The numbers are events per frame and add up to the queue's length. Text joins the press before
  // it, moves and text share a frame freely, and repeats change no key state, so a held key's
  // press, two repeats and three texts make one frame of 6, with the release alone after it.
  const Case cases[] = {
      {"a chord",
       {key(true, SDL_SCANCODE_LCTRL, KMOD_LCTRL), key(true, SDL_SCANCODE_A, KMOD_LCTRL),
        key(false, SDL_SCANCODE_A, KMOD_LCTRL), key(false, SDL_SCANCODE_LCTRL)},
       {1, 1, 1, 1}},
      {"a key's text comes with its press",
       {key(true, SDL_SCANCODE_A), text("a"), key(false, SDL_SCANCODE_A), key(true, SDL_SCANCODE_A),
        text("a"), key(false, SDL_SCANCODE_A)},
       {2, 1, 2, 1}},
      {"a click between moves",
       {move(), button(true), move(), move(), button(false)},
       {1, 1, 2, 1}},
      {"a press then a click", {key(true, SDL_SCANCODE_A), text("a"), button(true)}, {2, 1}},
      {"text and moves alone", {text("é"), move(), text("t"), move()}, {4}},
      {"the repeats of a held key",
       {key(true, SDL_SCANCODE_A), text("a"), repeat(SDL_SCANCODE_A), text("a"),
        repeat(SDL_SCANCODE_A), text("a"), key(false, SDL_SCANCODE_A)},
       {6, 1}},
  };
  // read_queue writes into the toolkit's input state, so a context must exist even though nothing
  // is drawn.
  testing::HeadlessImGui gui;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read_queue(c.queue, [] {}), c.frames);
  }
}

// The keys of a whole rename (Ctrl+A, the new name, Enter) queued while one
// slow frame ran: read in one frame, the toolkit would see Ctrl+A, the
// Shift of the capital and Enter neither pressed nor held.
TEST(EventBatch, KeysTypedDuringOneSlowFrameAllReachTheField) {
  testing::UiDriver ui;
  // The keys the window's backend maps, by the window system's key codes.
  ImGuiIO& io = ImGui::GetIO();
  io.KeyMap[ImGuiKey_A] = SDL_SCANCODE_A;
  io.KeyMap[ImGuiKey_Enter] = SDL_SCANCODE_RETURN;
  io.KeyMap[ImGuiKey_Escape] = SDL_SCANCODE_ESCAPE;
  io.KeyMap[ImGuiKey_Tab] = SDL_SCANCODE_TAB;
  constexpr std::string_view kSide = "##morv_side";
  ui.click("active_layer_name", kSide);
  ASSERT_TRUE(io.WantTextInput);

  // Ctrl+A selects the old name, so the F typed next replaces it. If the chord were lost, the old
  // text would remain in the final name.
  std::vector<SDL_Event> queue = {
      key(true, SDL_SCANCODE_LCTRL, KMOD_LCTRL), key(true, SDL_SCANCODE_A, KMOD_LCTRL),
      key(false, SDL_SCANCODE_A, KMOD_LCTRL), key(false, SDL_SCANCODE_LCTRL)};
  queue.push_back(key(true, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT));
  queue.push_back(key(true, SDL_SCANCODE_F, KMOD_LSHIFT));
  queue.push_back(text("F"));
  queue.push_back(key(false, SDL_SCANCODE_F, KMOD_LSHIFT));
  queue.push_back(key(false, SDL_SCANCODE_LSHIFT));
  for (const char c : std::string("ondation")) {
    // SDL's letter scancodes run in order from A to Z, so 'o' is SDL_SCANCODE_A + 14.
    const auto code = static_cast<SDL_Scancode>(SDL_SCANCODE_A + (c - 'a'));
    const char typed[2] = {c, '\0'};
    queue.push_back(key(true, code));
    queue.push_back(text(typed));
    queue.push_back(key(false, code));
  }
  queue.push_back(key(true, SDL_SCANCODE_RETURN));
  queue.push_back(key(false, SDL_SCANCODE_RETURN));
  // Every batch is followed by a full interface frame, so the field handles each key change before
  // the next one arrives.
  read_queue(queue, [&] { ui.frame(); });
  ui.frame();
  const App& app = ui.app();
  const Layer* layer = active_layer_or_none(app.document);
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->name, "Fondation");
  EXPECT_FALSE(io.WantTextInput) << "Enter let go of the field";
  EXPECT_FALSE(io.KeyCtrl || io.KeyShift);
}

}  // namespace
}  // namespace morv::platform
