// The dispatcher's settings before any general row was read, which are also the values a
// newly created general row receives. The credentials among them are settings whose
// defaults come from default-logins.conf (the generated <korvane/configdb/default_logins.h>).
#pragma once

#include <cstdint>
#include <string_view>

namespace korvane::configdb::qvr_defaults {

inline constexpr std::int32_t kLineUsage = 9;  // TCP/IP
inline constexpr std::string_view kCallNumber = "891";
inline constexpr std::int32_t kCSTAReestablishPeriod = 20;
inline constexpr std::uint8_t kHeartbeatTimeout = 10;
inline constexpr std::uint8_t kHeartbeatPeriod = 15;
inline constexpr std::int32_t kSystem = 5;
inline constexpr std::int32_t kBaudrate = 9600;
inline constexpr std::int32_t kTransmissionInterval = 50;
inline constexpr std::int32_t kConsistencyTestPeriod = 60;
inline constexpr std::int32_t kCSTAInvokeTimeout = 120;
inline constexpr std::int32_t kCapiController = 1;
inline constexpr std::string_view kCapiDll = "CAPI2032.DLL";
inline constexpr std::int32_t kQVRListenerPort = 7700;
// Requests one client may have pending at the node (registry value MaxPendingPerClient).
inline constexpr std::uint32_t kMaxPendingPerClient = 300;

}  // namespace korvane::configdb::qvr_defaults
