// The values the provider derives from its configuration record, and the limits it holds
// the record's timings to before any thread or link uses them. Pure functions of the record,
// so they also run on records that came from outside.
#pragma once

#include "korvane/provider_config_record/xelt_cfg.h"
#include "korvane/tapi/tapi.h"

namespace korvane::provider {

inline constexpr tapi::DWORD kMinThreadTimeOut = 500;     // milliseconds
inline constexpr tapi::DWORD kMaxThreadTimeOut = 300000;  // milliseconds
inline constexpr tapi::DWORD kMinInvokeTimeOut = 5;       // seconds
inline constexpr tapi::DWORD kMinEstablishPerNode = 3;    // seconds

// 1 serial (dwPort 1..8), 2 ISDN S0 (dwPort 0), 3 TCP/IP (any other value).
tapi::DWORD TransportTypeOf(tapi::DWORD dwPort);
// 0 for node types 1 and 4 (CSTA phase II), else 1.
tapi::BOOL Phase3CstaOf(tapi::DWORD dwSystem);

// Holds the four thread time-outs to 500 .. 300,000 ms and dwMaxInvokeTimeOut to at least
// 5 s, and raises dwEstablishCSTA to what one round of link establishment needs: for node
// types 3 and 5 per node (dwNumNodes), 3 s each in establish mode 2, else
// max(dwEstablishCSTATimeOut, 3) each; for the other node types once. The products are
// computed in 64 bits and saturate at 0xFFFFFFFF.
void ApplyProviderLimits(XELT_CFG_t& cfg);

}  // namespace korvane::provider
