#include "src/tray/tray.hpp"

#include <string>
#include <utility>

#include "src/common/local_time.hpp"
#include "src/tray/popover.hpp"
#include "src/tray/tray_icon.hpp"
#include "src/tray/tray_text.hpp"
#include "src/windows/main_window.hpp"

namespace salvek {

platform::Status build_tray(const platform::AppHandle& app) {
  const auto tray = platform::try_state<platform::Tray>(*app);
  if (!tray) return {};

  auto open =
      tray->make_menu_item(std::string(kOpenItemId), std::string(kEnglishMenuTexts.open), true);
  if (!open) return std::unexpected(std::move(open.error()));
  auto quit =
      tray->make_menu_item(std::string(kQuitItemId), std::string(kEnglishMenuTexts.quit), true);
  if (!quit) return std::unexpected(std::move(quit.error()));
  auto menu = tray->make_menu({*open, *quit});
  if (!menu) return std::unexpected(std::move(menu.error()));
  platform::manage(*app, std::make_shared<TrayMenuItems>(*open, *quit));

  const kelm::Jdn today = today_jdn();
  platform::TrayIconConfig icon;
  icon.id = std::string(kTrayIconId);
  icon.image = tray_day_icon(kDefaultTrayPrefs, today);
  icon.tooltip = tray_date_text(today, false, false);
  icon.menu = std::move(*menu);
  icon.menu_on_left_click = false;  // a left click toggles the popover
  icon.on_menu_event = on_tray_menu_event;
  icon.on_click = on_tray_icon_event;
  auto built = tray->build_icon(std::move(icon));
  if (!built) return std::unexpected(std::move(built.error()));
  return {};
}

void refresh_tray(platform::App& app, std::optional<TrayPrefs> prefs) {
  refresh_tray(app, prefs, today_jdn());
}

void refresh_tray(platform::App& app, std::optional<TrayPrefs> prefs, kelm::Jdn today) {
  auto drawn = platform::state<TrayState>(app).drawn.lock();
  const TrayPrefs effective = prefs.value_or(drawn->applied.value_or(kDefaultTrayPrefs));
  if (drawn->applied == effective && drawn->day == today) return;

  const auto tray = platform::try_state<platform::Tray>(app);
  const auto icon = tray ? tray->find_icon(kTrayIconId) : nullptr;
  if (!icon) return;  // tried again on the next call

  // The setters' failures are dropped: the same day and preferences are not
  // tried again.
  (void)icon->set_image(tray_day_icon(effective, today));
  (void)icon->set_tooltip(tray_date_text(today, effective.persian, effective.imperial));
  if (const auto items = platform::try_state<TrayMenuItems>(app)) {
    const TrayMenuTexts& texts = effective.persian ? kPersianMenuTexts : kEnglishMenuTexts;
    (void)items->open->set_text(texts.open);
    (void)items->quit->set_text(texts.quit);
  }
  drawn->applied = effective;
  drawn->day = today;
}

void tray_refresh_loop(std::weak_ptr<platform::App> app, std::shared_ptr<const Clock> clock) {
  for (;;) {
    clock->sleep_until(clock->now() + kTrayRefreshPeriod);
    const auto live = app.lock();
    if (!live) return;
    (void)live->run_on_main_thread([weak = app] {
      if (const auto app = weak.lock()) refresh_tray(*app, std::nullopt);
    });
  }
}

void on_tray_menu_event(const platform::AppHandle& app, std::string_view item_id) {
  if (item_id == kOpenItemId) {
    show_main_window(app);
  } else if (item_id == kQuitItemId) {
    app->exit(0);
  }
}

}  // namespace salvek
