/*
 * Turns the events of a switch's link object into link state and follow-up work. Each handler
 * first finds its switch from the connector's own address and gives up when there is none. A
 * connect leads to a phase-II login with the configured password or, in phase III, to an
 * association request through the installed callbacks, which also take the received units under
 * the provider lock. A disconnect the provider did not expect goes on to the link-loss handling in
 * TimeOut. The flags in LinkLayer() are shared with the link set-up and that handling, so the
 * order in which they are written matters.
 */
#include "korvane/provider_link/asn1_connector.h"

#include <cstring>
#include <mutex>
#include <string>

#include "korvane/provider/core_state.h"
#include "korvane/provider/csta_trace.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/provider_lock.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_link/link_callbacks.h"
#include "korvane/provider_link/link_layer_state.h"
#include "korvane/provider_link/link_text.h"
#include "korvane/provider_link/request_ids.h"
#include "korvane/provider_link/send_out.h"
#include "korvane/provider_link/thread_timers.h"

namespace korvane::provider {

// Gives null for a switch id from kMaxNodes on, before the table is indexed, and also while the
// connector holds no link object, so callers must test the result. The returned pointer holds its
// own reference: the object outlives the call made on it even if the connector lets go of it
// meanwhile.
platform::ComPtr<link::IAsn1Connection> LinkObjectOf(DWORD dwSwitchID) {
  if (dwSwitchID >= kMaxNodes) return nullptr;
  return LinkLayer().ASN1Connector[dwSwitchID].Connection();
}

namespace {

constexpr std::uint16_t kLinkCategory = 6;

// The phase-II password as configured: its length is the configured one, within the field.
std::size_t Phase2PasswordLength() {
  const std::size_t configured = Core().XeltCfg.byPassWordLength;
  const std::size_t stored = ::strnlen(Core().XeltCfg.szPassWord, sizeof Core().XeltCfg.szPassWord);
  // The stored text decides just whether there is a password at all; the length sent is the
  // configured one. With "abc" stored and 5 configured the result is 5, and a configured length
  // beyond the field is cut to the field size.
  return stored == 0 ? 0 : std::min(configured, sizeof Core().XeltCfg.szPassWord);
}

void SendPhase2Login(DWORD s) {
  const std::size_t length = Phase2PasswordLength();
  if (length == 0) {
    // Without a password there is no login to send, and the link stays down.
    SwitchEvent(kErrorEvent, kLinkCategory, 1017,
                "OnConnect, ReqPhase2SysLogin: phase-II password \"PassWord\" not set", s);
    return;
  }
  platform::ComPtr<link::IAsn1Connection> object = LinkObjectOf(s);
  if (!object) {
    SwitchEvent(kErrorEvent, kLinkCategory, 1010, "OnConnect, ReqPhase2SysLogin", s);
    DebugText(
        "\n\nXelt_3rd.TSP: CCB3_ASN1Connector::OnConnect, "
        "GetInterfacePtr()->ReqPhase2SysLogin\n\n");
    return;
  }
  // The buffer is as large as the configuration field, and Phase2PasswordLength never exceeds that
  // size, so the copy fits. No terminator is added, because the length travels with the octets.
  unsigned char password[sizeof Core().XeltCfg.szPassWord];
  std::memcpy(password, Core().XeltCfg.szPassWord, length);
  const HRESULT hr = object->ReqPhase2SysLogin(password, static_cast<std::int32_t>(length),
                                               ASN1_REQID_PHASE2SYSLOGIN_ONCONNECT + s);
  std::memset(password, 0, sizeof password);
  if (platform::FAILED(hr)) {
    SwitchEvent(kErrorEvent, kLinkCategory, 1016,
                "CCB3_ASN1Connector::OnConnect, ReqPhase2SysLogin", s);
    DebugText(
        "\n\nXelt_3rd.TSP: CCB3_ASN1Connector::OnConnect, FAILED(hr), "
        "ReqPhase2SysLogin\n\n");
  }
}

}  // namespace

// Maps this connector to its switch id by its position in the table, accepted only if the
// reference entry there points back to it. Otherwise the reference table is searched; without a
// match, event 1006 names the handler and kNoSwitch is returned, which callers must check before
// indexing per-switch state.
DWORD CCB3_ASN1Connector::FindSwitch(const char* handlerName) {
  // A connector of the table is its own switch's; the scan finds any other.
  const auto own = this - LinkLayer().ASN1Connector.data();
  if (own >= 0 && own < static_cast<std::ptrdiff_t>(kMaxNodes) &&
      LinkLayer().ASN1ConnectorRef[own] == this)
    return static_cast<DWORD>(own);
  for (DWORD s = 0; s < kMaxNodes; ++s) {
    if (LinkLayer().ASN1ConnectorRef[s] == this) return s;
  }
  PlainEvent(kErrorEvent, kLinkCategory, 1006, std::string("in ::") + handlerName);
  return kNoSwitch;
}

void CCB3_ASN1Connector::OnConnect() {
  const DWORD s = FindSwitch("OnConnect");
  if (s == kNoSwitch) return;
  DebugText("\n\nXelt_3rd.TSP: ASN1Connector::OnConnect, dwSwitchID: %lu\n\n", s);
  // From here on a disconnect counts as a loss again. These resets come before the login or
  // association request, so that an answer to it cannot be overwritten by them.
  LinkLayer().LinkCloseExpected[s] = 0;
  LinkLayer().AssociationAccepted[s] = 0;  // a new transport carries no association yet
  // Stops and clean-up units noted on the previous link will get no answer on this one; left in
  // place, they would block the clean-up lane.
  unsolicited_.Clear();
  if (!Core().bPhase3Csta) {
    SendPhase2Login(s);
    return;
  }
  // A serial line may still carry the previous association.
  if (Core().XeltCfg.dwPort >= 1 && Core().XeltCfg.dwPort <= 8)
    InstalledLinkCallbacks().AbortAssociation(s);
  InstalledLinkCallbacks().RequestAssociation(s);
}

void CCB3_ASN1Connector::OnDisconnect(HRESULT hCause) {
  const DWORD s = FindSwitch("OnDisconnect");
  if (s == kNoSwitch) return;
  DebugText(
      "\nXelt_3rd.TSP: ASN1Connector::OnDisconnect FAILED, dwSwitchID: %lu, "
      "dwCause: %lxH\n\n",
      s, Hex(hCause));
  // Read once, before TimeOut runs, so that the failure note, the event and the loss handling
  // below decide on the same value.
  const bool closeExpected = LinkLayer().LinkCloseExpected[s] != 0;
  // A transport that never opened says why even while the provider expects its own close.
  if (!closeExpected || IsConnectFailure(hCause)) failure_.Disconnected(hCause);
  // A loss already reported suppresses just this event; the loss handling below still runs.
  if (!closeExpected && LinkLayer().LinkLossReported[s] == 0) {
    SwitchEvent(kErrorEvent, kLinkCategory, 1009, FormatText("dwCause: %lxH", Hex(hCause)), s);
  }
  // The heartbeat timer id selects the switch's link-loss handling: switch 3 gives 7 + 3 = 10. It
  // is called directly on this thread, without waiting for the timer to run out.
  if (!closeExpected) TimeOut(TIMERMSG_HEARTBEAT + s);
  m_strApsStamp.clear();
}

void CCB3_ASN1Connector::OnSend(HRESULT hResult, std::uint32_t ulReqId) {
  const DWORD s = FindSwitch("OnSend");
  if (s == kNoSwitch) return;
  // Anything but S_OK takes this path, including other success codes such as S_FALSE.
  if (hResult != platform::S_OK) {
    // The request stays pending; the consistency check ends it.
    DebugText(
        "\n\nXelt_3rd.TSP: ASN1Connector::OnSend FAILED, dwSwitchID: %lu,  hResult: "
        "%lxH,  ulReqId: %lxH\n\n",
        s, Hex(hResult), ulReqId);
    SwitchEvent(kErrorEvent, kLinkCategory, 1014,
                FormatText("hResult: %lxH, ulReqId: %lxH", Hex(hResult), ulReqId), s);
    // A failed unit has left the queue too. Without this call a failed clean-up unit would keep
    // its lane occupied and the waiting ones would stay behind it.
    unsolicited_.Sent(ulReqId, s);
    return;
  }
  if (IsCstaInvokeRequest(ulReqId)) {
    if (!TraceLibraryModeOn()) {
      DebugText(
          "\n\nXelt_3rd.TSP: ASN1Connector::OnSend ASN1_REQID_CSTA_INVOKE, dwSwitchID: "
          "%lu,  hResult: %lxH,  ulReqId: %lxH,  invokeID: %lu\n\n",
          s, Hex(hResult), ulReqId, ulReqId);
    }
    // The invoke's time-out counts from the actual sending, so time spent in the link object's
    // queue is not charged to the peer's answer.
    ResetInvokeIDtableTickCountOnSend(ulReqId);
    unsolicited_.Sent(ulReqId, s);
    return;
  }
  // Reached by identifiers outside 1 .. 0x7FFF, such as ASN1_REQID_AARQ (0x80000007). They have no
  // invoke age to restart, so they are just traced, and the text is built only when debug output
  // is on.
  if (DebugOutputOn()) {
    const std::string format = "\n\nXelt_3rd.TSP: ASN1Connector::OnSend " +
                               std::string(RequestIdName(ulReqId)) +
                               ", dwSwitchID: %lu,  hResult: %lxH,  ulReqId: %lxH\n\n";
    DebugText(format.c_str(), s, Hex(hResult), ulReqId);
  }
}

void CCB3_ASN1Connector::OnReceive(HRESULT hResult, const unsigned char* data,
                                   std::int32_t length) {
  const DWORD s = FindSwitch("OnReceive");
  if (s == kNoSwitch) return;
  if (hResult != platform::S_OK) {
    DebugText(
        "\n\nXelt_3rd.TSP: ASN1Connector::OnReceive FAILED, dwSwitchID: %lu,  hResult: "
        "%lxH\n\n",
        s, Hex(hResult));
    SwitchEvent(kErrorEvent, kLinkCategory, 1013, FormatText("hResult: %lxH", Hex(hResult)), s);
    return;
  }
  if (!Core().bPhase3Csta) return;  // phase-II units are not read
  // A null pointer or a length of 0 or less becomes size 0; the callback is still called and has
  // to cope with an empty unit.
  const DWORD size = data != nullptr && length > 0 ? static_cast<DWORD>(length) : 0;
  // Held through the callback and also through the reporting of an exception, since the guard
  // stands outside the try block.
  std::lock_guard guard(Core().CRITICALSECTIONFORALLTSPIAPI);
  try {
    InstalledLinkCallbacks().Receive(size, data, s);
  } catch (...) {
    DebugText(
        "\n\nXelt_3rd.TSP: ASN1Connector::OnReceive, exception was catched while "
        "processing ASN1Stream, SwitchID: %lu, len: %i\n\n",
        s, static_cast<std::int32_t>(size));
    const std::string text = FormatText("%lu", s);
    WriteEventLog(nullptr, kEventSourceName, kErrorEvent, 1, 1034, text.c_str(), size, data);
  }
}

void CCB3_ASN1Connector::OnError(HRESULT hError) {
  const DWORD s = FindSwitch("OnError");
  if (s == kNoSwitch) return;
  DebugText(
      "\n\nXelt_3rd.TSP: ASN1Connector::OnError FAILED, dwSwitchID: %lu, dwError: "
      "%lxH\n\n",
      s, Hex(hError));
  SwitchEvent(kWarningEvent, kLinkCategory, 2009, FormatText("dwError: %lxH", Hex(hError)), s);
}

void CCB3_ASN1Connector::OnPhase2Login(const std::string& apsStamp,
                                       const std::string& systemVersion,
                                       const platform::SystemTime&, const platform::SystemTime&) {
  const DWORD s = FindSwitch("OnPhase2Login");
  if (s == kNoSwitch) return;
  DebugText(
      "\n\nXelt_3rd.TSP: ASN1Connector::OnPhase2Login, dwSwitchID: %lu,  aps_stamp: %hs, "
      "system_version: %hs\n\n",
      s, apsStamp.c_str(), systemVersion.c_str());
  PlainEvent(kInformationEvent, 9, 4003, apsStamp);
  // The flag is set and the recorded failure cleared before the event is signalled, so a thread
  // woken by the event already finds the link up.
  LinkLayer().LinkEstablished[s] = 1;
  failure_.Clear();
  LinkLayer().LinkEstablishedEvent[s].Set();
  PlainEvent(kInformationEvent, 1, 4002, "2");
  if (Core().XeltCfg.dwEstablishCSTAMode == 2) {
    InstalledLinkCallbacks().LinkUp(s);
    // The lock is taken after LinkUp has returned and covers the re-establishment of the
    // monitoring.
    std::lock_guard guard(Core().CRITICALSECTIONFORALLTSPIAPI);
    InstalledLinkCallbacks().ReestablishMonitoring();
  }
  m_strApsStamp = apsStamp;
}

}  // namespace korvane::provider
