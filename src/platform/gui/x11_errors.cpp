/*
 * Installs a process-wide Xlib error handler once the window proves to be an X11 one. The handler
 * remembers the pairs of error and request code it has met and prints only the first of each.
 */
#include "platform/gui/x11_errors.hpp"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <mutex>
#include <set>
#include <utility>

namespace morv {
namespace {

int report_once(Display* display, XErrorEvent* error) {
  static std::mutex mutex;
  static std::set<std::pair<int, int>> reported;
  const std::lock_guard lock(mutex);
  // The resource is not in the key, so the same failure on two windows prints one line.
  if (!reported.emplace(error->error_code, error->request_code).second) return 0;
  char text[256] = {};
  XGetErrorText(display, error->error_code, text, sizeof text);
  std::fprintf(stderr, "X error ignored: %s (request %d, resource 0x%lx)\n", text,
               error->request_code, error->resourceid);
  return 0;
}

}  // namespace

void keep_x11_errors_survivable(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  XSetErrorHandler(&report_once);
}

}  // namespace morv
