/*
 * Queues work for the default main context as a one-shot idle source.
 */
#include "platform/gtk/main_thread.hpp"

#include "platform/gtk/glib_ptr.hpp"

namespace salvek::platform::gtk {

void MainThread::post(std::function<void()> task) const {
  using Task = std::function<void()>;
  GSourcePtr source(g_idle_source_new());
  g_source_set_priority(source.get(), G_PRIORITY_DEFAULT);
  // The task stays on the heap until GLib destroys the source, either after its single run or when
  // it is dropped unrun.
  g_source_set_callback(
      source.get(),
      [](gpointer data) -> gboolean {
        (*static_cast<Task*>(data))();
        return G_SOURCE_REMOVE;
      },
      new Task(std::move(task)), [](gpointer data) { delete static_cast<Task*>(data); });
  g_source_attach(source.get(), g_main_context_default());
}

}  // namespace salvek::platform::gtk
