// Everything the program decides about its shell at start-up: the
// configuration, the page policy, the access tables and the plug-in settings.
#pragma once

#include <string_view>
#include <vector>

#include "platform/context.hpp"

namespace salvek {

inline constexpr std::string_view kProductName = "Salvek";
inline constexpr std::string_view kAppVersion = "0.3.18";
// Names the user's data folder and the single-instance service: never change.
inline constexpr std::string_view kAppIdentifier = "org.salvek.Salvek";
inline constexpr std::string_view kMainWindowLabel = "main";
inline constexpr std::string_view kPopoverWindowLabel = "tray";
inline constexpr double kPopoverWidth = 320;  // logical pixels
inline constexpr double kPopoverHeight = 500;

// The self-update plug-in's settings.
inline constexpr std::string_view kUpdateEndpoint = "https://salvek.org/desktop/latest.json";
// Base64 of the two-line minisign public key file that signs updates.
extern const std::string_view kUpdatePublicKey;

platform::AppConfig app_config();
// The tray popover: the page at the route "tray", 320 x 500, no decorations,
// always on top, out of the taskbar, made hidden (it is placed, then shown).
platform::WindowConfig popover_window_config();
std::vector<platform::CspDirective> page_policy();
std::vector<platform::AccessRule> access_rules();

// The whole context: configuration, embedded assets (the built-in event
// package among them, as "/data/events.json"), page routes, policy and access
// tables.
platform::Context make_context();

}  // namespace salvek
