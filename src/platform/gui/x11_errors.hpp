// Xlib's answer to a protocol error, made survivable for the whole process.
#pragma once

struct SDL_Window;

namespace morv {

// On X11, replaces Xlib's default error handler, which ends the process, by
// one that reports each kind of error once on the standard error and goes
// on. A request about a window another client destroyed in the meantime (a
// drag source that gave up waiting while a slow frame ran) is a normal race
// between clients, not a reason to end the editor and its unsaved work.
// Nothing on Wayland. Handlers that code installs around its own requests
// (the pen's) still take precedence while they stand.
void keep_x11_errors_survivable(SDL_Window* window);

}  // namespace morv
