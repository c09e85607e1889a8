// The monitor filter a line needs for the status messages TAPI enabled on it and on its
// phone: message waiting, do-not-disturb and forwarding, hookswitch and buttons are reported
// by the PBX only when asked for. A set filter bit suppresses the event.
#pragma once

#include "korvane/provider/line_structure.h"
#include "korvane/provider/phone_structure.h"

namespace korvane::provider {

// True when the line or its phone (null when closed) asks for one of those events: then the
// line's MonitorFilter was adjusted to them and a changeMonitorFilter is due.
bool AdjustMonitorFilterToStatusMessages(LINE_STRUCTURE& line, const PHONE_STRUCTURE* phone);

}  // namespace korvane::provider
