// A program for the instance tests: its page calls one shell operation.
//   page_child MARKER OPERATION [ARGUMENT…]
// Each start that becomes the first instance adds the line "{pid}
// {OPERATION} {ARGUMENT…}" to MARKER; a start after the first ends there (a
// restart). The first opens its page, calls OPERATION ("process.restart",
// or "notification.show" with a fixed title and body) and adds "answer
// {JSON}"; after a restart it runs the main loop, which lets go at once.
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/gtk/shell.hpp"
#include "platform/gtk/testing.hpp"
#include "src/start/config.hpp"

namespace salvek::platform {
extern const AssetTable fixture_assets;
}

int main(int argc, char** argv) {
  using namespace salvek;
  using namespace std::chrono_literals;
  if (argc < 3) return 2;
  const std::string marker = argv[1];
  const std::string operation = argv[2];

  auto shell = platform::gtk::make_shell(argc, argv);
  auto builder = shell->builder();
  // A later start hands over and ends in build(), having written nothing.
  builder->plugin(platform::SingleInstancePlugin{});
  builder->plugin(platform::NotificationPlugin{});
  builder->plugin(platform::ProcessPlugin{});
  platform::Context context;
  context.config.product_name = "Page";
  context.config.identifier = "org.salvek.PageTest";
  context.assets = &platform::fixture_assets;
  context.csp = page_policy();
  context.access = access_rules();
  auto app = builder->build(std::move(context));
  if (!app) return 3;

  std::ifstream in(marker);
  const std::string before{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::ofstream out(marker, std::ios::app);
  out << ::getpid();
  for (int i = 2; i < argc; ++i)
    out << ' ' << argv[i];
  out << '\n' << std::flush;
  if (!before.empty()) return 0;

  platform::WindowConfig main;
  main.label = "main";
  main.url = "index.html";
  if (!(*app)->build_window(main)) return 4;
  using platform::gtk::testing::page_loaded;
  if (!platform::gtk::testing::pump_until([&] { return page_loaded(**app, "main"); }, 30s)) {
    return 5;
  }
  const std::string args =
      operation == "notification.show" ? "{title: 'From the page', body: 'Hello'}" : "{}";
  const auto answer = platform::gtk::testing::run_script(
      **app, "main",
      "try { return await salvek.invoke('" + operation + "', " + args +
          ") }"
          " catch (e) { return 'refused: ' + e }",
      30s);
  out << "answer " << (answer ? *answer : "failed: " + answer.error()) << '\n';
  out.close();
  if (operation != "process.restart") return 0;
  (*app)->run();
}
