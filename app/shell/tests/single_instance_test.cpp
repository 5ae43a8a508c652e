// The single-instance service on the private session bus of the test run:
// the first claim serves, a later one hands over, calls of another shape are
// refused, and the name is free again once the first is gone.
#include "platform/gtk/single_instance.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <future>

#include "platform/gtk/testing.hpp"

namespace salvek::platform::gtk {
namespace {

using namespace std::chrono_literals;
using Role = SingleInstance::Role;

struct Received {
  std::vector<std::string> args;
  std::string cwd;
};

// A call to the service with any parameters, from a connection of its own;
// the error's D-Bus name, or empty on success.
std::string raw_call(const std::string& identifier, const char* method, GVariant* parameters) {
  GError* raw = nullptr;
  GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
  if (!bus) return GErrorPtr(raw)->message;
  GVariantPtr reply(g_dbus_connection_call_sync(
      bus.get(), single_instance_name(identifier).c_str(), single_instance_path(identifier).c_str(),
      kSingleInstanceInterface, method, parameters, nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
      &raw));
  if (reply) return "";
  GErrorPtr error(raw);
  GCharPtr name(g_dbus_error_get_remote_error(error.get()));
  return name ? name.get() : error->message;
}

TEST(SingleInstanceNames, DerivedFromTheIdentifier) {
  EXPECT_EQ(single_instance_name("org.salvek.Salvek"), "org.salvek.Salvek.SingleInstance");
  EXPECT_EQ(single_instance_path("org.salvek.Salvek"), "/org/salvek/Salvek/SingleInstance");
  EXPECT_EQ(single_instance_path("org.my-app.X"), "/org/my_app/X/SingleInstance");
}

TEST(SingleInstanceBus, FirstServesLaterStartsHandOverAndOtherCallsAreRefused) {
  const std::string id = "org.salvek.Test" + std::to_string(::getpid());
  std::vector<Received> received;
  {
    SingleInstance first(id);
    ASSERT_EQ(first.claim(), Role::first);
    first.deliver_to([&](std::vector<std::string> args, std::string cwd) {
      received.push_back({std::move(args), std::move(cwd)});
    });

    SingleInstance second(id);
    ASSERT_EQ(second.claim(), Role::second);
    // The first serves on this thread's main loop, so the second calls from
    // another thread.
    auto handed = std::async(std::launch::async, [&] {
      return second.hand_over({"salvek", "--hidden", "é"}, "/some/folder");
    });
    ASSERT_TRUE(testing::pump_until(
        [&] { return handed.wait_for(0ms) == std::future_status::ready; }, 20s));
    EXPECT_TRUE(handed.get());
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].args, (std::vector<std::string>{"salvek", "--hidden", "é"}));
    EXPECT_EQ(received[0].cwd, "/some/folder");

    auto refused = std::async(std::launch::async, [&] {
      return std::vector<std::string>{
          raw_call(id, kSingleInstanceMethod, g_variant_new("(s)", "x")),
          raw_call(id, kSingleInstanceMethod, nullptr),
          raw_call(id, "Other", g_variant_new("(ass)", nullptr, "/")),
      };
    });
    ASSERT_TRUE(testing::pump_until(
        [&] { return refused.wait_for(0ms) == std::future_status::ready; }, 20s));
    const auto errors = refused.get();
    EXPECT_EQ(errors[0], "org.freedesktop.DBus.Error.InvalidArgs");
    EXPECT_EQ(errors[1], "org.freedesktop.DBus.Error.InvalidArgs");
    EXPECT_EQ(errors[2], "org.freedesktop.DBus.Error.UnknownMethod");
    EXPECT_EQ(received.size(), 1u);
  }
  SingleInstance next(id);
  EXPECT_EQ(next.claim(), Role::first) << "the name is free once the first is gone";
}

TEST(SingleInstanceBus, TextsAreMadeValidForTheBus) {
  EXPECT_EQ(valid_texts({"--hidden", std::string("a\xff") + "b"}),
            (std::vector<std::string>{"--hidden",
                                      "a\xef\xbf\xbd"
                                      "b"}));
}

}  // namespace
}  // namespace salvek::platform::gtk
