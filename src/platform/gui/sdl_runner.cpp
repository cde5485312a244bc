#include "platform/gui/sdl_runner.hpp"

#include <SDL.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "backends/imgui_impl_opengl3.h"
#include "backends/imgui_impl_sdl.h"
#include "base/i18n.hpp"
#include "base/labelled.hpp"
#include "imgui.h"
#include "platform/gui/event_batch.hpp"
#include "platform/gui/font_texture.hpp"
#include "platform/gui/frame_look.hpp"
#include "platform/gui/frame_pace.hpp"
#include "platform/gui/gl_texture_store.hpp"
#include "platform/gui/guarded_frame.hpp"
#include "platform/gui/repaint.hpp"
#include "platform/gui/screenshot.hpp"
#include "platform/gui/sdl_keys.hpp"
#include "platform/gui/touch_input.hpp"
#include "platform/gui/x11_errors.hpp"
#include "platform/gui/x11_pen.hpp"
#include "platform/os/env.hpp"
#include "platform/os/file_io.hpp"
#include "platform/os/latest_file_writer.hpp"
#include "platform/os/slot_blocks.hpp"

namespace morv::platform {
namespace {

// For the window scripts (MORV_IDLE_MARK names a file): each time the loop
// is about to wait with every input handled and its frames drawn, the wall
// time at which it last found no event pending. A script that sent input
// before that time knows the editor has taken it in, even while an
// animation (marching ants, a caret) keeps it drawing and its processor
// time never stops moving.
class IdleMark {
 public:
  static std::unique_ptr<IdleMark> from_environment() {
    std::optional<std::string> path = process_env().get("MORV_IDLE_MARK");
    if (!path || path->empty()) return nullptr;
    return std::make_unique<IdleMark>(std::move(*path));
  }
  explicit IdleMark(std::string path) : file_(std::move(path)) {}
  void note_waiting() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    SDL_PumpEvents();
    if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) != 0) return;
    char text[48];
    std::snprintf(text, sizeof text, "%lld.%09ld\n", static_cast<long long>(now.tv_sec),
                  now.tv_nsec);
    // Written at every step of an animation, so by the file's own writer.
    file_.replace_with(text);
  }

 private:
  LatestFileWriter file_;
};

std::atomic<uint32_t> g_wake_event{0};
std::atomic<bool> g_rebuild_fonts{false};

void push_wake_event() {
  const uint32_t type = g_wake_event.load();
  if (type == 0) return;
  SDL_Event e{};
  e.type = type;
  SDL_PushEvent(&e);
}

struct Window {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  ~Window() {
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
  }
};

// Single-sampled: a multisampled window costs every pixel of every draw
// four times over on a software driver (twice a frame's time, panels and
// text included), where only the strokes' edges need it; those are smoothed
// where they are drawn (gl_smoothed_draws.hpp, gl_stroke_scratch.hpp).
SDL_Window* create_window(const WindowOptions& options) {
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
  std::optional<WindowSize> usable;
  SDL_Rect bounds{};
  if (SDL_GetDisplayUsableBounds(0, &bounds) == 0) usable = WindowSize{bounds.w, bounds.h};
  const WindowSize size = start_window_size({options.width, options.height}, usable);
  return SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                          size.width, size.height,
                          SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE);
}

// The pointer as the interface sees it. The touch screen's emulated mouse is
// withheld from a pinch on until the next touch press, so that two fingers
// never draw; the buttons are kept from the events (the toolkit's backend
// would poll the emulated ones), a press shorter than a frame still showing
// for one frame. Each press and release is read in a batch of its own, so
// that a slow frame taking in a whole drag or a double click still shows the
// toolkit each press where it happened, the moves after it and then the
// release; and a press counts as a double click by the time between the
// events (SDL's count), not between the frames that show them.
struct PointerState {
  std::optional<ImVec2> pos;  // window position from motion events; none outside
  bool down[3] = {false, false, false};
  bool pressed[3] = {false, false, false};  // went down since the last frame
  int clicks[3] = {0, 0, 0};                // SDL's count for the latest press
  bool touch_withheld = false;
  bool touch_pointer = false;  // the latest button event came from a finger
};

