#include "platform/gui/x11_pen.hpp"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include "platform/gui/pen_pressure.hpp"

namespace morv {
namespace {

// Xlib's error handler is one for the whole process (SDL has its own): ours
// is put in place only around our own requests, which are synchronised
// before it goes, so that a device unplugged between the list and the
// selection is an error noted here rather than the end of the editor.
int g_trapped_errors = 0;

int note_error(Display*, XErrorEvent*) {
  ++g_trapped_errors;
  return 0;
}

class ErrorTrap {
 public:
  explicit ErrorTrap(Display* display) : display_(display) {
    g_trapped_errors = 0;
    previous_ = XSetErrorHandler(&note_error);
  }
  ~ErrorTrap() {
    XSync(display_, False);
    XSetErrorHandler(previous_);
  }
  ErrorTrap(const ErrorTrap&) = delete;
  ErrorTrap& operator=(const ErrorTrap&) = delete;

 private:
  Display* display_;
  int (*previous_)(Display*, XErrorEvent*) = nullptr;
};

}  // namespace

struct X11PenInput::Connection {
  Display* display = nullptr;
  Window window = 0;
  int opcode = 0;
  std::vector<PenAxis> pens;
  PenForces forces;

  ~Connection() {
    if (display) XCloseDisplay(display);
  }

  // Lists the devices and selects the pens' events on the window; called at
  // the start and whenever the device list changes.
  void select_pens() {
    ErrorTrap trap(display);
    const Atom pressure = XInternAtom(display, kPressureAxisLabel, True);
    int count = 0;
    XIDeviceInfo* devices = XIQueryDevice(display, XIAllDevices, &count);
    std::vector<PenAxis> found = find_pen_axes(devices, count, pressure);
    if (devices) XIFreeDeviceInfo(devices);
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_Motion);
    XISetMask(bits, XI_ButtonPress);
    XISetMask(bits, XI_ButtonRelease);
    for (const PenAxis& pen : found) {
      XIEventMask mask{pen.device, static_cast<int>(sizeof bits), bits};
      XISelectEvents(display, window, &mask, 1);
    }
    pens = std::move(found);
    forces.reset();
  }
};

X11PenInput::X11PenInput(std::unique_ptr<Connection> connection)
    : connection_(std::move(connection)) {}

X11PenInput::~X11PenInput() = default;

std::unique_ptr<X11PenInput> X11PenInput::open(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
    return nullptr;
  }
  auto connection = std::make_unique<Connection>();
  connection->display = XOpenDisplay(DisplayString(info.info.x11.display));
  if (!connection->display) return nullptr;
  connection->window = info.info.x11.window;
  int event = 0, error = 0;
  if (!XQueryExtension(connection->display, "XInputExtension", &connection->opcode, &event,
                       &error)) {
    return nullptr;
  }
  int major = 2, minor = 0;
  if (XIQueryVersion(connection->display, &major, &minor) != Success || major < 2) return nullptr;
  {
    ErrorTrap trap(connection->display);
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_HierarchyChanged);
    XIEventMask mask{XIAllDevices, static_cast<int>(sizeof bits), bits};
    XISelectEvents(connection->display, DefaultRootWindow(connection->display), &mask, 1);
  }
  connection->select_pens();
  return std::unique_ptr<X11PenInput>(new X11PenInput(std::move(connection)));
}

void X11PenInput::drain_into(std::vector<float>& forces) {
  Connection& c = *connection_;
  bool devices_changed = false;
  // XPending reads what has arrived without waiting for more.
  while (XPending(c.display) > 0) {
    XEvent event;
    XNextEvent(c.display, &event);
    XGenericEventCookie& cookie = event.xcookie;
    if (cookie.type != GenericEvent || cookie.extension != c.opcode) continue;
    if (!XGetEventData(c.display, &cookie)) continue;
    if (cookie.evtype == XI_HierarchyChanged) {
      devices_changed = true;
    } else if (const std::optional<PenReading> reading = read_pen_event(
                   c.pens, cookie.evtype, *static_cast<const XIDeviceEvent*>(cookie.data))) {
      c.forces.take(*reading);
    }
    XFreeEventData(c.display, &cookie);
  }
  if (devices_changed) c.select_pens();
  c.forces.frame_into(forces);
}

void X11PenInput::reset() { connection_->forces.reset(); }

}  // namespace morv
