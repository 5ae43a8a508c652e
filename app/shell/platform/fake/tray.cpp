#include "platform/fake/tray.hpp"

namespace salvek::platform::fake {
namespace {

std::unexpected<std::string> off_main_thread() {
  return std::unexpected(std::string(kNotOnMainThread));
}

}  // namespace

Status FakeTrayMenuItem::set_text(std::string_view text) {
  if (!app_.is_main_thread()) return off_main_thread();
  text_ = text;
  return {};
}

FakeTrayIcon::FakeTrayIcon(const App& app, TrayIconConfig config)
    : app_(app), config_(std::move(config)), image_(config_.image), tooltip_(config_.tooltip) {}

Status FakeTrayIcon::set_image(const RgbaImage& image) {
  if (!app_.is_main_thread()) return off_main_thread();
  image_ = image;
  ++image_sets_;
  return {};
}

Status FakeTrayIcon::set_tooltip(std::string_view text) {
  if (!app_.is_main_thread()) return off_main_thread();
  tooltip_ = text;
  return {};
}

std::vector<std::string> FakeTrayIcon::menu_texts() const {
  std::vector<std::string> texts;
  if (const auto* menu = dynamic_cast<const FakeTrayMenu*>(config_.menu.get())) {
    for (const auto& item : menu->items)
      texts.push_back(static_cast<const FakeTrayMenuItem&>(*item).text());
  }
  return texts;
}

std::expected<std::shared_ptr<TrayMenuItem>, std::string> FakeTray::make_menu_item(std::string id,
                                                                                   std::string text,
                                                                                   bool enabled) {
  const auto app = app_.lock();
  if (!app || !app->is_main_thread()) return off_main_thread();
  return std::make_shared<FakeTrayMenuItem>(*app, std::move(id), std::move(text), enabled);
}

std::expected<std::shared_ptr<TrayMenu>, std::string> FakeTray::make_menu(
    std::vector<std::shared_ptr<TrayMenuItem>> items) {
  const auto app = app_.lock();
  if (!app || !app->is_main_thread()) return off_main_thread();
  return std::make_shared<FakeTrayMenu>(std::move(items));
}

std::expected<std::shared_ptr<TrayIcon>, std::string> FakeTray::build_icon(TrayIconConfig config) {
  const auto app = app_.lock();
  if (!app || !app->is_main_thread()) return off_main_thread();
  if (refuse_icons_) return std::unexpected(*refuse_icons_);
  auto icon = std::make_shared<FakeTrayIcon>(*app, std::move(config));
  std::lock_guard lock(mutex_);
  if (!icons_.try_emplace(icon->id(), icon).second) {
    return std::unexpected("a tray icon with the id " + icon->id() + " already exists");
  }
  return icon;
}

std::shared_ptr<TrayIcon> FakeTray::find_icon(std::string_view id) {
  return icon(id);
}

std::shared_ptr<FakeTrayIcon> FakeTray::icon(std::string_view id) {
  std::lock_guard lock(mutex_);
  const auto it = icons_.find(id);
  return it == icons_.end() ? nullptr : it->second;
}

void FakeTray::remove(std::string_view id) {
  std::lock_guard lock(mutex_);
  if (const auto it = icons_.find(id); it != icons_.end()) icons_.erase(it);
}

void FakeTray::choose(std::string_view icon_id, std::string_view item_id) {
  const auto app = app_.lock();
  const auto found = icon(icon_id);
  if (app && found && found->config().on_menu_event) found->config().on_menu_event(app, item_id);
}

void FakeTray::click(std::string_view icon_id, const TrayClick& click) {
  const auto app = app_.lock();
  const auto found = icon(icon_id);
  if (app && found && found->config().on_click) found->config().on_click(app, click);
}

}  // namespace salvek::platform::fake
