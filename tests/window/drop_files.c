/* Drags files onto a window as a desktop file manager does, through the
 * XDND protocol: owns XdndSelection, sends XdndEnter (text/uri-list),
 * XdndPosition at a root point and XdndDrop, answers the target's request
 * for the selection with "file://PATH\r\n" lines and waits for
 * XdndFinished. Usage: drop_files [--leave] WINDOW_ID X Y PATH...
 * Exit 0 once the target has finished; 4 when it refused, its window went
 * away or it stayed silent past the time limit.
 * With --leave it sends the three messages at once and goes, its window
 * destroyed, as a source that gave up on a busy target does: exit 0. */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <time.h>

static Display* d;
static Window source, target;

/* A starved machine running the sanitizer build can keep the editor from
 * its events for tens of seconds; the limit only ends a hung drop. */
static const double kLimitSeconds = 60.0;

/* Xlib's own handler ends the process on any error, with no word of which
 * step failed; the editor keeps going on its errors, and so does this
 * program: each request that can fail is synchronised and its error, noted
 * here, is said with the step that made it. */
static XErrorEvent last_error;

static int note_error(Display* display, XErrorEvent* error) {
  (void)display;
  last_error = *error;
  return 0;
}

/* The error of the requests since the last call, Success when none failed. */
static int error_since(void) {
  XSync(d, False);
  const int code = last_error.error_code;
  last_error.error_code = Success;
  return code;
}

static void say_error(const char* step, Window window, int code) {
  char text[128] = "";
  XGetErrorText(d, code, text, sizeof text);
  fprintf(stderr, "drop_files: %s (window 0x%lx): %s\n", step, (unsigned long)window, text);
}

/* Whether the requests since the last call failed; says which when so. */
static int failed(const char* step, Window window) {
  const int code = error_since();
  if (code != Success) say_error(step, window, code);
  return code != Success;
}

static double monotonic_seconds(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (double)now.tv_sec + (double)now.tv_nsec / 1e9;
}

static Atom atom(const char* name) { return XInternAtom(d, name, False); }

static int send_xdnd(const char* type, long l1, long l2, long l3, long l4) {
  XEvent e;
  memset(&e, 0, sizeof e);
  e.xclient.type = ClientMessage;
  e.xclient.window = target;
  e.xclient.message_type = atom(type);
  e.xclient.format = 32;
  e.xclient.data.l[0] = (long)source;
  e.xclient.data.l[1] = l1;
  e.xclient.data.l[2] = l2;
  e.xclient.data.l[3] = l3;
  e.xclient.data.l[4] = l4;
  XSendEvent(d, target, False, NoEventMask, &e);
  return !failed(type, target);
}

/* Waits until `deadline` (monotonic seconds) for the next event; 0 when none
 * came by then. */
static int next_event(XEvent* e, double deadline) {
  for (;;) {
    if (XPending(d)) {
      XNextEvent(d, e);
      return 1;
    }
    const double left = deadline - monotonic_seconds();
    if (left <= 0) return 0;
    struct timeval tv = {(time_t)left, (suseconds_t)((left - (double)(time_t)left) * 1e6)};
    fd_set fds;
    FD_ZERO(&fds);
    FD_SET(ConnectionNumber(d), &fds);
    select(ConnectionNumber(d) + 1, &fds, NULL, NULL, &tv);
  }
}

/* Waits until the target says it takes drops (XdndAware, which the editor
 * puts on its window once it accepts them); 0 when the window is gone or
 * the deadline passed first. */
static int wait_for_target(double deadline) {
  for (;;) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = NULL;
    XGetWindowProperty(d, target, atom("XdndAware"), 0, 1, False, XA_ATOM, &type, &format, &count,
                       &after, &data);
    if (data) XFree(data);
    const int code = error_since();
    if (code != Success) {
      say_error("reading XdndAware", target, code);
      return 0;
    }
    if (type == XA_ATOM && count == 1) return 1;
    if (monotonic_seconds() >= deadline) {
      fprintf(stderr, "drop_files: window 0x%lx takes no drops\n", (unsigned long)target);
      return 0;
    }
    struct timespec pause = {0, 100000000};
    nanosleep(&pause, NULL);
  }
}

/* A requestor gone before its answer is the target's loss, not the end of
 * the drop: the target may ask again, and the time limit ends a drop that
 * never finishes. */
static void answer_request(const XSelectionRequestEvent* r, const char* uris) {
  XEvent reply;
  memset(&reply, 0, sizeof reply);
  reply.xselection.type = SelectionNotify;
  reply.xselection.requestor = r->requestor;
  reply.xselection.selection = r->selection;
  reply.xselection.target = r->target;
  reply.xselection.time = r->time;
  reply.xselection.property = None;
  if (r->target == atom("text/uri-list") && r->property != None) {
    XChangeProperty(d, r->requestor, r->property, r->target, 8, PropModeReplace,
                    (const unsigned char*)uris, (int)strlen(uris));
    reply.xselection.property = r->property;
  }
  XSendEvent(d, r->requestor, False, NoEventMask, &reply);
  failed("answering the selection request", r->requestor);
}

/* The exchange after XdndEnter and XdndPosition: 0 once the target finished. */
static int exchange(const char* uris, double deadline) {
  XEvent e;
  while (next_event(&e, deadline)) {
    if (e.type == ClientMessage && e.xclient.message_type == atom("XdndStatus")) {
      if (!(e.xclient.data.l[1] & 1)) {
        fprintf(stderr, "drop_files: the target refused the drop\n");
        return 4;
      }
      if (!send_xdnd("XdndDrop", 0, CurrentTime, None, None)) return 4;
    } else if (e.type == SelectionRequest) {
      answer_request(&e.xselectionrequest, uris);
    } else if (e.type == ClientMessage && e.xclient.message_type == atom("XdndFinished")) {
      return 0;
    }
  }
  fprintf(stderr, "drop_files: no end of the drop from window 0x%lx within %.0f s\n",
          (unsigned long)target, kLimitSeconds);
  return 4;
}

int main(int argc, char** argv) {
  const int leave = argc > 1 && strcmp(argv[1], "--leave") == 0;
  if (leave) {
    --argc;
    ++argv;
  }
  if (argc < 5) return 2;
  d = XOpenDisplay(NULL);
  if (!d) return 3;
  XSetErrorHandler(note_error);
  target = (Window)strtoul(argv[1], NULL, 0);
  const long x = strtol(argv[2], NULL, 10), y = strtol(argv[3], NULL, 10);
  size_t length = 1;
  for (int i = 4; i < argc; ++i) length += strlen(argv[i]) + 9;
  char* uris = calloc(length, 1);
  for (int i = 4; i < argc; ++i) {
    strcat(uris, "file://");
    strcat(uris, argv[i]);
    strcat(uris, "\r\n");
  }
  const double deadline = monotonic_seconds() + kLimitSeconds;
  int result = 4;
  if (wait_for_target(deadline)) {
    source = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(d, atom("XdndSelection"), source, CurrentTime);
    if (send_xdnd("XdndEnter", 5L << 24, (long)atom("text/uri-list"), None, None) &&
        send_xdnd("XdndPosition", 0, (x << 16) | (y & 0xffff), CurrentTime,
                  (long)atom("XdndActionCopy"))) {
      if (leave) {
        result = send_xdnd("XdndDrop", 0, CurrentTime, None, None) ? 0 : 4;
      } else {
        result = exchange(uris, deadline);
      }
    }
    XDestroyWindow(d, source);
  }
  free(uris);
  XCloseDisplay(d);
  return result;
}
