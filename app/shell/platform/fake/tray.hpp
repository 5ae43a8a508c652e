// An in-memory tray for tests: items, menus and icons are records of what was
// set on them, and a test plays the desktop by choosing an item or clicking
// the icon. Main-thread rules as on the GTK shell.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/app.hpp"
#include "platform/tray.hpp"

namespace salvek::platform::fake {

class FakeTrayMenuItem final : public TrayMenuItem {
 public:
  FakeTrayMenuItem(const App& app, std::string id, std::string text, bool enabled)
      : app_(app), id_(std::move(id)), text_(std::move(text)), enabled_(enabled) {}
  const std::string& id() const override { return id_; }
  Status set_text(std::string_view text) override;
  const std::string& text() const { return text_; }
  bool enabled() const { return enabled_; }

 private:
  const App& app_;
  std::string id_;
  std::string text_;
  bool enabled_;
};

class FakeTrayMenu final : public TrayMenu {
 public:
  explicit FakeTrayMenu(std::vector<std::shared_ptr<TrayMenuItem>> items)
      : items(std::move(items)) {}
  const std::vector<std::shared_ptr<TrayMenuItem>> items;
};

class FakeTrayIcon final : public TrayIcon {
 public:
  FakeTrayIcon(const App& app, TrayIconConfig config);
  const std::string& id() const override { return config_.id; }
  Status set_image(const RgbaImage& image) override;
  Status set_tooltip(std::string_view text) override;

  // For tests.
  const TrayIconConfig& config() const { return config_; }
  const RgbaImage& image() const { return image_; }
  const std::string& tooltip() const { return tooltip_; }
  // How many times the image was set after the icon was built.
  int image_sets() const { return image_sets_; }
  // The texts of the menu's items, in order.
  std::vector<std::string> menu_texts() const;

 private:
  const App& app_;
  TrayIconConfig config_;
  RgbaImage image_;
  std::string tooltip_;
  int image_sets_ = 0;
};

class FakeTray final : public Tray {
 public:
  explicit FakeTray(std::weak_ptr<App> app) : app_(std::move(app)) {}

  std::expected<std::shared_ptr<TrayMenuItem>, std::string> make_menu_item(std::string id,
                                                                           std::string text,
                                                                           bool enabled) override;
  std::expected<std::shared_ptr<TrayMenu>, std::string> make_menu(
      std::vector<std::shared_ptr<TrayMenuItem>> items) override;
  std::expected<std::shared_ptr<TrayIcon>, std::string> build_icon(TrayIconConfig config) override;
  std::shared_ptr<TrayIcon> find_icon(std::string_view id) override;

  // For tests, on the main thread.
  std::shared_ptr<FakeTrayIcon> icon(std::string_view id);
  // Makes every later icon build fail with `error`.
  void refuse_icons(std::string error) { refuse_icons_ = std::move(error); }
  // Plays the desktop: the menu item with this id chosen, a click on the icon.
  void choose(std::string_view icon_id, std::string_view item_id);
  void click(std::string_view icon_id, const TrayClick& click);
  // Takes the icon away, as when it could not be found.
  void remove(std::string_view id);

 private:
  std::weak_ptr<App> app_;
  std::optional<std::string> refuse_icons_;
  mutable std::mutex mutex_;  // guards icons_ for find_icon from any thread
  std::map<std::string, std::shared_ptr<FakeTrayIcon>, std::less<>> icons_;
};

// The app's FakeTray, or null when it was built without one.
inline std::shared_ptr<FakeTray> fake_tray(App& app) {
  return std::static_pointer_cast<FakeTray>(try_state<Tray>(app));
}

}  // namespace salvek::platform::fake
