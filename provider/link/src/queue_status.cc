/*
 * Reads and resets the send queue figures of a switch's link object and turns the queue level into
 * a percentage of the invoke time-out. The three ASN1Connector functions go through CallQueueInfo,
 * which finds the object, asks it for IQueueInfo, makes the call and reports whichever step
 * failed. Failures come back as special int values in place of a figure.
 */
#include "korvane/provider_link/queue_status.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "korvane/provider/core_state.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_link/asn1_connector.h"
#include "korvane/provider_link/link_text.h"

namespace korvane::provider {
namespace {

constexpr std::uint16_t kLinkCategory = 6;

// One call of the switch's IQueueInfo, reported as the table of results says.
template <typename Call>
int CallQueueInfo(DWORD dwSwitchID, const char* function, const char* member, const Call& call) {
  const std::string name(function);
  platform::ComPtr<link::IAsn1Connection> object = LinkObjectOf(dwSwitchID);
  if (!object) {
    const std::string text = name + ", GetInterfacePtr(), IQueueInfoPtr";
    SwitchEvent(kErrorEvent, kLinkCategory, 1010, text, dwSwitchID);
    TspOutputDebugString("\n\nXelt_3rd.TSP: " + text + "\n\n");
    return kQueueNoLinkObject;
  }
  platform::ComPtr<link::IQueueInfo> queue;
  if (object.As(link::IID_IQueueInfo, &queue) != platform::S_OK || !queue) {
    const std::string text = name + ", IQueueInfoPtr pQueue == NULL";
    SwitchEvent(kErrorEvent, kLinkCategory, 1010, text, dwSwitchID);
    TspOutputDebugString("\n\nXelt_3rd.TSP: " + text + "\n\n");
    return kQueueNotAvailable;
  }
  int value = 0;
  if (platform::FAILED(call(*queue, value))) {
    const std::string text = name + ", " + member;
    SwitchEvent(kErrorEvent, kLinkCategory, 1016, text, dwSwitchID);
    TspOutputDebugString("\n\nXelt_3rd.TSP: " + text + " FAILED(hr)\n\n");
    return kQueueCallFailed;
  }
  return value;
}

}  // namespace

int ASN1Connector_GetQueueCurrentStatus(DWORD dwSwitchID) {
  return CallQueueInfo(
      dwSwitchID, "ASN1Connector_GetQueueCurrentStatus", "GetQueueCurrentStatus",
      [](link::IQueueInfo& queue, int& value) { return queue.GetQueueCurrentStatus(&value); });
}

int ASN1Connector_GetQueueHighWaterMark(DWORD dwSwitchID) {
  return CallQueueInfo(
      dwSwitchID, "ASN1Connector_GetQueueHighWaterMark", "GetQueueHighWaterMark",
      [](link::IQueueInfo& queue, int& value) { return queue.GetQueueHighWaterMark(&value); });
}

void ASN1Connector_ResetQueueHighWaterMark(DWORD dwSwitchID) {
  // The lambda leaves value at 0, and the result is dropped because failures are already reported
  // inside.
  CallQueueInfo(dwSwitchID, "ASN1Connector_ResetQueueHighWaterMark", "ResetQueueHighWaterMark",
                [](link::IQueueInfo& queue, int&) { return queue.ResetQueueHighWaterMark(); });
}

DWORD GetQueueCurrentStatusPercentage(DWORD dwSwitchID) {
  const int level = ASN1Connector_GetQueueCurrentStatus(dwSwitchID);
  DWORD percentage = 0;
  // Zero and negative levels give 0 percent.
  if (level > 0) {
    // 64 bits: level × interval × 100 passes 32 bits long before the queue is full.
    const std::uint64_t needed =
        static_cast<std::uint64_t>(level) * Core().XeltCfg.dwTransmissionInterval * 100;
    const std::uint64_t allowed =
        std::max<std::uint64_t>(Core().XeltCfg.dwMaxInvokeTimeOut, 1) * 1000;
    // With level 50, an interval of 100 and a time-out of 10, needed is 500000 and allowed 10000,
    // which gives 50. Level 150 gives 150: values above 100 are kept, and only the DWORD range
    // caps them. The minimum of 1 for the time-out avoids a division by zero.
    percentage = static_cast<DWORD>(
        std::min<std::uint64_t>(needed / allowed, std::numeric_limits<DWORD>::max()));
  }
  DebugText(
      "\n\nXelt_3rd.TSP: GetQueueCurrentStatusPercentage, dwSwitchID: %lu, "
      "GetQueueCurrentStatus: %i, Percentage: %lu\n\n",
      dwSwitchID, static_cast<std::int32_t>(level), percentage);
  return percentage;
}

}  // namespace korvane::provider
