// The CSTA units a simulated PBX node exchanges, built with the project's codec, most by the
// dispatcher's own builders (<korvane/codec_units/csta_units.h>): the association units of
// both sides, the systemStatus invoke and its answers. Each builder returns a complete
// CSTAMsg that encodes.
//
// Pure functions; safe from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "korvane/codec.h"
#include "korvane/pbx_node_sim/device_features.h"
#include "korvane/pbx_node_sim/settings.h"

namespace korvane::pbx_node_sim {

using CSTA3V6::CSTAMsg;
using Octets = std::vector<std::uint8_t>;

// The error value of a CSTA return error (universalFailure).
inline constexpr int kUniversalFailureErrorValue = 1;

// The association request a client sends: application context, the authentication
// requirement, the login in the external authentication value, CSTA version four.
CSTAMsg MakeAarq(std::string_view user, std::string_view password);
// The node's answer: accepted with the aps-stamp and system version in the responding
// authentication, or rejected-transient with diagnostic authentication-failure and no
// responding authentication.
CSTAMsg MakeAare(bool accepted, std::string_view apsStamp, std::string_view systemVersion);
CSTAMsg MakeRlrq();
// Reason normal.
CSTAMsg MakeRlre();
// Abort source and diagnostic as given (diagnostic 1: no-reason-given).
CSTAMsg MakeAbort(int source, int diagnostic = 1);

// systemStatus invoke with status normal.
CSTAMsg MakeSystemStatusInvoke(std::int32_t invokeId);
// Its result with the noData alternative.
CSTAMsg MakeSystemStatusResult(std::int32_t invokeId);
// A result of the operation (the node owns `result`, null for noData).
CSTAMsg MakeResult(std::int32_t invokeId, int operation, asn1::AsnType* result);
// The connection of one device in a call: call id and device (the "both" form).
CSTA3V6::ConnectionID* NewPartyConnection(std::span<const std::uint8_t> callId,
                                          std::string_view device);
// A return error with universalFailure, operation error generic.
CSTAMsg MakeGenericError(std::int32_t invokeId);
// A reject of the invoke: invoke problem mistypedArgument.
CSTAMsg MakeInvokeReject(std::int32_t invokeId);

// The call-control units of the node and its clients.

// monitorStart on a device, with the filter when given (copied).
CSTAMsg MakeMonitorStart(std::int32_t invokeId, std::string_view device,
                         const CSTA3V6::MonitorFilter* filter = nullptr);
CSTAMsg MakeMonitorStartResult(std::int32_t invokeId, std::span<const std::uint8_t> crossRef);
CSTAMsg MakeChangeMonitorFilter(std::int32_t invokeId, std::span<const std::uint8_t> crossRef,
                                const CSTA3V6::MonitorFilter& filter);
CSTAMsg MakeMonitorStop(std::int32_t invokeId, std::span<const std::uint8_t> crossRef);
// The noData results of the monitor operations and the changeMonitorFilter result.
CSTAMsg MakeNoDataResult(std::int32_t invokeId, int operation);
CSTAMsg MakeMakeCall(std::int32_t invokeId, std::string_view calling, std::string_view called);
CSTAMsg MakeMakeCallResult(std::int32_t invokeId, std::span<const std::uint8_t> callId);

// The call events the node plays on a monitor, by the CallControlEvents1 alternative:
// originated, delivered, established, connectionCleared, held.
CSTAMsg MakeCallEvent(std::int32_t invokeId, std::span<const std::uint8_t> crossRef, int event,
                      std::span<const std::uint8_t> callId, std::string_view calling,
                      std::string_view called);

// The connection an event reports (call id and device, the ConnectionID "both" form) and the
// call's parties. The connection's device is also the event's own device: initiating,
// alerting, answering, releasing, holding or retrieving.
struct ConnectionEventFields {
  std::span<const std::uint8_t> callId;
  std::string_view device;
  std::string_view calling;
  std::string_view called;
  // The other device of transferred, conferenced, diverted and queued (transferred-to,
  // added party, new destination, the queue) and the call a transfer or conference came from.
  std::string_view other = {};
  std::span<const std::uint8_t> oldCallId = {};
  // Transferred and conferenced: the active call the subject device joined (its own monitors
  // only), every party of the call now, and whether it was a single-step transfer.
  std::span<const std::uint8_t> secondaryOldCallId = {};
  std::span<const std::string> parties = {};
  bool singleStep = false;
  // Held: the call waits for a consultation (its cause says so, and the client's transfer
  // and conference start from it).
  bool consultation = false;
};
// A call event of a call the node keeps, by the CallControlEvents1 alternative:
// serviceInitiated, originated, delivered, established, connectionCleared, held, retrieved,
// transferred, conferenced, diverted, failed (busy) and queued.
CSTAMsg MakeConnectionEvent(std::int32_t invokeId, std::span<const std::uint8_t> crossRef,
                            int event, const ConnectionEventFields& fields);
// A result of the operation (the node owns `result`, null for noData).
CSTAMsg MakeResult(std::int32_t invokeId, int operation, asn1::AsnType* result);
// The connection of one device in a call: call id and device (the "both" form).
CSTA3V6::ConnectionID* NewPartyConnection(std::span<const std::uint8_t> callId,
                                          std::string_view device);
// A return error with universalFailure: the family's alternative holding `value`.
CSTAMsg MakeError(std::int32_t invokeId, CSTA3V6::UniversalFailure::ChoiceIdEnum family, int value);
// The dialing number of a device; empty when it has none.
std::string DialingNumberOf(const CSTA3V6::DeviceID* device);

// snapshotDevice of a device, and the snapshot of a device without calls.
CSTAMsg MakeSnapshotDevice(std::int32_t invokeId, std::string_view device);
CSTAMsg MakeEmptySnapshotResult(std::int32_t invokeId);

// A device feature event of a station: which one, and the button, lamp or display text
// it names; the values come from the station's DeviceFeatures.
struct FeatureEvent {
  enum Kind {
    kForwarding,
    kDoNotDisturb,
    kMessageWaiting,
    kButtonPress,
    kDisplayUpdated,
    kLampMode,
    kMicrophoneMute,
    kSpeakerMute,
    kSpeakerVolume,
  };
  Kind kind;
  std::string name = {};  // button, lamp or display text
  std::string device = {};
};
CSTAMsg MakeFeatureEvent(std::int32_t invokeId, std::span<const std::uint8_t> crossRef,
                         const FeatureEvent& event, const DeviceFeatures& features);
// The answer to a get query of a station's features or its device information.
CSTAMsg MakeFeatureQueryResult(std::int32_t invokeId, int operation, const DeviceFeatures& features,
                               const CallBehaviour& behaviour);
// getButtonInformation of one button (numbered from 1).
CSTAMsg MakeButtonInformationResult(std::int32_t invokeId, std::string_view button);
// getSwitchingFunctionCapabilities: the node's names from its settings, basic telephony.
CSTAMsg MakeSwitchingCapabilitiesResult(std::int32_t invokeId, const CallBehaviour& behaviour);

// The node's own requests and answers of its services: its MAINT heartbeat escape (message
// type 2), a cDRReport, a startDataPath of an application (a PrivTDS element), and the
// queue-status result with a PrivTracerStatusInfo element (numbers 1 to 6).
CSTAMsg MakeNodeHeartbeat(std::int32_t invokeId, std::int32_t crossRef);
CSTAMsg MakeCdrReport(std::int32_t invokeId);
CSTAMsg MakeStartDataPath(std::int32_t invokeId, std::string_view device, std::int32_t application);
CSTAMsg MakeTracerStatusResult(std::int32_t invokeId);

// The BER octets of a unit; empty when it does not encode.
Octets EncodeUnit(const CSTAMsg& unit);
// The unit, or null when the octets are not one.
std::unique_ptr<CSTAMsg> DecodeUnit(std::span<const std::uint8_t> octets);
// The unit as PrintMessage renders it.
std::string UnitText(const CSTAMsg& unit);
// The unit in a few words: "makeCall invoke 5", "makeCall result 5", "deliveredEvent xref
// 0100", "error 5 operation = 1 (generic)", "reject problem 1 (mistypedAPDU)", "aarq".
std::string UnitSummary(const CSTAMsg& unit);
// The octets as hex ("60 2F A1 ..."), with every password inside masked.
std::string MaskedHex(std::span<const std::uint8_t> octets);

}  // namespace korvane::pbx_node_sim
