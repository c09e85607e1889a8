// The results of the line's queries and settings: the device's kind (ACD group, trunk, MULAP
// group, out of service), message waiting, do-not-disturb and forwarding.
#include <mutex>

#include "korvane/provider/core_state.h"
#include "korvane/provider/debug_text.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/provider_lock.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_requests/connection_ids.h"
#include "korvane/provider_results/result_handlers.h"
#include "result_frame.h"

namespace korvane::provider {

using namespace CSTA3V6;

namespace {

constexpr DWORD kForwardSet = 2;
constexpr DWORD kForwardReset = 6;
constexpr DWORD kDoNotDisturbSet = 4;

// The flag only ever goes from 0 to 1 here, and the event is raised on that change alone, so
// repeating a query does not announce the same capability again. The member pointer lets one
// routine serve both the ACD group and the trunk flag.
void SetCapability(LINE_STRUCTURE& line, DWORD LINE_STRUCTURE::*flag) {
  if (line.*flag) return;
  line.*flag = 1;
  LineEvent(line, tapi::LINE_ADDRESSSTATE, 0, tapi::LINEADDRESSSTATE_CAPSCHANGE);
}

// The category steps the logical and the physical device information share.
void TakeDeviceCategory(LINE_STRUCTURE& line, DWORD station, const DeviceCategory* category,
                        bool groupIsAcd, const char* handler, DWORD s) {
  if (category == nullptr) return;
  switch (static_cast<std::int32_t>(*category)) {
    case DeviceCategory::acd:
      SetCapability(line, &LINE_STRUCTURE::bIsACDGroup);
      break;
    case DeviceCategory::group:
      // A plain group counts as an ACD group only when the physical device information reports it.
      // The logical query passes false, having tested for a MULAP group beforehand.
      if (groupIsAcd) SetCapability(line, &LINE_STRUCTURE::bIsACDGroup);
      break;
    case DeviceCategory::networkInterface:
    case DeviceCategory::routeingDevice:
      SetCapability(line, &LINE_STRUCTURE::bIsTrunk);
      break;
    case DeviceCategory::other:
      // The category "other" is treated as a device out of service, but only where lines stay
      // open. The handler's name becomes part of the format string, so it must not contain a
      // percent sign; the station number fills the placeholder.
      if (LinesStayOpen()) {
        const std::string number = StationNumber(station);
        ReportOutOfService(
            line, FormatText((std::string("\"%s\" in ") + handler).c_str(), number.c_str()), s);
      }
      break;
    default:
      break;
  }
}

// All conditions must hold, and a missing optional part makes the answer false. The bit string's
// length is tested before the bit is read, because bit n exists only in a string of at least n + 1
// bits.
bool IsMulapGroup(const GetLogicalDeviceInformationResult& result) {
  return result.deviceCategory != nullptr &&
         static_cast<std::int32_t>(*result.deviceCategory) == DeviceCategory::group &&
         result.groupDeviceAttributes != nullptr &&
         result.groupDeviceAttributes->BitLen() > GroupDeviceAttributes::other &&
         result.groupDeviceAttributes->GetBit(GroupDeviceAttributes::other) &&
         !static_cast<bool>(result.hasPhysicalElement) &&
         static_cast<std::int32_t>(result.appearanceType) == AppearanceType::basicBridged;
}

void TakeMulapMembers(LINE_STRUCTURE& line, const asn1::AsnList<DeviceID>* members) {
  // The old members are cleared before the null test, so a result without a list leaves an empty
  // table and not the members of an earlier query.
  for (auto& entry : line.aszLineMULAPconnectionList) entry.Clear();
  if (members == nullptr) return;
  // Counts the entries kept, not the members read, so skipped members leave no gaps: if the second
  // of three is too long, the first and third land in entries 0 and 1.
  std::size_t stored = 0;
  for (std::int32_t n = 0; n < members->Count(); ++n) {
    // Tested before each member is handled, which keeps the index below within the table. A list
    // of exactly kMulapEntries usable members passes without the error text; a further one ends
    // the loop.
    if (stored == kMulapEntries) {
      DebugText(
          "\n\nXelt_3rd.TSP: ERROR, C3_OnROSE_result_getLogicalDeviceInformation, more than "
          "MAXGROUPMEMBER (%d) members\n\n",
          static_cast<int>(kMulapEntries));
      return;
    }
    const asn1::AsnOcts* digits = DeviceDigits((*members)[n]);
    if (digits == nullptr) continue;
    // A member must be shorter than the entry, so one character of it always stays free. Such a
    // member is dropped whole, since a shortened number would name another device.
    if (digits->Length() >= kMulapEntrySize) {
      DebugText(
          "\n\nXelt_3rd.TSP: ERROR, C3_OnROSE_result_getLogicalDeviceInformation, member of "
          "%lu characters not stored\n\n",
          static_cast<DWORD>(digits->Length()));
      continue;
    }
    line.aszLineMULAPconnectionList[stored++].Assign(
        std::string_view(reinterpret_cast<const char*>(digits->Octets()), digits->Length()));
  }
}

void TakeMulapGroup(LINE_STRUCTURE& line, DWORD station,
                    const GetLogicalDeviceInformationResult& result, DWORD s) {
  line.bSFRFormat = 1;
  // The list of physical devices takes precedence and the associated groups are the fallback. Both
  // may be missing, in which case the member table ends up empty.
  TakeMulapMembers(line, result.otherPhysicalDeviceList != nullptr ? result.otherPhysicalDeviceList
                                                                   : result.associatedGroupList);
  // The bInService test keeps a line that is already in service from being reported again with
  // each query.
  if (LinesStayOpen() && line.bInService == 0)
    ReportInService(line, station, "C3_OnROSE_result_getLogicalDeviceInformation", s);
  line.bInitialQueryDone = 1;
}

LONG ForwardMode(const ForwardListSeq& entry) {
  const bool on = static_cast<bool>(entry.forwardStatus);
  // The forwarding type is optional in the result. A missing one becomes -1, which matches no case
  // and so ends as an unknown mode.
  const std::int32_t type =
      entry.forwardingType != nullptr ? static_cast<std::int32_t>(*entry.forwardingType) : -1;
  switch (type) {
    case ForwardingType::forwardImmediate:
      // For the three immediate types the status decides between the mode and 0, so a forwarding
      // that is switched off is stored as no forwarding. Any other type gives
      // LINEFORWARDMODE_UNKNOWN whatever its status.
      return on ? tapi::LINEFORWARDMODE_UNCOND : 0;
    case ForwardingType::forwardImmInt:
      return on ? tapi::LINEFORWARDMODE_UNCONDINTERNAL : 0;
    case ForwardingType::forwardImmExt:
      return on ? tapi::LINEFORWARDMODE_UNCONDEXTERNAL : 0;
    default:
      DebugText("\n\nXelt_3rd.TSP: WARNING, C3_OnROSE_result_getForwarding, forwarding type %d\n\n",
                type);
      return tapi::LINEFORWARDMODE_UNKNOWN;
  }
}

void TakeForwarding(LINE_STRUCTURE& line, const ForwardListSeq& entry) {
  line.dwForwardState = static_cast<DWORD>(ForwardMode(entry));
  // Cleared first, so that a forwarding switched off, or a destination that is missing or too
  // long, leaves an empty text and not the previous number.
  line.szForwardDestination.Clear();
  if (static_cast<bool>(entry.forwardStatus)) {
    const asn1::AsnOcts* digits = DeviceDigits(entry.forwardDN);
    if (digits != nullptr && digits->Length() < kNumberSize) {
      // The length is passed along because the octets of an ASN.1 string need not end in a zero
      // character.
      line.szForwardDestination.Assign(
          std::string_view(reinterpret_cast<const char*>(digits->Octets()), digits->Length()));
    } else if (digits != nullptr) {
      DebugText(
          "\n\nXelt_3rd.TSP: ERROR, C3_OnROSE_result_getForwarding, destination of %lu "
          "characters not stored\n\n",
          static_cast<DWORD>(digits->Length()));
    }
  }
  // Raised last, when mode and destination are both in place, so an application that reacts by
  // reading the forwarding sees the new values.
  LineEvent(line, tapi::LINE_ADDRESSSTATE, 0, tapi::LINEADDRESSSTATE_FORWARD);
}

// Complete with the request's own feature values, else clear.
void CompleteFor(const codec::CSTAMsg& message, const char* handler, DWORD feature1,
                 DWORD feature2) {
  std::lock_guard guard(Core().CRITICALSECTIONFORALLTSPIAPI);
  const auto checked = CheckResultEntry(message, handler, ResultObject::kLine);
  if (!checked) return;
  const DWORD feature = checked->entry.RequestedFeature;
  // An entry with another feature value is released without a completion. A caller with a single
  // valid value passes it twice.
  if (feature == feature1 || feature == feature2) {
    asyncCompletion(checked->invokeId, 0);
  } else {
    reset_invokeIDtable(checked->invokeId);
  }
}

}  // namespace

void C3_OnROSE_result_getLogicalDeviceInformation(const codec::CSTAMsg& message, DWORD dwSwitchID) {
  std::lock_guard guard(Core().CRITICALSECTIONFORALLTSPIAPI);
  const char* handler = "C3_OnROSE_result_getLogicalDeviceInformation";
  const auto checked = CheckResultEntry(message, handler, ResultObject::kLine);
  if (!checked) return;
  LINE_STRUCTURE& line = *Core().LineTable[checked->station];
  if (const auto* result = ResultOf<GetLogicalDeviceInformationResult>(message)) {
    // The MULAP test has to come before the category step: such a device also has the category
    // group, which TakeDeviceCategory would ignore here because groupIsAcd is false.
    if (IsMulapGroup(*result)) {
      TakeMulapGroup(line, checked->station, *result, dwSwitchID);
      SetCapability(line, &LINE_STRUCTURE::bIsACDGroup);
    } else {
      TakeDeviceCategory(line, checked->station, result->deviceCategory, false, handler,
                         dwSwitchID);
    }
  }
  // The device queries never call asyncCompletion; their entry is released whether or not the
  // message held a usable result.
  reset_invokeIDtable(checked->invokeId);
}

void C3_OnROSE_result_getPhysicalDeviceInformation(const codec::CSTAMsg& message,
                                                   DWORD dwSwitchID) {
  std::lock_guard guard(Core().CRITICALSECTIONFORALLTSPIAPI);
  const char* handler = "C3_OnROSE_result_getPhysicalDeviceInformation";
  const auto checked = CheckResultEntry(message, handler, ResultObject::kLine);
  if (!checked) return;
  if (const auto* result = ResultOf<GetPhysicalDeviceInformationResult>(message)) {
    // Passing true makes the category group count as an ACD group in this query.
    TakeDeviceCategory(*Core().LineTable[checked->station], checked->station,
                       result->deviceCategory, true, handler, dwSwitchID);
  }
  reset_invokeIDtable(checked->invokeId);
}

void C3_OnROSE_result_getMessageWaitingIndicator(const codec::CSTAMsg& message, DWORD) {
  std::lock_guard guard(Core().CRITICALSECTIONFORALLTSPIAPI);
  const auto checked =
      CheckResultEntry(message, "C3_OnROSE_result_getMessageWaitingIndicator", ResultObject::kLine);
  if (!checked) return;
  LINE_STRUCTURE& line = *Core().LineTable[checked->station];
  if (const auto* result = ResultOf<GetMessageWaitingIndicatorResult>(message)) {
    const DWORD on = static_cast<bool>(result->messageWaitingOn) ? 1 : 0;
    // The answer is reduced to 0 or 1 to be comparable with the stored flag, and the lamp event is
    // raised only when the state really changed.
    if (on != line.bMessageWaiting) {
      line.bMessageWaiting = on;
      LineEvent(line, tapi::LINE_LINEDEVSTATE,
                on ? tapi::LINEDEVSTATE_MSGWAITON : tapi::LINEDEVSTATE_MSGWAITOFF);
    }
    // Set only when a result could be read, so without one the flag keeps its earlier value.
    line.bMessageWaitingQueryCompleted = 1;
  }
  reset_invokeIDtable(checked->invokeId);
}

void C3_OnROSE_result_getDoNotDisturb(const codec::CSTAMsg& message, DWORD) {
  std::lock_guard guard(Core().CRITICALSECTIONFORALLTSPIAPI);
  const auto checked =
      CheckResultEntry(message, "C3_OnROSE_result_getDoNotDisturb", ResultObject::kLine);
  if (!checked) return;
  LINE_STRUCTURE& line = *Core().LineTable[checked->station];
  if (const auto* result = ResultOf<GetDoNotDisturbResult>(message)) {
    line.bDoNotDisturb = static_cast<bool>(result->doNotDisturbOn) ? 1 : 0;
    // Raised for each result that can be read, even if the setting is unchanged. It uses the same
    // address state as a change of forwarding.
    LineEvent(line, tapi::LINE_ADDRESSSTATE, 0, tapi::LINEADDRESSSTATE_FORWARD);
  }
  reset_invokeIDtable(checked->invokeId);
}

void C3_OnROSE_result_getForwarding(const codec::CSTAMsg& message, DWORD) {
  std::lock_guard guard(Core().CRITICALSECTIONFORALLTSPIAPI);
  const auto checked =
      CheckResultEntry(message, "C3_OnROSE_result_getForwarding", ResultObject::kLine);
  if (!checked) return;
  LINE_STRUCTURE& line = *Core().LineTable[checked->station];
  const auto* result = ResultOf<GetForwardingResult>(message);
  // Only the first entry of the list is used. An empty list changes neither the stored mode nor
  // the destination and raises no event.
  if (result != nullptr && result->forwardingList.Count() > 0 &&
      result->forwardingList[0] != nullptr)
    TakeForwarding(line, *result->forwardingList[0]);
  // Unlike the message waiting query, this one is marked as completed even when no usable entry
  // came back.
  line.bForwardingQueryCompleted = 1;
  reset_invokeIDtable(checked->invokeId);
}

void C3_OnROSE_result_setDoNotDisturb(const codec::CSTAMsg& message, DWORD) {
  CompleteFor(message, "C3_OnROSE_result_setDoNotDisturb", kDoNotDisturbSet, kDoNotDisturbSet);
}

void C3_OnROSE_result_setForwarding(const codec::CSTAMsg& message, DWORD) {
  // Setting and cancelling a forwarding are answered by the same result, so both feature values
  // lead to the completion.
  CompleteFor(message, "C3_OnROSE_result_setForwarding", kForwardSet, kForwardReset);
}

}  // namespace korvane::provider
