/*
 * Turns the request id of a sent unit into a name for texts. Ids up to ASN1_REQID_CSTA_INVOKE_MAX
 * are invoke ids and share one name, while the special requests are looked up one by one.
 */
#include "korvane/provider_link/request_ids.h"

#include <array>
#include <utility>

namespace korvane::provider {

// The views point to string literals, so they stay valid for good. An id that is not in the table
// gets a fixed text, never an empty view.
std::string_view RequestIdName(std::uint32_t ulReqId) {
  if (ulReqId <= ASN1_REQID_CSTA_INVOKE_MAX) return "ASN1_REQID_CSTA_INVOKE";
  static constexpr std::array<std::pair<std::uint32_t, std::string_view>, 11> kNames{{
      {ASN1_REQID_PHASE2LOGOFF_SHUTDOWN, "ASN1_REQID_PHASE2LOGOFF_SHUTDOWN"},
      {ASN1_REQID_PHASE2LOGOFF_TIMEOUT, "ASN1_REQID_PHASE2LOGOFF_TIMEOUT"},
      {ASN1_REQID_PHASE2SYSLOGIN_ONCONNECT, "ASN1_REQID_PHASE2SYSLOGIN_ONCONNECT"},
      {ASN1_REQID_EXTENSION_CSTA2, "ASN1_REQID_EXTENSION_CSTA2"},
      {ASN1_REQID_EXTENSION_CSTA3, "ASN1_REQID_EXTENSION_CSTA3"},
      {ASN1_REQID_REJECT_CSTA2, "ASN1_REQID_REJECT_CSTA2"},
      {ASN1_REQID_REJECT_CSTA3, "ASN1_REQID_REJECT_CSTA3"},
      {ASN1_REQID_AARQ, "ASN1_REQID_AARQ"},
      {ASN1_REQID_RLRE, "ASN1_REQID_RLRE"},
      {ASN1_REQID_ABRT, "ASN1_REQID_ABRT"},
      {ASN1_REQID_SYSTEMSTATUS_RESULT, "ASN1_REQID_SYSTEMSTATUS_RESULT"},
  }};
  for (const auto& [value, name] : kNames) {
    if (value == ulReqId) return name;
  }
  return "unknown RequestID";
}

}  // namespace korvane::provider