int button_index(uint8_t sdl_button) {
  switch (sdl_button) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_RIGHT:
      return 1;
    case SDL_BUTTON_MIDDLE:
      return 2;
    default:
      return -1;
  }
}

struct InputFeed {
  FrameInput input;
  PointerState pointer;
  TouchGestures gestures;
  TouchForceFilter forces;
  FrameKeys keys;
  std::optional<SDL_Event> held;  // an event kept for the next frame
  EventBatch batch;
};

Vec2 finger_points(SDL_Window* window, float x, float y) {
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  return {x * static_cast<float>(w), y * static_cast<float>(h)};
}

void take_finger_event(const SDL_Event& e, SDL_Window* window, InputFeed& feed) {
  const SDL_TouchFingerEvent& f = e.tfinger;
  const Vec2 pos = finger_points(window, f.x, f.y);
  const bool was_pinching = feed.gestures.pinching();
  if (e.type == SDL_FINGERDOWN) feed.gestures.finger_down(f.touchId, f.fingerId, pos);
  if (e.type == SDL_FINGERMOTION) feed.gestures.finger_motion(f.touchId, f.fingerId, pos);
  if (e.type == SDL_FINGERUP) feed.gestures.finger_up(f.touchId, f.fingerId);
  if (e.type != SDL_FINGERUP) {
    if (const auto force = feed.forces.force(f.touchId, f.pressure)) {
      feed.input.touch_forces.push_back(*force);
    }
  }
  if (feed.gestures.pinching() && !was_pinching) {
    feed.pointer.touch_withheld = true;
    // A finger that was drawing lets go as the pinch begins.
    if (feed.pointer.touch_pointer) feed.pointer.down[0] = false;
  }
}

// Mouse events of the touch screen's emulation while they are withheld.
bool withheld(const SDL_Event& e, InputFeed& feed) {
  uint32_t which = 0;
  switch (e.type) {
    case SDL_MOUSEMOTION:
      which = e.motion.which;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      which = e.button.which;
      break;
    case SDL_MOUSEWHEEL:
      which = e.wheel.which;
      break;
    default:
      return false;
  }
  if (which != SDL_TOUCH_MOUSEID) return false;
  if (e.type == SDL_MOUSEBUTTONDOWN && !feed.gestures.pinching())
    feed.pointer.touch_withheld = false;
  return feed.pointer.touch_withheld || feed.gestures.pinching();
}

// Reads one event into the frame input; returns false for the close request.
bool take_event(const SDL_Event& e, SDL_Window* window, InputFeed& feed, bool& had_input) {
  if (e.type == g_wake_event.load()) return true;
  had_input = true;
  FrameInput& input = feed.input;
  switch (e.type) {
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      take_finger_event(e, window, feed);
      break;
    default:
      break;
  }
  if (withheld(e, feed)) return true;
  if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) {
    feed.keys.take(e.key);
  } else {
    ImGui_ImplSDL2_ProcessEvent(&e);
  }
  switch (e.type) {
    case SDL_MOUSEMOTION:
      feed.pointer.pos = ImVec2(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (const int b = button_index(e.button.button); b >= 0) {
        const bool down = e.type == SDL_MOUSEBUTTONDOWN;
        feed.pointer.down[b] = down;
        if (down) {
          feed.pointer.pressed[b] = true;
          feed.pointer.clicks[b] = e.button.clicks;
        }
        feed.pointer.touch_pointer = e.button.which == SDL_TOUCH_MOUSEID;
      }
      break;
    case SDL_MOUSEWHEEL: {
      const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      add_wheel(input, e.wheel.preciseX * flip, e.wheel.preciseY * flip,
                (feed.keys.mods() & KMOD_CTRL) != 0);
      break;
    }
    case SDL_QUIT:
      return false;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE && e.window.windowID == SDL_GetWindowID(window)) {
        return false;
      }
      if (e.window.event == SDL_WINDOWEVENT_LEAVE) feed.pointer.pos.reset();
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) input.focus_lost = true;
      break;
    case SDL_DROPFILE:
      if (e.drop.file) {
        input.dropped_files.emplace_back(e.drop.file);
        SDL_free(e.drop.file);
      }
      break;
    default:
      break;
  }
  return true;
}

