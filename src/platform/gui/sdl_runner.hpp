// The windowing runner on SDL2 + OpenGL 3 + Dear ImGui: opens the one window,
// sleeps until input or a repaint request, and runs the application's
// per-frame step. Only this file and its .cpp know SDL.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/os/icon.hpp"
#include "platform/gui/frame_input.hpp"
#include "base/result.hpp"

struct ImFontAtlas;

namespace morv::platform {

struct WindowOptions {
  std::string title;
  int width = 1100;
  int height = 760;
  // The window manager's picture of the window, asked for once just after
  // the first frame is shown: it is no part of any frame, and making it and
  // sending its quarter megabyte to the window system held that frame back
  // by ten to twenty milliseconds. Without it the window has none.
  std::function<IconPicture()> icon;
  // The font atlas the toolkit context shares, asked for as the context is
  // made (it may still be in the making until then); it outlives
  // run_window. Without it the context has its own.
  std::function<ImFontAtlas*()> shared_fonts;
};

// What the runner drives. update() runs inside an ImGui frame.
class RunnerApp {
 public:
  virtual ~RunnerApp() = default;
  virtual void update(const FrameInput& input) = 0;
  // What the frame just drawn asks of the window (read after update).
  virtual const FrameOutput& frame_output() const = 0;
  // Nothing moves in the frame just drawn but a long job's progress: until
  // input comes, the next frames are spaced (frame_pace.hpp).
  virtual bool progress_only() const { return false; }
  // Between two frames, before the input of the next is gathered: the work
  // that may not happen inside a frame (loading fonts into the atlas).
  virtual void between_frames() {}
  // The loop is about to wait for input with no frame due: work that would
  // slow the frames showing a change (freeing what it replaced) goes now.
  virtual void at_rest() {}
  // Called when the window is closed normally, or when the app asks for
  // the close: true ends the run, false keeps the window open (the app asks
  // its question first and asks for the close again once answered).
  virtual bool on_exit() = 0;
  // The frame just begun found no memory for its drawing and was dropped:
  // the window shows the frame before. Said on the status line.
  virtual void frame_out_of_memory() {}
  // Background colour of the window behind the panels, RGBA 0..1.
  virtual void clear_color(float rgba[4]) const = 0;
};

struct WindowSize {
  int width = 0;
  int height = 0;
  bool operator==(const WindowSize&) const = default;
};

// The window's size at start: the size asked for, each side cut down to the
// screen's usable area (without panels and docks) when it is smaller; the
// size asked for when the area is unknown. The window stays resizable.
// "Dernière image gardée : mémoire insuffisante" / "Last picture kept: out
// of memory", what a frame short of memory says it left on screen.
std::string last_picture_kept_text();

WindowSize start_window_size(WindowSize wanted, std::optional<WindowSize> usable);

// Builds the application once the window and its GL context and ImGui
// context exist (fonts may be added to the atlas here).
using AppCreator = std::function<std::unique_ptr<RunnerApp>()>;

// Runs until the window closes. A failure to open the window or its context
// gives the window system's description.
Status run_window(const WindowOptions& options, const AppCreator& creator);

}  // namespace morv::platform

namespace morv::platform {

// After the font atlas changed between frames: the runner uploads it again
// before the next frame.
void request_font_texture_rebuild();

}  // namespace morv::platform
