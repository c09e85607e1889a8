// The request identifiers of the provider's units on a link object: the ulReqId given to
// IAsn1Connection::ReqSend and the phase-II requests, which the object's Send event echoes.
// A CSTA invoke travels under its own invoke id (1 .. 0x7FFF); every other unit under one of
// the values from 0x80000000 on.
#pragma once

#include <cstdint>
#include <string_view>

namespace korvane::provider {

inline constexpr std::uint32_t ASN1_REQID_CSTA_INVOKE_MAX = 0x7FFF;
inline constexpr std::uint32_t ASN1_REQID_PHASE2LOGOFF_SHUTDOWN = 0x80000000;
inline constexpr std::uint32_t ASN1_REQID_PHASE2LOGOFF_TIMEOUT = 0x80000001;
// Plus the switch id.
inline constexpr std::uint32_t ASN1_REQID_PHASE2SYSLOGIN_ONCONNECT = 0x80000002;
inline constexpr std::uint32_t ASN1_REQID_EXTENSION_CSTA2 = 0x80000003;
inline constexpr std::uint32_t ASN1_REQID_EXTENSION_CSTA3 = 0x80000004;
inline constexpr std::uint32_t ASN1_REQID_REJECT_CSTA2 = 0x80000005;
inline constexpr std::uint32_t ASN1_REQID_REJECT_CSTA3 = 0x80000006;
inline constexpr std::uint32_t ASN1_REQID_AARQ = 0x80000007;
inline constexpr std::uint32_t ASN1_REQID_RLRE = 0x80000008;
inline constexpr std::uint32_t ASN1_REQID_ABRT = 0x80000009;
inline constexpr std::uint32_t ASN1_REQID_SYSTEMSTATUS_RESULT = 0x8000000A;

inline constexpr bool IsCstaInvokeRequest(std::uint32_t ulReqId) {
  return ulReqId >= 1 && ulReqId <= ASN1_REQID_CSTA_INVOKE_MAX;
}

// The name of a request identifier for the traces: "ASN1_REQID_AARQ" and the others of the
// table, "ASN1_REQID_CSTA_INVOKE" for 0 and the invoke ids, "unknown RequestID" otherwise.
std::string_view RequestIdName(std::uint32_t ulReqId);

}  // namespace korvane::provider
