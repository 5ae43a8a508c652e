#include "x11_windows.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <memory>

namespace salvek::testing {

int viewable_windows(pid_t pid) {
  std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
  if (!display) return -1;
  const Atom wm_pid = XInternAtom(display.get(), "_NET_WM_PID", True);
  if (wm_pid == None) return 0;
  Window root, parent;
  Window* children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display.get(), DefaultRootWindow(display.get()), &root, &parent, &children,
                  &count)) {
    return -1;
  }
  int found = 0;
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display.get(), children[i], &attributes) ||
        attributes.map_state != IsViewable) {
      continue;
    }
    Atom type;
    int format;
    unsigned long items, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display.get(), children[i], wm_pid, 0, 1, False, XA_CARDINAL, &type,
                           &format, &items, &after, &data) == Success &&
        data && items == 1 && format == 32) {
      if (static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid) ++found;
    }
    if (data) XFree(data);
  }
  if (children) XFree(children);
  return found;
}

}  // namespace salvek::testing