void fill_frame_state(SDL_Window* window, InputFeed& feed) {
  FrameInput& input = feed.input;
  feed.keys.take_into(input.keys);
  for (int b = 0; b < 3; ++b) input.pointer_down[b] = feed.pointer.down[b];
  input.touch_pointer = feed.pointer.touch_pointer;
  input.space_down = SDL_GetKeyboardState(nullptr)[SDL_SCANCODE_SPACE] != 0;
  feed.gestures.take_into(input);
  int w = 0, h = 0, dw = 0, dh = 0;
  SDL_GetWindowSize(window, &w, &h);
  SDL_GL_GetDrawableSize(window, &dw, &dh);
  input.pixels_per_point = w > 0 ? static_cast<float>(dw) / static_cast<float>(w) : 1.0f;
}

// The pointer state after the backend's own polling, which cannot tell the
// touch screen's emulated mouse apart.
void override_toolkit_pointer(PointerState& pointer) {
  ImGuiIO& io = ImGui::GetIO();
  // The backend reads the pointer from the global mouse state, which X11
  // updates only from XInput2 raw events; a server that sends none (a
  // virtual one, synthetic input) would leave the pointer where it was.
  // Motion events always carry it.
  if (pointer.pos && io.MousePos.x > -FLT_MAX) io.MousePos = *pointer.pos;
  for (int b = 0; b < 3; ++b) {
    io.MouseDown[b] = pointer.down[b] || pointer.pressed[b];
    // A press the toolkit takes as a click (the button was up last frame):
    // it counts it as repeated when the last one is less than its
    // double-click time before this frame, so it is given SDL's verdict.
    if (pointer.pressed[b] && io.MouseDownDuration[b] < 0.0f) {
      const int clicks = pointer.clicks[b];
      io.MouseClickedLastCount[b] = static_cast<ImU16>(clicks > 1 ? clicks - 1 : 0);
      io.MouseClickedTime[b] = clicks > 1 ? ImGui::GetTime() + io.DeltaTime : -1e9;
    }
    pointer.pressed[b] = false;
  }
}

// The frame's cursor request: the toolkit stops setting cursors while one is
// asked for. SDL has no closed hand: grabbing shows the all-directions arrows.
class CursorOutput {
 public:
  ~CursorOutput() {
    for (SDL_Cursor* c : cursors_) {
      if (c) SDL_FreeCursor(c);
    }
  }
  void apply(const std::optional<PointerCursor>& cursor) {
    ImGuiIO& io = ImGui::GetIO();
    if (!cursor) {
      io.ConfigFlags &= ~ImGuiConfigFlags_NoMouseCursorChange;
      return;
    }
    io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
    const auto i = static_cast<size_t>(*cursor);
    if (i >= cursors_.size()) return;
    if (!cursors_[i]) cursors_[i] = SDL_CreateSystemCursor(system_cursor(*cursor));
    if (cursors_[i]) SDL_SetCursor(cursors_[i]);
  }

 private:
  static SDL_SystemCursor system_cursor(PointerCursor c) {
    switch (c) {
      case PointerCursor::Arrow:
        return SDL_SYSTEM_CURSOR_ARROW;
      case PointerCursor::Grabbing:
        return SDL_SYSTEM_CURSOR_SIZEALL;
    }
    return SDL_SYSTEM_CURSOR_ARROW;
  }
  std::array<SDL_Cursor*, 2> cursors_{};
};

void set_window_icon(SDL_Window* window, const IconPicture& picture) {
  if (picture.size == 0 || picture.rgba.size() != size_t{picture.size} * picture.size * 4) return;
  const int side = static_cast<int>(picture.size);
  SDL_Surface* icon =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(picture.rgba.data()), side, side,
                                         32, side * 4, SDL_PIXELFORMAT_RGBA32);
  if (!icon) return;
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

// The start-up benchmark's seam: with MORV_FIRST_FRAME_STAMP naming a file,
// the monotonic clock (nanoseconds, a system-wide clock the starting process
// reads too) at the end of the first frame swapped is written there.
long long monotonic_ns() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

