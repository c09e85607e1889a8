/*
 * Passes encoded units to the link object of a switch and restarts the time-out count of an
 * invoke. SendOutCstaData reports a failed send and, if the connection turns out to be gone
 * unexpectedly, starts the link-loss handling at once instead of waiting for the heartbeat timer.
 */
#include "korvane/provider_link/send_out.h"

#include <algorithm>
#include <mutex>
#include <string>

#include "korvane/link/asn1_errors.h"
#include "korvane/platform/clock.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/csta_trace.h"
#include "korvane/provider/invoke_table.h"
#include "korvane/provider/provider_lock.h"
#include "korvane/provider/unit_hex_trace.h"
#include "korvane/provider_link/asn1_connector.h"
#include "korvane/provider_link/link_layer_state.h"
#include "korvane/provider_link/link_text.h"
#include "korvane/provider_link/request_ids.h"
#include "korvane/provider_link/thread_timers.h"

namespace korvane::provider {
namespace {

constexpr std::uint16_t kLinkCategory = 6;

}  // namespace

bool SendOutCstaData(const unsigned char* data, std::int32_t length, DWORD dwSwitchID,
                     DWORD ulReqId) {
  // Null data or a length of zero or less becomes size 0, so neither the dump nor ReqSend gets a
  // negative length.
  const std::size_t size = data != nullptr && length > 0 ? static_cast<std::size_t>(length) : 0;
  // The association request carries the password: it never gets a hex dump.
  if (ulReqId != ASN1_REQID_AARQ && HexDumpsWanted())
    HexTraceUnit("SendOutCstaData", data, size, dwSwitchID, {"\n", "\n\n"});

  platform::ComPtr<link::IAsn1Connection> object = LinkObjectOf(dwSwitchID);
  if (!object) {
    SwitchEvent(kErrorEvent, kLinkCategory, 1010, "SendOutCstaData, ReqSend", dwSwitchID);
    return false;
  }
  const HRESULT hr =
      object->ReqSend(const_cast<unsigned char*>(data), static_cast<std::int32_t>(size), ulReqId);
  // Only S_OK counts as sent; any other code, even a success code, is reported as a failure.
  if (hr == platform::S_OK) return true;

  SwitchEvent(kErrorEvent, kLinkCategory, 1016,
              FormatText("SendOutCstaData, ReqSend = %lxH", Hex(hr)), dwSwitchID);
  DebugText("\n\nXelt_3rd.TSP: SendOutCstaData, ReqSend FAILED(hr): %lxH\n\n", Hex(hr));
  // LinkLoss sets LinkCloseExpected before it closes the link, so a send that fails during that
  // close does not start a second loss.
  if (hr == link::E_ASN1_NOT_CONNECTED && LinkLayer().LinkCloseExpected[dwSwitchID] == 0) {
    // TimeOut runs on the calling thread and takes the switch back out of the id by subtracting
    // TIMERMSG_HEARTBEAT.
    TimeOut(TIMERMSG_HEARTBEAT + dwSwitchID);
  }
  return false;
}

void ResetInvokeIDtableTickCountOnSend(DWORD invokeID) {
  // Special request ids above the invoke range have no table entry and are ignored.
  if (invokeID > kMaxInvokeId) return;
  std::lock_guard guard(Core().CRITICALSECTIONFORALLTSPIAPI);
  const INVOKEID_ENTRY& entry = Core().InvokeIDtable[invokeID];
  DebugText(
      "\n\nXelt_3rd.TSP: ResetInvokeIDtableTickCountOnSend: CSTA-Invoke Time-Out update "
      "for: \n invokeID: %lu,\n Line/Phone: %u,\n operation_value: %ld,\n "
      "RequestedFeature: %lxH,\n dwRequestID: %lxH \n",
      invokeID, entry.dwLinePhone, static_cast<std::int32_t>(entry.operation_value),
      entry.RequestedFeature, entry.dwRequestID);
  DebugText("\nXelt_3rd.TSP: ResetInvokeIDtableTickCountOnSend: old dwInvokeTickCount: %lxH \n",
            entry.dwTickCount);
  Core().InvokeIDtable.RestartTickCount(invokeID, platform::TickCount());
  DebugText(
      "\nXelt_3rd.TSP: ResetInvokeIDtableTickCountOnSend: new dwInvokeTickCount: "
      "%lxH \n\n",
      Core().InvokeIDtable[invokeID].dwTickCount);
}

}  // namespace korvane::provider
