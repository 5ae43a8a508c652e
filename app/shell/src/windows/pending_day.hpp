// A day chosen for the main window while it did not exist, kept until the
// main window's page takes it.
#pragma once

#include <optional>

#include "kelm/calendars/jalali.hpp"
#include "platform/app.hpp"
#include "src/common/named_mutex.hpp"

namespace salvek {

struct PendingDay {
  NamedMutex<std::optional<kelm::Jdn>> day{"pending day lock"};
};

// The waiting day, which is then no longer waiting; none when there is none.
// Fatal when no `PendingDay` is managed.
std::optional<kelm::Jdn> take_open_day(platform::App& app);

}  // namespace salvek
