/* Drags files onto a window as a desktop file manager does, through the
 * XDND protocol: owns XdndSelection, sends XdndEnter (text/uri-list),
 * XdndPosition at a root point and XdndDrop, answers the target's request
 * for the selection with "file://PATH\r\n" lines and waits for
 * XdndFinished. Usage: drop_files [--leave] WINDOW_ID X Y PATH...
 * Exit 0 once the target has finished; 4 when it refused or went silent.
 * With --leave it sends the three messages at once and goes, its window
 * destroyed, as a source that gave up on a busy target does: exit 0. */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>

static Display* d;
static Window source, target;

static Atom atom(const char* name) { return XInternAtom(d, name, False); }

static void send_xdnd(const char* type, long l1, long l2, long l3, long l4) {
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
  XFlush(d);
}

/* Waits up to `seconds` for the next event; 0 on time-out. */
static int next_event(XEvent* e, int seconds) {
  for (int waited = 0; waited < seconds * 10; ++waited) {
    if (XPending(d)) {
      XNextEvent(d, e);
      return 1;
    }
    struct timeval tv = {0, 100000};
    fd_set fds;
    FD_ZERO(&fds);
    FD_SET(ConnectionNumber(d), &fds);
    select(ConnectionNumber(d) + 1, &fds, NULL, NULL, &tv);
  }
  return 0;
}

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
  XFlush(d);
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
  source = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(d, atom("XdndSelection"), source, CurrentTime);

  send_xdnd("XdndEnter", 5L << 24, (long)atom("text/uri-list"), None, None);
  send_xdnd("XdndPosition", 0, (x << 16) | (y & 0xffff), CurrentTime, (long)atom("XdndActionCopy"));
  int result = 4;
  XEvent e;
  if (leave) {
    send_xdnd("XdndDrop", 0, CurrentTime, None, None);
    result = 0;
  }
  while (!leave && next_event(&e, 10)) {
    if (e.type == ClientMessage && e.xclient.message_type == atom("XdndStatus")) {
      if (!(e.xclient.data.l[1] & 1)) break; /* the target does not accept */
      send_xdnd("XdndDrop", 0, CurrentTime, None, None);
    } else if (e.type == SelectionRequest) {
      answer_request(&e.xselectionrequest, uris);
    } else if (e.type == ClientMessage && e.xclient.message_type == atom("XdndFinished")) {
      result = 0;
      break;
    }
  }
  free(uris);
  XDestroyWindow(d, source);
  XCloseDisplay(d);
  return result;
}
