// The single-instance service on the user's session bus. The first start owns
// the well-known name "{identifier}.SingleInstance" and serves the method
// "ExecuteCallback" (argv: as, cwd: s) of the interface
// "org.SingleInstance.DBus"; a later start finds the name taken, calls that
// method with its own arguments and working folder, and ends.
//
// Threads: `claim` and `hand_over` wait for the bus (with time-outs) and run
// before the main loop starts. After that the method is served on the main
// thread, which answers at once and never waits for the bus.
#pragma once

#include <gio/gio.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/gtk/glib_ptr.hpp"
#include "platform/plugins.hpp"
#include "platform/status.hpp"

namespace salvek::platform::gtk {

inline constexpr char kSingleInstanceInterface[] = "org.SingleInstance.DBus";
inline constexpr char kSingleInstanceMethod[] = "ExecuteCallback";

// "org.salvek.Salvek" -> "org.salvek.Salvek.SingleInstance"
std::string single_instance_name(const std::string& identifier);
// "org.salvek.Salvek" -> "/org/salvek/Salvek/SingleInstance"
std::string single_instance_path(const std::string& identifier);

class SingleInstance {
 public:
  using Role = InstanceRole;
  using Sink = std::function<void(std::vector<std::string> args, std::string cwd)>;

  explicit SingleInstance(std::string identifier);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Connects to the session bus, serves the method, then asks for the name
  // without queueing. `alone` when there is no session bus: the program then
  // runs without the rule.
  Role claim();

  // As the second start: hands the arguments and working folder to the first
  // and waits for its answer.
  Status hand_over(const std::vector<std::string>& args, const std::string& cwd);

  // As the first start: from now on each hand-over goes to `sink`, on the
  // main thread. Hand-overs that came before are delivered first.
  void deliver_to(Sink sink);

 private:
  static void on_method_call(GDBusConnection*, const char* sender, const char* path,
                             const char* interface, const char* method, GVariant* parameters,
                             GDBusMethodInvocation* invocation, gpointer self);
  void receive(std::vector<std::string> args, std::string cwd);

  std::string name_;
  std::string path_;
  GObjectPtr<GDBusConnection> bus_;
  unsigned registration_ = 0;
  bool owner_ = false;
  Sink sink_;
  std::vector<std::pair<std::vector<std::string>, std::string>> early_;
};

// The process's arguments and working folder as valid UTF-8 (bytes that are
// not become U+FFFD), as the bus carries only text.
std::vector<std::string> valid_texts(const std::vector<std::string>& args);
std::string current_folder();

}  // namespace salvek::platform::gtk
