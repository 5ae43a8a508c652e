#include "x11_windows.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>
#include <optional>

namespace salvek::testing {

namespace {

// The viewable top-level windows of the process, each as its class name; none
// when the display cannot be asked.
std::optional<std::vector<std::string>> viewable(pid_t pid) {
  std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
  if (!display) return std::nullopt;
  std::vector<std::string> found;
  const Atom wm_pid = XInternAtom(display.get(), "_NET_WM_PID", True);
  if (wm_pid == None) return found;
  Window root, parent;
  Window* children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display.get(), DefaultRootWindow(display.get()), &root, &parent, &children,
                  &count)) {
    return std::nullopt;
  }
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
      if (static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid) {
        XClassHint hint{};
        found.emplace_back(
            XGetClassHint(display.get(), children[i], &hint) && hint.res_name ? hint.res_name : "");
        if (hint.res_name) XFree(hint.res_name);
        if (hint.res_class) XFree(hint.res_class);
      }
    }
    if (data) XFree(data);
  }
  if (children) XFree(children);
  return found;
}

}  // namespace

int viewable_windows(pid_t pid) {
  const auto windows = viewable(pid);
  return windows ? static_cast<int>(windows->size()) : -1;
}

std::vector<std::string> viewable_window_classes(pid_t pid) {
  return viewable(pid).value_or(std::vector<std::string>{});
}

}  // namespace salvek::testing
