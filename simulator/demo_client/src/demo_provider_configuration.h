// The demo's TAPI provider, configured beside the dispatcher: a [TSP] row of node type 5
// for each of this PC's addresses and for the loopback address (the provider finds its row
// by the first of this PC's addresses that has one; the dispatcher admits provider logins
// from the addresses that have one, and the provider reaches it from 127.0.0.1), each
// linked to the dispatcher's row of the demo's node and to the node's stations.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korvane::demo_client {

// The demo's stations, in line order.
inline const std::vector<std::string> kDemoStations = {"200", "201"};

// False with the reason in `error`; the dispatcher's row of `listenerPort` must exist.
bool ConfigureDemoProvider(std::uint16_t listenerPort, std::string& error);

}  // namespace korvane::demo_client
