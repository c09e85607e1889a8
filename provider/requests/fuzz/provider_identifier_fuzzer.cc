// Arbitrary octets decoded as a CSTA unit: the connections, devices, call linkage and
// extensions of the call events found go through every accessor into destinations of the
// call slot's sizes and smaller ones; the octets as text go through the SFR and MULAP
// functions. Nothing may be written past a destination.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "korvane/codec.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/line_structure.h"
#include "korvane/provider_requests/call_linkage.h"
#include "korvane/provider_requests/call_search.h"
#include "korvane/provider_requests/connection_ids.h"
#include "korvane/provider_requests/mulap_list.h"
#include "korvane/provider_requests/partner_ids.h"
#include "korvane/provider_requests/sfr_format.h"

namespace korvane::provider {
namespace {

using namespace CSTA3V6;

constexpr DWORD kLine = 0;
// The length is given explicitly. The same two octets are the call identifier of the prepared call
// slot, so an input carrying 01 02 can equal a stored value.
const asn1::AsnOcts kStored("\x01\x02", 2);

// A number text of the call slot's size and one of a MULAP entry's.
struct Texts {
  PartyText party;
  std::array<char, kMulapEntrySize> entry{};
};

// The pointer is passed on unchecked, so the accessors also have to cope with a connection that is
// absent from the decoded unit.
void Connection(const ConnectionID* connection) {
  Texts texts;
  C3_checkConnection_both_Device(connection);
  C3_checkConnection_device_only_Device(connection);
  C3_checkConnection_both_Call(connection);
  C3_checkConnection_call_only_Call(connection);
  C3_strcpy_Connection_Device(texts.party, connection);
  C3_strcpy_Connection_Device({texts.entry.data(), texts.entry.size()}, connection);
  C3_compare_Connection_Device(&kStored, connection);
  C3_compare_Connection_Call(&kStored, connection);
  // A received call identifier can be longer than these eight octets, which puts the field's
  // capacity to the test.
  OctetField<8> callId;
  C3_copy_Connection_Call(callId, connection);
  C3_SearchExistingCall(kLine, connection, tapi::LINECALLSTATE_CONNECTED);
}

// Device is deduced from both parameters, so a device paired with the copy function of another
// device type does not compile. Each copy runs twice, once for each destination size.
template <typename Device>
void Devices(const Device* device, char* (*copy)(TextDestination, const Device*)) {
  Texts texts;
  copy(TextDestination(texts.party), device);
  copy({texts.entry.data(), texts.entry.size()}, device);
}

void Linkage(const CallLinkageData* data) {
  OctetField<16> linkage;
  OctetField<16> thread;
  C3_copy_globallyUniqueCallLinkageID(linkage, data);
  C3_copy_globallyUniqueThreadID(thread, data);
  C3_compare_globallyUniqueCallLinkageID(&kStored, data);
  C3_compare_globallyUniqueThreadID(&kStored, data);
}

void Extensions(const CSTACommonArguments* extensions) {
  Texts texts;
  OctetField<8> callId;
  C3_copy_PrivPartnerConnection_callID(callId, extensions);
  C3_compare_PrivPartnerConnection_callID(&kStored, extensions);
  C3_copy_PrivPartnerConnection_deviceID(texts.party, extensions);
  C3_compare_PrivPartnerConnection_deviceID(&kStored, extensions);
  C3_copy_PrivPartnerDevice_deviceID(texts.party, extensions);
  C3_compare_PrivPartnerDevice_deviceID(&kStored, extensions);
  C3_copy_PrivPartnerTrunkInterface_trunkID({texts.entry.data(), texts.entry.size()}, extensions);
  C3_compare_PrivPartnerTrunkInterface_trunkID("T1", extensions);
}

// choiceId says which member of the choice may be read, and that pointer is still checked for null
// before use. Other events are ignored.
void Event(const CallControlEvents1& events) {
  switch (events.choiceId) {
    case CallControlEvents1::deliveredCid:
      if (const DeliveredEvent* e = events.delivered) {
        Connection(e->connection);
        Devices(e->alertingDevice, &C3_strcpy_SubjectDeviceID);
        Devices(e->callingDevice, &C3_strcpy_CallingDeviceID);
        Devices(e->calledDevice, &C3_strcpy_CalledDeviceID);
        Devices(e->lastRedirectionDevice, &C3_strcpy_RedirectionDeviceID);
        C3_compare_SubjectDeviceID(&kStored, e->alertingDevice);
        C3_Is_SubjectDeviceID_notKnown(e->alertingDevice);
        C3_Is_CallingDeviceID_notKnown(e->callingDevice);
        Linkage(e->callLinkageData);
        Extensions(e->extensions);
      }
      break;
    case CallControlEvents1::establishedCid:
      if (const EstablishedEvent* e = events.established) {
        Connection(e->establishedConnection);
        Devices(e->answeringDevice, &C3_strcpy_SubjectDeviceID);
        Devices(e->callingDevice, &C3_strcpy_CallingDeviceID);
        Linkage(e->callLinkageData);
        Extensions(e->extensions);
      }
      break;
    case CallControlEvents1::connectionClearedCid:
      if (const ConnectionClearedEvent* e = events.connectionCleared) {
        Connection(e->droppedConnection);
        Devices(e->releasingDevice, &C3_strcpy_SubjectDeviceID);
        Linkage(e->callLinkageData);
        Extensions(e->extensions);
      }
      break;
    default:
      break;
  }
}

// Walks from the unit down to its call control event, testing the choice and the pointer at each
// level before going deeper. A unit that is not an invoke with such an event is dropped.
void Unit(const CSTAMsg& unit) {
  if (unit.choiceId != CSTAMsg::rOSECid || unit.rOSE == nullptr ||
      unit.rOSE->choiceId != ROSEapdus::roiv_apduCid || unit.rOSE->roiv_apdu == nullptr) {
    return;
  }
  // The cast gives null both for a missing argument and for one of another type, so the next check
  // covers both.
  const auto* report = dynamic_cast<const CSTAEventReportArgument*>(unit.rOSE->roiv_apdu->argument);
  if (report == nullptr || report->eventSpecificInfo == nullptr ||
      report->eventSpecificInfo->choiceId != EventSpecificInfo::callControlEventsCid ||
      report->eventSpecificInfo->callControlEvents == nullptr) {
    return;
  }
  Event(*report->eventSpecificInfo->callControlEvents);
}

// Needs at least one octet, because data[0] is read below.
void Text(const std::uint8_t* data, std::size_t size) {
  std::array<char, 80> text{};
  // Copies at most 79 octets into the zeroed 80, so the text stays terminated: an input of 200
  // octets fills text[0] to text[78] and leaves text[79] zero. A zero octet in the input ends the
  // text earlier.
  std::memcpy(text.data(), data, std::min(size, text.size() - 1));
  Texts texts;
  C3_strcpy_SFR_format_DN(texts.party, text.data());
  C3_strcpy_SFR_format_NM({texts.entry.data(), texts.entry.size()}, text.data());
  C3_strcpy_SFR_format_EXT({text.data(), text.size()}, text.data());  // in place
  // The in-place call may have rewritten the buffer, so the input's octets are laid over it again
  // before the list functions use it.
  std::memcpy(text.data(), data, std::min(size, text.size() - 1));
  const std::size_t index = C3_add_SFR_format_EXT_to_aszMULAPconnectionList(kLine, 0, text.data());
  C3_is_SFR_format_EXT_in_aszMULAPconnectionList(kLine, 0, text.data());
  // The lowest bit of the first octet decides whether the entry is removed: '1' (0x31) removes it,
  // '0' (0x30) leaves it. Entries left behind stay on the line for later inputs, so the list is
  // also met partly filled.
  if (index != kNoMulapEntry && (data[0] & 1) != 0) {
    C3_remove_SFR_format_EXT_to_aszMULAPconnectionList(kLine, 0, text.data());
  }
  C3_is_aszMULAPconnectionList_empty(kLine, 0);
}

}  // namespace
}  // namespace korvane::provider

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvane::provider;
  // Runs once per process, on the first input. Later inputs share the line and whatever earlier
  // ones left in it.
  static const bool lineReady = [] {
    Core().LineTable[kLine] = std::make_unique<LINE_STRUCTURE>();
    Core().LineTable[kLine]->dwCallState.fill(kFreeCallSlot);
    // One connected call among free slots, with kStored as its identifier, gives
    // C3_SearchExistingCall a call to compare with.
    Core().LineTable[kLine]->dwCallState[3] = korvane::tapi::LINECALLSTATE_CONNECTED;
    Core().LineTable[kLine]->CallID[3].Assign(kStored.Octets(), kStored.Length());
    return true;
  }();
  (void)lineReady;
  if (size == 0) return 0;
  Text(data, size);
  CSTA3V6::CSTAMsg unit;
  // Octets that do not decode as a unit have still been through the text functions above.
  if (korvane::codec::DecodeMessage(unit, data, size)) Unit(unit);
  return 0;
}
