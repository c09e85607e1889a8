/*
 * Brings up the link of a switch and keeps account of its failures. Establish_CSTA_Link has
 * AskForTransport configure the link object and request a serial, ISDN or TCP connection; then,
 * depending on the establish mode, it returns at once or waits in WaitForLinkUp for the link
 * event. Reestablish_All_CSTA_Links repeats this for the switches that are down and writes the
 * warnings. LinkEstablished, LinkCloseExpected, LinkLossReported and the connector's failure
 * record are the per-switch state that these steps share.
 */
#include "korvane/provider_link_setup/link_establishment.h"

#include <string.h>

#include <mutex>
#include <string>

#include "korvane/gen/operations.h"
#include "korvane/platform/bstr.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/invoke_table.h"
#include "korvane/provider/provider_lock.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_link/asn1_connector.h"
#include "korvane/provider_link/clock_wait.h"
#include "korvane/provider_link/link_layer_state.h"
#include "korvane/provider_link/link_state.h"
#include "korvane/provider_link/link_text.h"
#include "korvane/provider_link/queue_status.h"
#include "korvane/provider_link/thread_timers.h"
#include "korvane/provider_requests/device_requests.h"

namespace korvane::provider {
namespace {

constexpr std::uint16_t kLinkCategory = 6;
constexpr std::uint16_t kReestablishCategory = 1;
// dwPort chooses the transport: 0 is ISDN, 1 to 8 are the serial ports COM1 to COM8, and a value
// above 8 means TCP. FailedLinkText makes the same split and must be kept in step with
// AskForTransport.
constexpr DWORD kIsdnS0Port = 0;
constexpr DWORD kLastSerialPort = 8;
constexpr std::uint32_t kV24AckTimeoutMs = 4000;

bool LinesStayOpen() {
  return Core().XeltCfg.dwEstablishCSTAMode == ESTABLISHCSTAMODE_LINE_LINEDEVSTATE;
}

short CstaPhase() { return Core().bPhase3Csta ? 3 : 2; }

template <std::size_t N>
std::string FieldText(const char (&field)[N]) {
  // The last character of the field is never read, so a field without a terminating NUL still ends
  // inside the array: one of 8 characters gives at most 7.
  return {field, ::strnlen(field, N - 1)};
}

// "a.b.c.d" from the most significant octet down.
std::string DottedAddress(std::uint32_t address) {
  return FormatText("%d.%d.%d.%d", static_cast<int>(address >> 24 & 0xFF),
                    static_cast<int>(address >> 16 & 0xFF), static_cast<int>(address >> 8 & 0xFF),
                    static_cast<int>(address & 0xFF));
}

platform::UniqueBstr Bstr(const std::string& text) {
  return platform::UniqueBstr(platform::BstrFromAnsi(text));
}

// The calls of one set-up on the switch's link object: the first that fails (or finds no
// object) is reported and ends the set-up.
class SetUpCalls {
 public:
  explicit SetUpCalls(DWORD s) : s_(s), object_(LinkObjectOf(s)) {}

  template <typename Call>
  bool Run(const char* name, const Call& call) {
    const std::string text = std::string("Establish_CSTA_Link, ") + name;
    if (!object_) {
      SwitchEvent(kErrorEvent, kLinkCategory, 1010, text, s_);
      return false;
    }
    if (platform::FAILED(call(*object_))) {
      SwitchEvent(kErrorEvent, kLinkCategory, 1016, text, s_);
      TspOutputDebugString(std::string("\n\nXelt_3rd.TSP: Establish_CSTA_Link, FAILED(hr), ") +
                           name + "\n\n");
      return false;
    }
    return true;
  }

