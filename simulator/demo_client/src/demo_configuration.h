// The demo's configure step: the dispatcher's configuration gets one PBX node at the
// simulated PBX node (its first node, created when there is none) with the client
// listener given, and this PC's loopback address among the CSTA-application clients, all
// through the configuration object and the record sets; then the demo's TAPI provider
// (demo_provider_configuration.h).
#pragma once

#include <cstdint>
#include <string>

namespace korvane::demo_client {

// False with the reason in `error`.
bool ConfigureDemo(std::uint16_t pbxPort, std::uint16_t listenerPort, std::string& error);

}  // namespace korvane::demo_client
