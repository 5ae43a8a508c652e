// The tray: one icon in the desktop's tray with a menu of plain items, and the
// clicks on the icon where the desktop reports them.
//
// Offered to the program as managed state of type `Tray` (the shell registers
// it before setup). No registered `Tray` means the session has no tray at all
// (no session bus): the program then runs without one.
//
// Threads: making items and menus, building the icon and the setters are
// main-thread operations (they fail with kNotOnMainThread elsewhere);
// `find_icon` may be called from any thread. Both callbacks run on the main
// thread.
#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/image.hpp"
#include "platform/status.hpp"

namespace salvek::platform {

class App;
using AppHandle = std::shared_ptr<App>;

enum class MouseButton { left, right, middle };
enum class ButtonState { pressed, released };

// A click on the tray icon: the button, its state and the pointer's place on
// the screen in physical pixels.
struct TrayClick {
  MouseButton button = MouseButton::left;
  ButtonState state = ButtonState::released;
  double x = 0;
  double y = 0;
};

// A menu item whose text can change while the menu is shown.
class TrayMenuItem {
 public:
  virtual ~TrayMenuItem() = default;
  virtual const std::string& id() const = 0;
  virtual Status set_text(std::string_view text) = 0;
};

class TrayMenu {
 public:
  virtual ~TrayMenu() = default;
};

class TrayIcon {
 public:
  virtual ~TrayIcon() = default;
  virtual const std::string& id() const = 0;
  virtual Status set_image(const RgbaImage& image) = 0;
  virtual Status set_tooltip(std::string_view text) = 0;
};

// Called with the id of the chosen menu item.
using TrayMenuCallback = std::function<void(const AppHandle&, std::string_view item_id)>;
using TrayClickCallback = std::function<void(const AppHandle&, const TrayClick&)>;

struct TrayIconConfig {
  std::string id;
  RgbaImage image;
  bool image_is_template = false;
  std::string tooltip;
  std::shared_ptr<TrayMenu> menu;
  // When false a primary click goes to `on_click` and the menu opens on the
  // secondary button only.
  bool menu_on_left_click = true;
  TrayMenuCallback on_menu_event;
  TrayClickCallback on_click;
};

class Tray {
 public:
  virtual ~Tray() = default;

  virtual std::expected<std::shared_ptr<TrayMenuItem>, std::string> make_menu_item(
      std::string id, std::string text, bool enabled) = 0;
  // The items in this order.
  virtual std::expected<std::shared_ptr<TrayMenu>, std::string> make_menu(
      std::vector<std::shared_ptr<TrayMenuItem>> items) = 0;
  // A live icon; it shows wherever and whenever the desktop has a tray.
  virtual std::expected<std::shared_ptr<TrayIcon>, std::string> build_icon(
      TrayIconConfig config) = 0;
  // The icon with this id, or null.
  virtual std::shared_ptr<TrayIcon> find_icon(std::string_view id) = 0;
};

}  // namespace salvek::platform
