/*
 * Answers questions about one process's windows on the X display for the shell's tests. Each
 * public function opens its own connection, closed when the returned pointer goes out of scope,
 * and hands a callback to for_each_window, which walks the root window's direct children, skips
 * any not viewable and keeps those whose _NET_WM_PID property equals the process id. Errors from
 * windows vanishing mid-walk go to a do-nothing handler, so such a window is just skipped.
 */
#include "x11_windows.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <functional>
#include <memory>
#include <string>

namespace salvek::testing {
namespace {

using DisplayPtr = std::unique_ptr<Display, int (*)(Display*)>;

DisplayPtr open_display() {
  // Windows of other processes on the display come and go between the listing
  // and the queries; one that is gone counts as not there, rather than ending
  // the test through Xlib's default handler.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  // Null when no display can be opened; XCloseDisplay runs when the pointer goes out of scope.
  return DisplayPtr(XOpenDisplay(nullptr), XCloseDisplay);
}

// Calls `each` with every viewable top-level window of the process; false
// when the display cannot be asked.
bool for_each_window(Display* display, pid_t pid,
                     const std::function<void(Window, const XWindowAttributes&)>& each) {
  // With only_if_exists, None means no client ever named this atom, so no window can carry it:
  // zero windows, not a failure.
  const Atom wm_pid = XInternAtom(display, "_NET_WM_PID", True);
  if (wm_pid == None) return true;
  Window root, parent;
  Window* children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
    return false;
  }
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes attributes;
    // A window gone since the listing fails here and is skipped.
    if (!XGetWindowAttributes(display, children[i], &attributes) ||
        attributes.map_state != IsViewable) {
      continue;
    }
    Atom type;
    int format;
    unsigned long items, after;
    unsigned char* data = nullptr;
    // Xlib hands back 32-bit property items as longs, hence the read through unsigned long.
    if (XGetWindowProperty(display, children[i], wm_pid, 0, 1, False, XA_CARDINAL, &type, &format,
                           &items, &after, &data) == Success &&
        data && items == 1 && format == 32 &&
        static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid) {
      each(children[i], attributes);
    }
    // Freed whether or not the window matched.
    if (data) XFree(data);
  }
  if (children) XFree(children);
  return true;
}

}  // namespace

int viewable_windows(pid_t pid) {
  const auto display = open_display();
  // -1 keeps "cannot ask" apart from a count of zero.
  if (!display) return -1;
  int found = 0;
  if (!for_each_window(display.get(), pid, [&](Window, const XWindowAttributes&) { ++found; })) {
    return -1;
  }
  return found;
}

std::vector<WindowBox> viewable_window_boxes(pid_t pid) {
  std::vector<WindowBox> boxes;
  const auto display = open_display();
  if (!display) return boxes;
  // The walk's failure is not checked; an empty list covers both cases.
  for_each_window(display.get(), pid, [&](Window, const XWindowAttributes& a) {
    boxes.push_back({a.x, a.y, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height)});
  });
  return boxes;
}

std::vector<std::string> viewable_window_classes(pid_t pid) {
  std::vector<std::string> classes;
  const auto display = open_display();
  if (!display) return classes;
  for_each_window(display.get(), pid, [&](Window window, const XWindowAttributes&) {
    XClassHint hint{};
    // An unnamed window still adds an empty string, so there is one entry per window.
    const bool named = XGetClassHint(display.get(), window, &hint) && hint.res_name;
    classes.emplace_back(named ? hint.res_name : "");
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
  });
  return classes;
}

int close_windows(pid_t pid) {
  const auto display = open_display();
  if (!display) return 0;
  const Atom protocols = XInternAtom(display.get(), "WM_PROTOCOLS", False);
  const Atom delete_window = XInternAtom(display.get(), "WM_DELETE_WINDOW", False);
  int asked = 0;
  for_each_window(display.get(), pid, [&](Window window, const XWindowAttributes&) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    // The WM_DELETE_WINDOW request: the protocol atom in the first slot, a timestamp in the
    // second.
    event.xclient.data.l[0] = static_cast<long>(delete_window);
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the event goes to the client that created the window; each send the
    // server accepts counts.
    if (XSendEvent(display.get(), window, False, NoEventMask, &event)) ++asked;
  });
  XFlush(display.get());
  return asked;
}

std::optional<WindowBox> screen_box() {
  const auto display = open_display();
  if (!display) return std::nullopt;
  const int screen = DefaultScreen(display.get());
  return WindowBox{0, 0, static_cast<unsigned>(DisplayWidth(display.get(), screen)),
                   static_cast<unsigned>(DisplayHeight(display.get(), screen))};
}

}  // namespace salvek::testing
