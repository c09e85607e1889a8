// The event reports the provider handles, by family and event; any other is dropped.
#include "korvane/codec.h"
#include "korvane/provider_receive/link_status_handlers.h"
#include "korvane/provider_receive/receive_tables.h"

namespace korvane::provider {
namespace {

using CSTA3V6::EventSpecificInfo;
using CSTA3V6::VoiceUnitEvents1;

constexpr EventRow kEventRows[] = {
    {EventSpecificInfo::voiceUnitEventsCid, VoiceUnitEvents1::playCid, &C3_OnROSE_invoke_Play},
    {EventSpecificInfo::voiceUnitEventsCid, VoiceUnitEvents1::stopCid, &C3_OnROSE_invoke_Stop},
};

}  // namespace

std::span<const EventRow> EventRows() { return kEventRows; }

}  // namespace korvane::provider
