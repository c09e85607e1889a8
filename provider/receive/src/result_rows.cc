// The results of the provider's own invokes, by operation; a result of an operation without
// a row is reported (2010).
#include "korvane/provider_receive/receive_tables.h"
#include "korvane/provider_results/result_handlers.h"

namespace korvane::provider {
namespace {

constexpr OperationRow kResultRows[] = {
    {1, &C3_OnROSE_result_AlternateCall},
    {2, &C3_OnROSE_result_AnswerCall},
    {5, &C3_OnROSE_result_ClearConnection},
    {6, &C3_OnROSE_result_ConferenceCall},
    {7, &C3_OnROSE_result_ConsultationCall},
    {9, &C3_OnROSE_result_HoldCall},
    {10, &C3_OnROSE_result_MakeCall},
    {13, &C3_OnROSE_result_ReconnectCall},
    {14, &C3_OnROSE_result_RetrieveCall},
    {16, &C3_OnROSE_result_TransferCall},
    {18, nullptr},  // parkCall
    {50, &C3_OnROSE_result_SingleStepTransfer},
    {51, &C3_OnROSE_result_Escape},
    {71, &C3_OnROSE_result_MonitorStart},
    {72, &C3_OnROSE_result_changeMonitorFilter},
    {73, &C3_OnROSE_result_MonitorStop},
    {74, &C3_OnROSE_result_SnapshotDevice},
    {201, &C3_OnROSE_result_getLogicalDeviceInformation},
    {202, &C3_OnROSE_result_getPhysicalDeviceInformation},
    {203, &C3_OnROSE_result_getSwitchingFunctionCapabilities},
    {215, nullptr},  // callBack
    {218, &C3_OnROSE_result_deflectCall},
    {220, &C3_OnROSE_result_directedPickupCall},
    {221, &C3_OnROSE_result_groupPickupCall},
    {232, &C3_OnROSE_result_generateDigits},
    {260, &C3_OnROSE_result_buttonPress},
    {262, &C3_OnROSE_result_getButtonInformation},
    {264, &C3_OnROSE_result_getHookswitchStatus},
    {267, &C3_OnROSE_result_getMessageWaitingIndicator},
    {269, &C3_OnROSE_result_getMicrophoneMute},
    {271, &C3_OnROSE_result_getSpeakerMute},
    {272, &C3_OnROSE_result_getSpeakerVolume},
    {274, &C3_OnROSE_result_setDisplay},
    {276, &C3_OnROSE_result_setLampMode},
    {277, &C3_OnROSE_result_setMessageWaitingIndicator},
    {279, &C3_OnROSE_result_setMicrophoneMute},
    {281, &C3_OnROSE_result_setSpeakerMute},
    {282, &C3_OnROSE_result_setSpeakerVolume},
    {308, &C3_OnROSE_result_getDoNotDisturb},
    {309, &C3_OnROSE_result_getForwarding},
    {316, &C3_OnROSE_result_setDoNotDisturb},
    {317, &C3_OnROSE_result_setForwarding},
    {502, &C3_OnROSE_result_PlayMessage},
    {508, &C3_OnROSE_result_Stop},
};

}  // namespace

std::span<const OperationRow> ResultRows() { return kResultRows; }

}  // namespace korvane::provider
