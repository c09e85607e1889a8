// The results of the provider's own invokes, by operation; a result of an operation without
// a row is reported (2010).
#include "korvane/gen/operations.h"
#include "korvane/provider_receive/receive_tables.h"
#include "korvane/provider_results/result_handlers.h"

namespace korvane::provider {
namespace {

// ParkCall and CallBack have a row with a null handler, which differs from having no row:
// FindOperationRow returns a row for kParkCall, so the operation counts as known, but gives
// nullptr for an operation that is not listed. Code that uses a row must therefore test its
// handler before calling it. Deleting such a row as useless would turn its results into unknown
// ones. The search compares the operation alone and stops at the first match, so a second row for
// the same operation would not be reached; apart from that, the order of the rows has no effect.
constexpr OperationRow kResultRows[] = {
    {CSTA3V6::kAlternateCall, &C3_OnROSE_result_AlternateCall},
    {CSTA3V6::kAnswerCall, &C3_OnROSE_result_AnswerCall},
    {CSTA3V6::kClearConnection, &C3_OnROSE_result_ClearConnection},
    {CSTA3V6::kConferenceCall, &C3_OnROSE_result_ConferenceCall},
    {CSTA3V6::kConsultationCall, &C3_OnROSE_result_ConsultationCall},
    {CSTA3V6::kHoldCall, &C3_OnROSE_result_HoldCall},
    {CSTA3V6::kMakeCall, &C3_OnROSE_result_MakeCall},
    {CSTA3V6::kReconnectCall, &C3_OnROSE_result_ReconnectCall},
    {CSTA3V6::kRetrieveCall, &C3_OnROSE_result_RetrieveCall},
    {CSTA3V6::kTransferCall, &C3_OnROSE_result_TransferCall},
    {CSTA3V6::kParkCall, nullptr},
    {CSTA3V6::kSingleStepTrans, &C3_OnROSE_result_SingleStepTransfer},
    {CSTA3V6::kEscape, &C3_OnROSE_result_Escape},
    {CSTA3V6::kMonitorStart, &C3_OnROSE_result_MonitorStart},
    {CSTA3V6::kChangeMonitorFilter, &C3_OnROSE_result_changeMonitorFilter},
    {CSTA3V6::kMonitorStop, &C3_OnROSE_result_MonitorStop},
    {CSTA3V6::kSnapshotDevice, &C3_OnROSE_result_SnapshotDevice},
    {CSTA3V6::kGetLogicalDeviceInformation, &C3_OnROSE_result_getLogicalDeviceInformation},
    {CSTA3V6::kGetPhysicalDeviceInformation, &C3_OnROSE_result_getPhysicalDeviceInformation},
    {CSTA3V6::kGetSwitchingFunctionCapabilities,
     &C3_OnROSE_result_getSwitchingFunctionCapabilities},
    {CSTA3V6::kCallBack, nullptr},
    {CSTA3V6::kDeflectCall, &C3_OnROSE_result_deflectCall},
    {CSTA3V6::kDirectedPickupCall, &C3_OnROSE_result_directedPickupCall},
    {CSTA3V6::kGroupPickupCall, &C3_OnROSE_result_groupPickupCall},
    {CSTA3V6::kGenerateDigits, &C3_OnROSE_result_generateDigits},
    {CSTA3V6::kButtonPress, &C3_OnROSE_result_buttonPress},
    {CSTA3V6::kGetButtonInformation, &C3_OnROSE_result_getButtonInformation},
    {CSTA3V6::kGetHookswitchStatus, &C3_OnROSE_result_getHookswitchStatus},
    {CSTA3V6::kGetMessageWaitingIndicator, &C3_OnROSE_result_getMessageWaitingIndicator},
    {CSTA3V6::kGetMicrophoneMute, &C3_OnROSE_result_getMicrophoneMute},
    {CSTA3V6::kGetSpeakerMute, &C3_OnROSE_result_getSpeakerMute},
    {CSTA3V6::kGetSpeakerVolume, &C3_OnROSE_result_getSpeakerVolume},
    {CSTA3V6::kSetDisplay, &C3_OnROSE_result_setDisplay},
    {CSTA3V6::kSetLampMode, &C3_OnROSE_result_setLampMode},
    {CSTA3V6::kSetMessageWaitingIndicator, &C3_OnROSE_result_setMessageWaitingIndicator},
    {CSTA3V6::kSetMicrophoneMute, &C3_OnROSE_result_setMicrophoneMute},
    {CSTA3V6::kSetSpeakerMute, &C3_OnROSE_result_setSpeakerMute},
    {CSTA3V6::kSetSpeakerVolume, &C3_OnROSE_result_setSpeakerVolume},
    {CSTA3V6::kGetDoNotDisturb, &C3_OnROSE_result_getDoNotDisturb},
    {CSTA3V6::kGetForwarding, &C3_OnROSE_result_getForwarding},
    {CSTA3V6::kSetDoNotDisturb, &C3_OnROSE_result_setDoNotDisturb},
    {CSTA3V6::kSetForwarding, &C3_OnROSE_result_setForwarding},
    {CSTA3V6::kPlayMessage, &C3_OnROSE_result_PlayMessage},
    {CSTA3V6::kStop, &C3_OnROSE_result_Stop},
};

}  // namespace

// The span takes its length from the array, so a new row needs no count to be changed elsewhere.
// The array is constexpr with static storage: it is ready before dynamic initialization starts,
// and the span, or a row pointer found through it, may be kept for the life of the program.
std::span<const OperationRow> ResultRows() { return kResultRows; }

}  // namespace korvane::provider
