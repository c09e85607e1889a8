// The event reports the provider handles, by family and event; any other is dropped.
#include "korvane/codec.h"
#include "korvane/provider_receive/call_change_handlers.h"
#include "korvane/provider_receive/call_event_handlers.h"
#include "korvane/provider_receive/charging_event.h"
#include "korvane/provider_receive/device_event_handlers.h"
#include "korvane/provider_receive/link_status_handlers.h"
#include "korvane/provider_receive/receive_tables.h"

namespace korvane::provider {
namespace {

using CSTA3V6::CallControlEvents1;
using CSTA3V6::DeviceMaintenanceEvents1;
using CSTA3V6::EventSpecificInfo;
using CSTA3V6::LogicalDeviceFeatureEvents1;
using CSTA3V6::PhysicalDeviceFeatureEvents1;
using CSTA3V6::VoiceUnitEvents1;

// The family is the outer choice, the one held by EventSpecificInfo. The voice unit and call
// associated families have no short name here and are written out in their rows.
constexpr auto kCallControl = EventSpecificInfo::callControlEventsCid;
constexpr auto kPhysicalFeature = EventSpecificInfo::physicalDeviceFeatureEventsCid;
constexpr auto kLogicalFeature = EventSpecificInfo::logicalDeviceFeatureEventsCid;
constexpr auto kMaintenance = EventSpecificInfo::deviceMaintenanceEventsCid;

// Each row joins a family, an event of that family and the handler for the pair. Event ids come
// from the family's own choice type, so an id names an event only together with its family. A
// diverted call, for example, has callControlEventsCid outside and divertedCid inside, and its row
// names C3_OnROSE_invoke_Diverted_Event. That handler passes divertedCid to CallEventOf itself, so
// the id in a row and the one its handler asks for must be changed together. A newly handled event
// needs a row here besides its handler, and no pair appears twice.
constexpr EventRow kEventRows[] = {
    {kCallControl, CallControlEvents1::serviceInitiatedCid,
     &C3_OnROSE_invoke_ServiceInitiated_Event},
    {kCallControl, CallControlEvents1::originatedCid, &C3_OnROSE_invoke_Originated_Event},
    {kCallControl, CallControlEvents1::networkReachedCid, &C3_OnROSE_invoke_NetworkReached_Event},
    {kCallControl, CallControlEvents1::deliveredCid, &C3_OnROSE_invoke_Delivered_Event},
    {kCallControl, CallControlEvents1::establishedCid, &C3_OnROSE_invoke_Established_Event},
    {kCallControl, CallControlEvents1::connectionClearedCid,
     &C3_OnROSE_invoke_ConnectionCleared_Event},
    {kCallControl, CallControlEvents1::heldCid, &C3_OnROSE_invoke_Held_Event},
    {kCallControl, CallControlEvents1::retrievedCid, &C3_OnROSE_invoke_Retrieved_Event},
    // Calls whose parties change: conferences, transfers, diversions, failed and queued calls.
    {kCallControl, CallControlEvents1::conferencedCid, &C3_OnROSE_invoke_Conferenced_Event},
    {kCallControl, CallControlEvents1::transferredCid, &C3_OnROSE_invoke_Transferred_Event},
    {kCallControl, CallControlEvents1::divertedCid, &C3_OnROSE_invoke_Diverted_Event},
    {kCallControl, CallControlEvents1::failedCid, &C3_OnROSE_invoke_Failed_Event},
    {kCallControl, CallControlEvents1::queuedCid, &C3_OnROSE_invoke_Queued_Event},
    {EventSpecificInfo::voiceUnitEventsCid, VoiceUnitEvents1::playCid, &C3_OnROSE_invoke_Play},
    {EventSpecificInfo::voiceUnitEventsCid, VoiceUnitEvents1::stopCid, &C3_OnROSE_invoke_Stop},
    {EventSpecificInfo::callAssociatedEventsCid, CSTA3V6::CallAssociatedEvents1::chargingCid,
     &C3_OnROSE_invoke_Charging_Event},
    // The station's device: its features, its service state and its phone's buttons.
    {kPhysicalFeature, PhysicalDeviceFeatureEvents1::hookswitchCid,
     &C3_OnROSE_invoke_Hookswitch_Event},
    {kPhysicalFeature, PhysicalDeviceFeatureEvents1::messageWaitingCid,
     &C3_OnROSE_invoke_MessageWaiting_Event},
    {kPhysicalFeature, PhysicalDeviceFeatureEvents1::buttonInformationCid,
     &C3_OnROSE_invoke_ButtonInformation_Event},
    {kPhysicalFeature, PhysicalDeviceFeatureEvents1::buttonPressCid,
     &C3_OnROSE_invoke_ButtonPress_Event},
    {kLogicalFeature, LogicalDeviceFeatureEvents1::doNotDisturbCid,
     &C3_OnROSE_invoke_DoNotDisturb_Event},
    {kLogicalFeature, LogicalDeviceFeatureEvents1::forwardingCid, &C3_OnROSE_invoke_Forward_Event},
    {kMaintenance, DeviceMaintenanceEvents1::outOfServiceCid, &C3_OnROSE_invoke_OutOfService_Event},
    {kMaintenance, DeviceMaintenanceEvents1::backInServiceCid,
     &C3_OnROSE_invoke_BackInService_Event},
};

}  // namespace

// The table has static storage, so the span stays valid for as long as the provider is loaded. Its
// length comes from the array, so adding or removing a row needs no count to be changed elsewhere.
std::span<const EventRow> EventRows() { return kEventRows; }

}  // namespace korvane::provider
