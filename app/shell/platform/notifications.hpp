// Desktop notifications: a title and a body handed to the desktop's
// notification service. The shell offers it to the program as managed state
// of this type; a shell without one shows nothing.
#pragma once

#include <string_view>

#include "platform/status.hpp"

namespace salvek::platform {

class Notifications {
 public:
  virtual ~Notifications() = default;

  // Shows one notification with only a title and a body; everything else
  // keeps the service's defaults. Waits for the service's answer, but never
  // longer than a few seconds: a refused call, no answer in time and no
  // service at all are errors. Any thread; it blocks the caller, so the main
  // thread should not call it.
  virtual Status show(std::string_view title, std::string_view body) = 0;
};

}  // namespace salvek::platform
