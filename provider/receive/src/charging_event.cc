/*
 * Stores the charge reported for a call as a text in hundredths of the currency unit and raises
 * the change to TAPI. The handler unwraps the event, finds the line and the call's slot, and
 * converts the amount with its multiplier. A missing part, an unknown call or a text that is too
 * long ends the work before szChargeInfo is touched, so the previous charge stays.
 */
#include "korvane/provider_receive/charging_event.h"

#include <cstdlib>

#include "korvane/codec.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/line_structure.h"
#include "korvane/provider_receive/event_conventions.h"
#include "korvane/provider_receive/event_steps.h"

namespace korvane::provider {

using namespace CSTA3V6;

namespace {

// Leaves at least one digit ahead of the two for hundredths: 5 becomes "005".
constexpr std::size_t kMinimumDigits = 3;

std::int64_t HundredthsOf(std::int64_t amount, std::int32_t multiplier) {
  switch (multiplier) {
    case NumberOfCurrencyUnitsEnum::oneThousandth:
      // Integer division drops the last digit toward zero: 1239 thousandths give 123 hundredths.
      return amount / 10;
    case NumberOfCurrencyUnitsEnum::oneTenth:
      return amount * 10;
    case NumberOfCurrencyUnitsEnum::one:
      return amount * 100;
    case NumberOfCurrencyUnitsEnum::ten:
      return amount * 1000;
    case NumberOfCurrencyUnitsEnum::hundred:
      return amount * 10000;
    case NumberOfCurrencyUnitsEnum::thousand:
      return amount * 100000;
    default:
      // A multiplier without a case leaves the amount as it is, so it counts as hundredths
      // already.
      return amount;
  }
}

const NumberOfCurrencyUnits* CurrencyUnitsOf(const ChargingEvent& event) {
  if (event.chargingInfo == nullptr || event.chargingInfo->numberUnits == nullptr) return nullptr;
  const NumberUnits& units = *event.chargingInfo->numberUnits;
  // numberOfCurrencyUnits is read only when the choice selects it; other kinds of units give no
  // charge.
  if (units.choiceId != NumberUnits::numberOfCurrencyUnitsCid) return nullptr;
  return units.numberOfCurrencyUnits;
}

const ChargingEvent* ChargingEventOf(const CSTAEventReportArgument& report) {
  if (report.eventSpecificInfo == nullptr) return nullptr;
  const EventSpecificInfo& info = *report.eventSpecificInfo;
  if (info.choiceId != EventSpecificInfo::callAssociatedEventsCid ||
      info.callAssociatedEvents == nullptr ||
      info.callAssociatedEvents->choiceId != CallAssociatedEvents1::chargingCid) {
    return nullptr;
  }
  return info.callAssociatedEvents->charging;
}

}  // namespace

std::optional<std::string> ChargeTextOf(std::int32_t amount, std::int32_t multiplier) {
  const std::int64_t hundredths = HundredthsOf(amount, multiplier);
  // The magnitude of any product fits in 64 bits: |amount| <= 2^31, times at most 10^5.
  std::string digits = std::to_string(hundredths < 0 ? -hundredths : hundredths);
  // Zeros go in before the sign, or they would stand ahead of it. An amount of -5 with oneTenth
  // gives -50, then "50", "050" and "-050".
  if (digits.size() < kMinimumDigits) digits.insert(0, kMinimumDigits - digits.size(), '0');
  if (hundredths < 0) digits.insert(0, 1, '-');
  // A text that does not fit is refused whole, since a shortened one would show a wrong charge.
  if (digits.size() >= kChargeInfoSize) return std::nullopt;
  return digits;
}

void C3_OnROSE_invoke_Charging_Event(const codec::CSTAMsg& message, tapi::DWORD dwSwitchID) {
  const CSTAEventReportArgument* report = EventReportOf(message);
  if (report == nullptr) return;
  const ChargingEvent* event = ChargingEventOf(*report);
  if (event == nullptr) return;
  const tapi::DWORD iLine = FindEventLine(report->crossRefIdentifier, dwSwitchID);
  if (iLine == kNoStation) return;
  LINE_STRUCTURE& line = *Core().LineTable[iLine];
  // Only a lookup: a charge for a call the line does not hold takes no new slot.
  const tapi::DWORD k = FindCallSlot(iLine, event->connection);
  if (k == MAX_CALLS) return;
  const NumberOfCurrencyUnits* units = CurrencyUnitsOf(*event);
  if (units == nullptr) return;
  const std::optional<std::string> text =
      ChargeTextOf(units->currencyAmount.Value(), units->currencyMultiplier.Value());
  if (!text) return;
  line.szChargeInfo[k].Assign(*text);
  RaiseCallInfo(line, k, tapi::LINECALLINFOSTATE_CHARGINGINFO);
}

}  // namespace korvane::provider
