// The dispatcher's settings before any general row was read, which are also the values a
// newly created general row receives, and the defaults of the application logins. The
// credentials are settings: this is the one place their default values are written.
#pragma once

#include <cstdint>
#include <string_view>

namespace korvane::configdb::qvr_defaults {

inline constexpr std::int32_t kLineUsage = 9;  // TCP/IP
inline constexpr std::string_view kCallNumber = "891";
inline constexpr std::string_view kCSTAPassword = "52419";
inline constexpr std::string_view kCSTAUser = "AMHOST";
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

// Logins that clients present in their association: the TAPI provider, a CSTA
// application and a single-line client. The client programs send exactly these defaults.
inline constexpr std::string_view kTSPLoginUser = "TAPIHOST";
inline constexpr std::string_view kTSPLoginPassword = "5mxQuile";
inline constexpr std::string_view kCSPLoginUser = "CSTAHOST";
inline constexpr std::string_view kCSPLoginPassword = "8GandruBlotz";
inline constexpr std::string_view kTSP1LineLoginUser = "AMHOST";
inline constexpr std::string_view kTSP1LineLoginPassword = "52419";

}  // namespace korvane::configdb::qvr_defaults