void write_first_frame_stamp(const std::string& path) {
  (void)write_file_atomically(path, std::to_string(monotonic_ns()) + "\n");
}

// The frame-time seam of the measuring scripts: with MORV_FRAME_TIMES naming
// a file, the start and end of every frame (monotonic nanoseconds, from the
// end of the wait for input to the end of the swap, or of the frame's work
// when it would show what the window shows and is not drawn) and whether a
// long job still ran after it (1 or 0) are handed to the file's writer, one
// frame a line, whenever the loop goes back to waiting, and every quarter
// second while it does not: a slow renderer fed by a held key's repeats can
// draw for as long as the key is held.
class FrameTimes {
 public:
  static std::unique_ptr<FrameTimes> from_environment() {
    auto path = process_env().get("MORV_FRAME_TIMES");
    if (!path || path->empty()) return nullptr;
    return std::make_unique<FrameTimes>(std::move(*path));
  }
  explicit FrameTimes(std::string path) : file_(std::move(path)) {}
  void add(long long start, long long end, bool job_running) {
    text_ += std::to_string(start) + " " + std::to_string(end) + (job_running ? " 1\n" : " 0\n");
    dirty_ = true;
    if (end - written_at_ >= 250'000'000LL) flush();
  }
  void flush() {
    if (dirty_) file_.replace_with(text_);
    dirty_ = false;
    written_at_ = monotonic_ns();
  }

 private:
  LatestFileWriter file_;
  std::string text_;
  bool dirty_ = false;
  long long written_at_ = 0;
};

}  // namespace

void request_font_texture_rebuild() { g_rebuild_fonts.store(true); }

WindowSize start_window_size(WindowSize wanted, std::optional<WindowSize> usable) {
  if (!usable || usable->width <= 0 || usable->height <= 0) return wanted;
  return {std::min(wanted.width, usable->width), std::min(wanted.height, usable->height)};
}

std::string last_picture_kept_text() {
  return labelled(tr("Dernière image gardée", "Last picture kept"), out_of_memory_text());
}

namespace {

// The app said yes to the close: its background work ends in its
// destructor, and the documents it frees are the process's last use of
// their memory, which the system takes back with the process.
Status end_run(std::unique_ptr<RunnerApp>& app) {
  SlotBlocks::keep_memory_until_exit();
  app.reset();
  return Status::success();
}

// Draws the frame's draw data over `clear` and shows it; the back buffer's
// pixels when the app asked for a screenshot.
std::optional<ScreenCapture> draw_frame(SDL_Window* window, RunnerApp& app, const float clear[4]) {
  const ImGuiIO& io = ImGui::GetIO();
  glViewport(0, 0, static_cast<int>(io.DisplaySize.x * io.DisplayFramebufferScale.x),
             static_cast<int>(io.DisplaySize.y * io.DisplayFramebufferScale.y));
  glClearColor(clear[0], clear[1], clear[2], clear[3]);
  glClear(GL_COLOR_BUFFER_BIT);
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  std::optional<ScreenCapture> screenshot;
  if (app.frame_output().screenshot_wanted) {
    int draw_w = 0, draw_h = 0;
    SDL_GL_GetDrawableSize(window, &draw_w, &draw_h);
    screenshot = read_back_buffer(draw_w, draw_h);
  }
  SDL_GL_SwapWindow(window);
  return screenshot;
}

// The window's title says that the picture is the last one while frames
// find no memory to draw, when the status line cannot.
class FrameMemoryTitle {
 public:
  FrameMemoryTitle(SDL_Window* window, std::string title)
      : window_(window), title_(std::move(title)) {}
  void show(FrameEnd end) {
    const bool short_of_memory = end == FrameEnd::OutOfMemory;
    if (short_of_memory == shown_) return;
    shown_ = short_of_memory;
    const std::string text =
        shown_ ? title_ + " — " + last_picture_kept_text() : title_;
    SDL_SetWindowTitle(window_, text.c_str());
  }

 private:
  SDL_Window* window_;
  std::string title_;
  bool shown_ = false;
};

}  // namespace

