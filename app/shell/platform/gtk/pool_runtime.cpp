#include "platform/gtk/pool_runtime.hpp"

#include <memory>

#include "platform/gtk/glib_ptr.hpp"

namespace salvek::platform::gtk {
namespace {

void run_task(gpointer data, gpointer) {
  std::unique_ptr<std::function<void()>> task(static_cast<std::function<void()>*>(data));
  try {
    (*task)();
  } catch (...) {
    // A task's failure ends that task only; the native side logs nothing.
  }
}

}  // namespace

PoolRuntime::PoolRuntime() : pool_(g_thread_pool_new(run_task, nullptr, -1, FALSE, nullptr)) {}

PoolRuntime::~PoolRuntime() {
  if (pool_) g_thread_pool_free(pool_, FALSE, TRUE);
}

Status PoolRuntime::spawn(std::function<void()> task) {
  if (!pool_) return std::unexpected("the async runtime has no thread pool");
  auto* heap = new std::function<void()>(std::move(task));
  GError* raw = nullptr;
  // When no new thread can be started GLib still queues the task, and it runs
  // once a worker is free; reporting a failure would make callers run it twice.
  g_thread_pool_push(pool_, heap, &raw);
  GErrorPtr error(raw);
  return {};
}

}  // namespace salvek::platform::gtk
