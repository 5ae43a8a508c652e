// The one start order every back-end builds the application in, and the
// `Backend` interface through which a back-end supplies only what differs
// (the single-instance service, its toolkit and its application type).
#pragma once

#include <algorithm>
#include <cstdlib>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/builder.hpp"
#include "platform/notifications.hpp"
#include "platform/save_dialog.hpp"

namespace salvek::platform {

class Backend {
 public:
  virtual ~Backend() = default;

  // Asks for the single-instance rule of `identifier` before anything else
  // is opened.
  virtual InstanceRole claim_single_instance(const std::string& identifier) = 0;
  // As the second start: hands this start's arguments and working folder to
  // the first.
  virtual void hand_over() = 0;
  // Opens the toolkit and makes the application from the context.
  virtual std::expected<AppHandle, std::string> make_app(Context context,
                                                         std::vector<Plugin> plugins,
                                                         CommandHandler handler) = 0;
  // As the first start: later starts' hand-overs reach `callback` on the main
  // thread from now on.
  virtual void serve_second_starts(const AppHandle& app, SecondInstanceCallback callback) = 0;
  // The desktop's notification service, shown under the application's name.
  virtual std::shared_ptr<Notifications> notifications(const AppConfig& config) = 0;
  // The dialogs plug-in's save dialog, shown over `app`'s main thread.
  virtual std::shared_ptr<SaveDialog> save_dialog(const AppHandle& app) = 0;
};

class AppBuilder final : public Builder {
 public:
  explicit AppBuilder(std::unique_ptr<Backend> backend) : backend_(std::move(backend)) {}

  void plugin(Plugin plugin) override { plugins_.push_back(std::move(plugin)); }
  void command_handler(CommandHandler handler) override { handler_ = std::move(handler); }
  void setup(SetupHook hook) override { setup_ = std::move(hook); }

  std::expected<AppHandle, std::string> build(Context context) override {
    // 1. The single-instance rule: a later start hands its arguments to the
    // first one and ends here with exit code 0, having opened nothing.
    std::optional<SecondInstanceCallback> on_second_instance;
    const auto single = std::ranges::find_if(
        plugins_, [](const Plugin& p) { return std::holds_alternative<SingleInstancePlugin>(p); });
    if (single != plugins_.end()) {
      switch (backend_->claim_single_instance(context.config.identifier)) {
        case InstanceRole::second:
          backend_->hand_over();
          std::exit(0);
        case InstanceRole::first:
          on_second_instance = std::get<SingleInstancePlugin>(*single).on_second_instance;
          break;
        case InstanceRole::alone:  // no session bus: the program runs without the rule
          break;
      }
    }
    // 2. The application, and the native sides of its plug-ins as managed
    // state: the notification service as `Notifications`, the save dialog
    // as `SaveDialog`. The other plug-ins need no start-up work.
    const bool notifications = registered<NotificationPlugin>();
    const bool dialogs = registered<DialogPlugin>();
    auto app = backend_->make_app(std::move(context), std::move(plugins_), std::move(handler_));
    if (!app) return app;
    if (on_second_instance) backend_->serve_second_starts(*app, std::move(*on_second_instance));
    if (notifications) manage(**app, backend_->notifications((*app)->config()));
    if (dialogs) manage(**app, backend_->save_dialog(*app));
    // 3. The program's setup, on the main thread; its error fails the build.
    if (setup_) {
      if (Status status = setup_(*app); !status) return std::unexpected(std::move(status.error()));
    }
    // 4. The configured windows marked `create` that setup did not open; the
    // first that cannot be built fails the build.
    for (const auto& window : (*app)->config().windows) {
      if (!window.create || (*app)->find_window(window.label)) continue;
      if (auto built = (*app)->build_window(window); !built) {
        return std::unexpected(std::move(built.error()));
      }
    }
    return app;
  }

 private:
  template <class P>
  bool registered() const {
    return std::ranges::any_of(plugins_,
                               [](const Plugin& p) { return std::holds_alternative<P>(p); });
  }

  std::unique_ptr<Backend> backend_;
  std::vector<Plugin> plugins_;
  CommandHandler handler_;
  SetupHook setup_;
};

}  // namespace salvek::platform