 private:
  DWORD s_;
  // Fetched once, so the calls of one set-up all go to the same object, which this reference keeps
  // alive meanwhile.
  platform::ComPtr<link::IAsn1Connection> object_;
};

bool CloseFirst(SetUpCalls& calls, DWORD s) {
  if (!LinesStayOpen()) return true;
  // Set before the call, since the disconnect it causes may be handled before CloseConnection
  // returns and must not count as a link loss.
  LinkLayer().LinkCloseExpected[s] = 1;
  return calls.Run("CloseConnection", [](auto& o) { return o.CloseConnection(); });
}

bool TransmissionInterval(SetUpCalls& calls) {
  return calls.Run("put_TransmissionInterval", [](auto& o) {
    return o.put_TransmissionInterval(
        static_cast<std::int32_t>(Core().XeltCfg.dwTransmissionInterval));
  });
}

bool Phase(SetUpCalls& calls) {
  return calls.Run("put_CstaPhase", [](auto& o) { return o.put_CstaPhase(CstaPhase()); });
}

bool OpenSerial(SetUpCalls& calls) {
  const std::string port = "COM" + std::to_string(Core().XeltCfg.dwPort);
  return calls.Run("put_V24AckTimeout",
                   [](auto& o) { return o.put_V24AckTimeout(kV24AckTimeoutMs); }) &&
         Phase(calls) && calls.Run("ReqV24Connection", [&](auto& o) {
           // The temporary string lives until the call has returned, so the raw pointer stays
           // valid for its duration.
           return o.ReqV24Connection(Bstr(port).get(),
                                     static_cast<std::int32_t>(Core().XeltCfg.dwBaudRate));
         });
}

bool OpenIsdnS0(SetUpCalls& calls) {
  return Phase(calls) && calls.Run("put_CapiDllName", [](auto& o) {
    return o.put_CapiDllName(Bstr(FieldText(Core().XeltCfg.szCAPIDLL)).get());
  }) && calls.Run("ReqS0Connection", [](auto& o) {
    return o.ReqS0Connection(static_cast<short>(Core().XeltCfg.dwCAPIcontroller),
                             Bstr(FieldText(Core().XeltCfg.szUSBSaddr)).get());
  });
}

struct TcpPeer {
  std::uint32_t address;
  std::uint32_t port;
};

TcpPeer TcpPeerOf(DWORD s) {
  // In a multi-node system each switch has its own peer; otherwise the one configured peer serves
  // whatever s is.
  if (IsMultiNodeSystem())
    return {Core().XeltCfg.node_id[s].dwIPAddress, Core().XeltCfg.node_id[s].dwIPPort};
  return {Core().XeltCfg.dwIPaddress00, Core().XeltCfg.dwIPport00};
}

// The insertion of the failed link's record: where the link goes and why it failed.
std::string FailedLinkText(DWORD s) {
  std::string where;
  if (Core().XeltCfg.dwPort == kIsdnS0Port) {
    where = "ISDN S0 " + FieldText(Core().XeltCfg.szUSBSaddr);
  } else if (Core().XeltCfg.dwPort <= kLastSerialPort) {
    where = "COM" + std::to_string(Core().XeltCfg.dwPort);
  } else {
    const TcpPeer peer = TcpPeerOf(s);
    where = "node " + DottedAddress(peer.address) + " port " + std::to_string(peer.port);
  }
  std::string cause = LinkLayer().ASN1Connector[s].Failure().Cause();
  if (cause.empty()) cause = "no answer from the node";
  return ": " + where + ", " + cause;
}

bool OpenTcp(SetUpCalls& calls, DWORD s) {
  const TcpPeer peer = TcpPeerOf(s);
  return Phase(calls) && calls.Run("ReqTcpConnection", [&](auto& o) {
    return o.ReqTcpConnection(static_cast<std::int32_t>(peer.port),
                              Bstr(DottedAddress(peer.address)).get());
  });
}

// True means only that the connection was requested, not that the link is up. If the first call
// fails, for instance because there is no link object, the queue mark and LinkCloseExpected stay
// as they were.
bool AskForTransport(DWORD s) {
  LinkLayer().ASN1Connector[s].Failure().AttemptStarted();
  SetUpCalls calls(s);
  if (!calls.Run("put_OutputQueueSize", [](auto& o) { return o.put_OutputQueueSize(-1); })) {
    return false;
  }
  ASN1Connector_ResetQueueHighWaterMark(s);
  LinkLayer().LinkCloseExpected[s] = 0;
  if (!CloseFirst(calls, s) || !TransmissionInterval(calls)) return false;
  if (Core().XeltCfg.dwPort == kIsdnS0Port) return OpenIsdnS0(calls);
  if (Core().XeltCfg.dwPort <= kLastSerialPort) return OpenSerial(calls);
  return OpenTcp(calls, s);
}

void ArmConsistencyCheck() {
  // exchange gives the old value, so only the first link to come up arms the timer, even when two
  // threads get here together. With dwGarbage 0 the flag is not touched.
  if (Core().XeltCfg.dwGarbage != 0 && !LinkLayer().bGarbageTimerArmed.exchange(true)) {
    SetThreadTimer(TIMERMSG_GARBAGE, SecondsToMilliseconds(Core().XeltCfg.dwGarbage));
  }
}

bool WaitForLinkUp(DWORD s) {
  if (WaitForEventOnClock(LinkLayer().LinkEstablishedEvent[s],
                          SecondsToMilliseconds(Core().XeltCfg.dwEstablishCSTATimeOut))) {
    {
      // The lock is taken only now: the dispatch thread needs it to set the event, so holding it
      // during the wait would make the wait run out.
      std::lock_guard guard(Core().CRITICALSECTIONFORALLTSPIAPI);
      StartHeartbeat(s);
    }
    ArmConsistencyCheck();
    LinkLayer().ASN1Connector[s].Failure().Clear();
    return true;
  }
  TspOutputDebugString(
      "\n\nXelt_3rd.TSP: Establish_CSTA_Link, WaitForSingleObject, WAIT_TIMEOUT\n\n");
  LinkLayer().ASN1Connector[s].Failure().NoAnswerWithin(Core().XeltCfg.dwEstablishCSTATimeOut);
  if (LinkLayer().LinkLossReported[s] == 0) {
    SwitchEvent(kWarningEvent, kLinkCategory, 2006, "Establish_CSTA_Link", s);
  }
  // No close is expected: a disconnect that follows is a link loss.
  SetUpCalls(s).Run("CloseConnection", [](auto& o) { return o.CloseConnection(); });
  return false;
}

}  // namespace

void StartHeartbeat(DWORD s) {
  if (Core().XeltCfg.dwCheckInterval == 0 && Core().XeltCfg.dwCheckTimeOut == 0) return;
  std::lock_guard guard(Core().CRITICALSECTIONFORALLTSPIAPI);
  if (Core().bPhase3Csta) {
    const DWORD invokeId =
        C3_Send_CSTA_Escape_MAINT(static_cast<std::uint16_t>(Core().XeltCfg.dwCheckInterval), s);
    // Id 0 means nothing was sent, so there is no entry to record; the timer below is armed all
    // the same.
    if (invokeId != 0) fill_invokeIDtable(invokeId, CSTA3V6::kEscape, 0, s, kHeartbeatFeature);
  }
  // Each switch has its own timer identifier. The sum is formed in 64 bits so that two large
  // settings cannot wrap; an interval of 30 and a time-out of 10 arm the timer for 40 seconds.
  SetThreadTimer(TIMERMSG_HEARTBEAT + s,
                 SecondsToMilliseconds(std::uint64_t{Core().XeltCfg.dwCheckInterval} +
                                       Core().XeltCfg.dwCheckTimeOut));
}

bool Establish_CSTA_Link(DWORD dwSwitchID) {
  if (dwSwitchID >= kMaxNodes) return false;
  if (LinkLayer().LinkEstablished[dwSwitchID] != 0) return true;
  if (!AskForTransport(dwSwitchID)) return false;
  if (!LinesStayOpen()) return WaitForLinkUp(dwSwitchID);
  // The link may have come up during the calls above. The mark set by CloseFirst is then taken
  // back, so that a later disconnect counts as a loss.
  if (LinkLayer().LinkEstablished[dwSwitchID] != 0) {
    LinkLayer().LinkCloseExpected[dwSwitchID] = 0;
    return true;
  }
  // The link comes up when the peer answers; Fire_STATE_CONNECTED tells TAPI then.
  DebugText(
      "\n\nXelt_3rd.TSP: Establish_CSTA_Link, CSTA-Link could not be established, "
      "ESTABLISHCSTAMODE_LINE_LINEDEVSTATE, dwSwitchID: %08lxH (%ld) \n\n",
      dwSwitchID, dwSwitchID);
  return false;
}

void Reestablish_All_CSTA_Links() {
  const DWORD switches = ExistingSwitchCount();
  for (DWORD s = 0; s < switches; ++s) {
    if (LinkLayer().LinkEstablished[s] != 0) continue;
    if (Establish_CSTA_Link(s)) {
      LinkLayer().LinkLossReported[s] = 0;
      // Needed where Establish_CSTA_Link returns true without passing through WaitForLinkUp, which
      // clears the record itself.
      LinkLayer().ASN1Connector[s].Failure().Clear();
      continue;
    }
    DebugText(
        "\n\nXelt_3rd.TSP: Reestablish_All_CSTA_Links, CSTA-Link could not be established, "
        "dwSwitchID: %08lxH (%ld) \n\n",
        s, s);
    if (LinesStayOpen()) {
      // Every attempt is reported; only the series' first names why.
      const bool first = LinkLayer().ASN1Connector[s].Failure().TakeReport();
      SwitchEvent(kWarningEvent, kReestablishCategory, 2004, first ? FailedLinkText(s) : "", s);
    } else if (LinkLayer().LinkLossReported[s] == 0) {
      if (LinkLayer().ASN1Connector[s].Failure().TakeReport())
        SwitchEvent(kWarningEvent, kReestablishCategory, 2004, FailedLinkText(s), s);
      // This also silences event 2006 in WaitForLinkUp on later passes. Starting from 0 with no
      // failure reported yet, three passes that time out in a row write 2006 and 2004 on the first
      // and neither on the other two.
      LinkLayer().LinkLossReported[s] = 1;
    }
  }
}

void ReportFailedLink(DWORD dwSwitchID) {
  if (dwSwitchID >= kMaxNodes) return;
  LinkFailure& failure = LinkLayer().ASN1Connector[dwSwitchID].Failure();
  // This comes before the report so that FailedLinkText finds a cause. TakeReport is shared with
  // Reestablish_All_CSTA_Links, so whichever gets there first names the cause for the series.
  failure.NoAnswerWithin(Core().XeltCfg.dwEstablishCSTATimeOut);
  if (failure.TakeReport()) {
    SwitchEvent(kWarningEvent, kReestablishCategory, 2004, FailedLinkText(dwSwitchID), dwSwitchID);
  }
}

}  // namespace korvane::provider
