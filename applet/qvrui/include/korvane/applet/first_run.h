// The first-run defaults: when the load has just created this PC's own row, the system
// type follows the provider's "Modus" (6 for "Alone", else 5), the link is TCP/IP, and the
// row is saved with them (no reload request follows). Once per row.
#pragma once

namespace korvane::configdb {
class CQVRConfig;
}

namespace korvane::applet {

// True when it applied the defaults.
bool ApplyFirstRunDefaults(configdb::CQVRConfig& config);

}  // namespace korvane::applet
