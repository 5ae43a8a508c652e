// A program for the restart test. Each start that becomes the first instance
// adds a line "{pid} {arguments}" to the file named by its first argument.
// The first one then opens a page that asks for a restart and runs the main
// loop, which lets go at once; the restarted one ends there.
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/gtk/shell.hpp"
#include "platform/gtk/testing.hpp"
#include "src/config.hpp"

namespace salvek::platform {
extern const AssetTable fixture_assets;
}

int main(int argc, char** argv) {
  using namespace salvek;
  using namespace std::chrono_literals;
  if (argc < 2) return 2;
  const std::string marker = argv[1];

  auto shell = platform::gtk::make_shell(argc, argv);
  auto builder = shell->builder();
  // A later start hands over and ends in build(), having written nothing.
  builder->plugin(platform::SingleInstancePlugin{});
  builder->plugin(platform::ProcessPlugin{});
  platform::Context context;
  context.config.product_name = "Restart";
  context.config.identifier = "org.salvek.RestartTest";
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
  out << '\n';
  out.close();
  if (!before.empty()) return 0;

  platform::WindowConfig main;
  main.label = "main";
  main.url = "index.html";
  if (!(*app)->build_window(main)) return 4;
  using platform::gtk::testing::page_loaded;
  if (!platform::gtk::testing::pump_until([&] { return page_loaded(**app, "main"); }, 30s)) {
    return 5;
  }
  const auto asked = platform::gtk::testing::run_script(
      **app, "main", "return await salvek.invoke('process.restart')", 30s);
  if (!asked || *asked != "null") return 6;
  (*app)->run();
}
