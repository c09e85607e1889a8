/*
 * Provides the outer layers that event reports share, and builds voice-unit and charging events on
 * top of them. EventReportInvoke puts an EventSpecificInfo into an event report argument, that
 * into a ROSE invoke and that into the message unit. The other builders allocate their info, fill
 * the choice at each level and finish by calling it.
 */
#include "korvane/provider_testing/event_reports.h"

#include "korvane/gen/operations.h"

namespace korvane::testing {

using namespace CSTA3V6;

namespace {}  // namespace

// Takes over info by linking it into the returned unit, so a caller neither deletes it nor uses it
// for a second report.
codec::CSTAMsg EventReportInvoke(std::int32_t invokeId, std::string_view crossRefId,
                                 EventSpecificInfo* info) {
  auto* report = new CSTAEventReportArgument;
  // The size goes along because a string_view need not end in a zero byte.
  report->crossRefIdentifier.Init(crossRefId.data(), crossRefId.size());
  report->eventSpecificInfo = info;
  codec::CSTAMsg unit;
  unit.choiceId = CSTAMsg::rOSECid;
  unit.rOSE = new ROSEapdus;
  unit.rOSE->choiceId = ROSEapdus::roiv_apduCid;
  unit.rOSE->roiv_apdu = new ROIVapdu;
  unit.rOSE->roiv_apdu->invokeID = invokeId;
  unit.rOSE->roiv_apdu->operation_value = CSTA3V6::kCSTAEventReport;
  unit.rOSE->roiv_apdu->argument = report;
  return unit;
}

// Uses the callID choice, so the connection names no device; each call returns a new object for
// one event to hold.
ConnectionID* CallConnection(std::string_view callId) {
  auto* connection = new ConnectionID;
  connection->choiceId = ConnectionID::callIDCid;
  connection->callID = new asn1::AsnOcts(callId.data(), callId.size());
  return connection;
}

codec::CSTAMsg VoiceUnitEvent(bool play, std::string_view crossRefId, std::string_view callId) {
  auto* info = new EventSpecificInfo;
  info->choiceId = EventSpecificInfo::voiceUnitEventsCid;
  auto* voice = info->voiceUnitEvents = new VoiceUnitEvents1;
  if (play) {
    voice->choiceId = VoiceUnitEvents1::playCid;
    voice->play = new PlayEvent;
    voice->play->connection = CallConnection(callId);
  } else {
    voice->choiceId = VoiceUnitEvents1::stopCid;
    voice->stop = new StopEvent1;
    voice->stop->connection = CallConnection(callId);
  }
  return EventReportInvoke(1, crossRefId, info);
}

// The amount lands in one of two forms. For amount 250 and multiplier 2, the default sends
// currencyAmount 250 with currencyMultiplier 2 in EUR; with chargeUnits set it sends one list
// entry of 250 units, and the multiplier is not used.
codec::CSTAMsg ChargingEventReport(std::string_view crossRefId, std::string_view callId,
                                   std::int32_t amount, std::int32_t multiplier, bool chargeUnits) {
  auto* info = new EventSpecificInfo;
  info->choiceId = EventSpecificInfo::callAssociatedEventsCid;
  auto* associated = info->callAssociatedEvents = new CallAssociatedEvents1;
  associated->choiceId = CallAssociatedEvents1::chargingCid;
  auto* event = associated->charging = new ChargingEvent;
  event->connection = CallConnection(callId);
  event->chargedDevice = new DeviceID;
  event->chargedDevice->deviceIdentifier = new DeviceIDChoice;
  event->chargedDevice->deviceIdentifier->choiceId = DeviceIDChoice::dialingNumberCid;
  event->chargedDevice->deviceIdentifier->dialingNumber = new asn1::AsnOcts("100", 3);
  event->chargingInfo = new ChargingInfo;
  auto* units = event->chargingInfo->numberUnits = new NumberUnits;
  if (chargeUnits) {
    units->choiceId = NumberUnits::numberOfChargeUnitsCid;
    units->numberOfChargeUnits = new asn1::AsnList<NumberOfChargingUnitsSeq>;
    units->numberOfChargeUnits->Append()->chargingUnits = amount;
  } else {
    units->choiceId = NumberUnits::numberOfCurrencyUnitsCid;
    units->numberOfCurrencyUnits = new NumberOfCurrencyUnits;
    units->numberOfCurrencyUnits->currencyType = asn1::AsnOcts("EUR", 3);
    units->numberOfCurrencyUnits->currencyAmount = amount;
    units->numberOfCurrencyUnits->currencyMultiplier = multiplier;
  }
  return EventReportInvoke(1, crossRefId, info);
}

}  // namespace korvane::testing