Status run_window(const WindowOptions& options, const AppCreator& creator) {
  // A killed editor must die by the signal and keep its recovery file, so SDL
  // must not turn SIGINT/SIGTERM into a clean quit.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // Only a window system the user can see: when the display cannot be
  // reached, SDL would otherwise go on to a driver that draws nowhere, and
  // the editor would run unseen instead of saying so. A driver named in
  // SDL_VIDEODRIVER still wins over this hint.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,wayland");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return Error{SDL_GetError()};
  struct SdlQuit {
    ~SdlQuit() { SDL_Quit(); }
  } sdl_quit;

  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

  Window win;
  win.window = create_window(options);
  if (!win.window) return Error{SDL_GetError()};
  win.context = SDL_GL_CreateContext(win.window);
  if (!win.context) return Error{SDL_GetError()};
  SDL_GL_MakeCurrent(win.window, win.context);
  SDL_GL_SetSwapInterval(1);  // vsync where the driver offers it

  IMGUI_CHECKVERSION();
  use_throwing_toolkit_allocator();
  ImGui::CreateContext(options.shared_fonts ? options.shared_fonts() : nullptr);
  struct ImGuiTeardown {
    ~ImGuiTeardown() { ImGui::DestroyContext(); }
  } imgui_teardown;
  ImGui::GetIO().IniFilename = nullptr;
  if (!ImGui_ImplSDL2_InitForOpenGL(win.window, win.context)) return Error{"ImGui SDL2 backend"};
  struct SdlBackend {
    ~SdlBackend() { ImGui_ImplSDL2_Shutdown(); }
  } sdl_backend;
  if (!ImGui_ImplOpenGL3_Init("#version 330 core")) return Error{"ImGui OpenGL3 backend"};
  struct GlBackend {
    ~GlBackend() { ImGui_ImplOpenGL3_Shutdown(); }
  } gl_backend;
  FontTexture font_texture;
  (void)create_device_objects(font_texture);

  g_wake_event.store(SDL_RegisterEvents(1));
  set_repaint_waker(&push_wake_event);
  struct WakerReset {
    ~WakerReset() { set_repaint_waker(nullptr); }
  } waker_reset;

  keep_x11_errors_survivable(win.window);
  // A tablet pen's pressure, which SDL does not report; none on Wayland or
  // without XInput2, where widths follow the pointer's speed.
  const std::unique_ptr<X11PenInput> pen = X11PenInput::open(win.window);
  std::unique_ptr<RunnerApp> app = creator();
  InputFeed feed;
  CursorOutput cursor_output;
  FrameMemoryTitle title(win.window, options.title);
  const std::unique_ptr<IdleMark> idle_mark = IdleMark::from_environment();
  std::optional<std::string> first_frame_stamp = process_env().get("MORV_FIRST_FRAME_STAMP");
  std::unique_ptr<FrameTimes> frame_times = FrameTimes::from_environment();
  bool icon_set = false;
  // The look of the last frame drawn: a frame that would show the same is
  // not drawn again, the window keeping its pixels. Only where the window is
  // drawn on the processor: a GPU draws it for next to nothing, and its
  // swap may be what paces frames asked for back to back.
  FrameLook shown;
  const bool keeps_unchanged_frames = gl_renderer_is_software();
  int frames_due = 1;
  bool progress_only = false;
  long long last_frame_start = 0;
  const auto next_frame_wait = [&] {
    return frame_wait({frames_due, seconds_until_repaint(), progress_only,
                       static_cast<double>(monotonic_ns() - last_frame_start) / 1e9});
  };
  for (;;) {
    SDL_Event e;
    bool got;
    if (feed.held) {
      e = *feed.held;
      feed.held.reset();
      got = true;
    } else if (frames_due > 0) {
      got = SDL_PollEvent(&e) != 0;
    } else {
      const double wait = next_frame_wait();
      if (wait <= 0.0) {
        frames_due = 1;
        got = SDL_PollEvent(&e) != 0;
      } else {
        app->at_rest();
        if (idle_mark) idle_mark->note_waiting();
        if (frame_times) frame_times->flush();
        got = wait > 1e6 ? SDL_WaitEvent(&e) != 0
                         : SDL_WaitEventTimeout(&e, static_cast<int>(std::ceil(wait * 1000.0))) != 0;
      }
    }
    bool had_input = false;
    bool keep_running = true;
    // A wake only ends the wait: whoever woke set the deadline first, and a
    // deadline still ahead (an animation's next step, asked for by the frame
    // that just ran) is waited for rather than drawn at once.
    // Reads one event, or holds it and ends the batch; false once it ends.
    const auto read_event = [&](const SDL_Event& event) {
      if (!feed.batch.admits(event)) {
        feed.held = event;
        had_input = true;
        return false;
      }
      const bool more = feed.batch.take(event);
      keep_running = take_event(event, win.window, feed, had_input);
      return keep_running && more;
    };
    if (got && read_event(e)) {
      while (SDL_PollEvent(&e) && read_event(e)) {
      }
    }
    if (!keep_running) {
      if (app->on_exit()) return end_run(app);
      frames_due = std::max(frames_due, kFramesAfterInput);
    }
    // The toolkit settles hover and active state a frame late: after input,
    // run two more frames.
    if (had_input) frames_due = kFramesAfterInput;
    // A wake that comes before the pace allows only ends this wait: the
    // next one lasts until the frame is due.
    if (frames_due == 0 && next_frame_wait() <= 0.0) frames_due = 1;
    if (frames_due == 0) continue;
    --frames_due;
    clear_due_repaints();
    const long long frame_start = monotonic_ns();
    last_frame_start = frame_start;

    app->between_frames();
    if (g_rebuild_fonts.exchange(false) && !font_texture.upload(*ImGui::GetIO().Fonts)) {
      note_texture_written();
      ImGui_ImplOpenGL3_DestroyFontsTexture();
      ImGui_ImplOpenGL3_CreateFontsTexture();
    }
    fill_frame_state(win.window, feed);
    if (pen) {
      if (feed.input.focus_lost) pen->reset();
      pen->drain_into(feed.input.touch_forces);
    }
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    override_toolkit_pointer(feed.pointer);
    feed.batch.next_frame();
    // A frame that finds no memory for its drawing draws nothing: the
    // window keeps the last picture, its title says why, and the frames go
    // on (a close is still read between them).
    const FrameEnd end = run_guarded_frame([&] {
      // Read once the frame has begun: before, the toolkit still answers for
      // the frame before last, and a key typed just after a field closed
      // would be kept from the shortcuts.
      feed.input.keys.focus = ImGui::GetIO().WantTextInput;
      feed.input.time = ImGui::GetTime();
      if (had_input) feed.input.last_input_time = feed.input.time;
      app->update(feed.input);
      // Read after drawing; a wanted screenshot stays wanted until a later
      // frame answers it.
      cursor_output.apply(app->frame_output().cursor);
      progress_only = app->progress_only();
    });
    title.show(end);
    std::optional<ScreenCapture> screenshot;
    if (end == FrameEnd::Drawn) {
      float clear[4];
      app->clear_color(clear);
      const ImDrawData* data = ImGui::GetDrawData();
      const FrameLook look =
          keeps_unchanged_frames && data != nullptr ? look_of(*data, clear) : FrameLook{};
      // Input may have uncovered the window, or want its pixels anew.
      if (had_input || app->frame_output().screenshot_wanted || !look.same_as(shown)) {
        screenshot = draw_frame(win.window, *app, clear);
        shown = look;
      }
      // The picture of this frame goes to the next one, which runs for it.
      if (screenshot) frames_due = std::max(frames_due, 1);
    } else {
      app->frame_out_of_memory();
    }
    if (end == FrameEnd::Drawn && app->frame_output().close_wanted && app->on_exit()) {
      return end_run(app);
    }
    if (first_frame_stamp) write_first_frame_stamp(*std::exchange(first_frame_stamp, {}));
    if (!icon_set) {
      icon_set = true;
      if (options.icon) set_window_icon(win.window, options.icon());
    }
    if (frame_times) frame_times->add(frame_start, monotonic_ns(), progress_only);
    feed.input.dropped_files.clear();
    feed.input.touch_forces.clear();
    feed.input.scroll_delta = {};
    feed.input.zoom_factor = 1.0f;
    feed.input.focus_lost = false;
    feed.input.screenshot = std::move(screenshot);
  }
}

}  // namespace morv::platform
