// The tray's date text (its tooltip).
#pragma once

#include <string>

#include "kelm/calendars/jalali.hpp"

namespace salvek {

// "21 Farvardin 1404 · April 10, 2025"; with `persian`, Persian month name and
// digits and "، " between the halves ("۲۱ فروردین ۱۴۰۴، April 10, 2025");
// `imperial` adds 1180 to the Persian year. Outside the Persian range the
// Gregorian half alone. The Gregorian half is always English.
std::string tray_date_text(kelm::Jdn day, bool persian, bool imperial);

}  // namespace salvek
