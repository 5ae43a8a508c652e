// The async runtime over a GLib thread pool without a thread limit: a task
// pushed while every worker is busy (waiting in a dialog, a download) gets a
// new worker, so waiting tasks never starve the others.
#pragma once

#include <glib.h>

#include "platform/runtime.hpp"

namespace salvek::platform::gtk {

class PoolRuntime final : public Runtime {
 public:
  PoolRuntime();
  ~PoolRuntime() override;  // waits for the tasks that were started
  PoolRuntime(const PoolRuntime&) = delete;
  PoolRuntime& operator=(const PoolRuntime&) = delete;

  Status spawn(std::function<void()> task) override;

 private:
  GThreadPool* pool_ = nullptr;
};

}  // namespace salvek::platform::gtk
