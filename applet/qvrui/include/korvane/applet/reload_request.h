// The reload request: the configuration-change frame sent to the running dispatcher's
// client listener on this PC, and, when nothing answers there, the offer to restart the
// service. User-interface thread only; the connect, the send and a restart block it.
#pragma once

#include <cstdint>
#include <string_view>

#include "korvane/dispatcher_config/qvr_config.h"

namespace korvane::applet {

inline constexpr std::string_view kDispatcherService = "QVRService";
// How long the restart waits for the service and its dependents to stop.
inline constexpr std::uint32_t kServiceStopTimeoutMs = 45000;

enum class ReloadSend { kSent, kNotConnected, kNotSent };

// Connects to 127.0.0.1 on the port (blocking), writes the reload frame
// (link_framing/reload_frame.h) and closes.
ReloadSend SendConfigChangeCode(std::uint16_t port);

// The listener port the request goes to: entry 0 of the node list when it has at most one
// entry, else entry 1 (the first PBX node); 0 for an empty list or a port outside 1 to 65535.
std::uint16_t ReloadPort(const configdb::CQVRConfig& config);

// True when the frame was sent. A dispatcher is found by its listener port answering, however
// it was started. When nothing answers (or there is no port) while the service is running,
// the user is asked whether to restart it; Yes stops it with its dependents, waits 500 ms
// and starts it. Otherwise a frame that could not be delivered is told in a message box.
bool NotifyDispatcher(const configdb::CQVRConfig& config);

}  // namespace korvane::applet
