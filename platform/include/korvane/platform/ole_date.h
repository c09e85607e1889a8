// The OLE DATE: days since 1899-12-30 00:00 as a double, the fraction being
// the time of day. Before that day the integer part counts back while the
// fraction still counts forward (-1.25 is 1899-12-29 06:00). Years 100 to 9999.
// Pure functions.
#pragma once

#include "korvane/platform/clock.h"

namespace korvane::platform {

using DATE = double;

// False for a field out of range; milliseconds are ignored.
bool SystemTimeToVariantTime(const SystemTime& time, DATE* date);
// Rounds to the nearest second; false outside the years 100 to 9999.
bool VariantTimeToSystemTime(DATE date, SystemTime* time);

}  // namespace korvane::platform
