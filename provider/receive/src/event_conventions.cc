/*
 * Moves data from a decoded event into a line's call slot and passes the changes on through the
 * line's event procedure. Party numbers go through Take, which copies the device id as text,
 * shortens it and only then overwrites the field. UpdateCallLinkage stores the linkage and thread
 * ids and returns the info bits, which the caller hands to RaiseCallInfo, so the slot already
 * holds the new data when the application is told.
 */
#include "korvane/provider_receive/event_conventions.h"

#include <cstring>

#include "korvane/provider/provider_values.h"
#include "korvane/provider_link/link_state.h"
#include "korvane/provider_requests/call_linkage.h"
#include "korvane/provider_requests/connection_ids.h"
#include "korvane/provider_requests/sfr_format.h"

namespace korvane::provider {
namespace {

// Works on a local copy, so a missing device or one without number text leaves the stored number
// as it was and gives false.
template <typename Device, typename Copy>
bool Take(const LINE_STRUCTURE& line, PartyText& field, const Device* device, Copy copy) {
  if (device == nullptr) return false;
  PartyText number;
  copy(TextDestination(number), device);
  if (number.c_str()[0] == '\0') return false;
  ShortenSfrNumber(line, number);
  field = number;
  return true;
}

// A null id equals nothing, not even an empty field. The lengths are compared first, so memcmp
// stays inside both buffers.
template <std::size_t N>
bool Same(const OctetField<N>& field, const asn1::AsnOcts* id) {
  return id != nullptr && field.size() == id->Length() &&
         std::memcmp(field.data(), id->Octets(), field.size()) == 0;
}

}  // namespace

void ShortenSfrNumber(const LINE_STRUCTURE& line, PartyText& number) {
  if (!C3_is_SFR_format(number.c_str())) return;
  if (line.bSFRFormat != 0) {
    C3_strcpy_SFR_format_DN(TextDestination(number), number.c_str());
  } else {
    C3_strcpy_SFR_format_EXT(TextDestination(number), number.c_str());
  }
}

bool TakePartyNumber(const LINE_STRUCTURE& line, PartyText& field,
                     const CSTA3V6::CallingDeviceID* device) {
  return Take(line, field, device, &C3_strcpy_CallingDeviceID);
}
bool TakePartyNumber(const LINE_STRUCTURE& line, PartyText& field,
                     const CSTA3V6::CalledDeviceID* device) {
  return Take(line, field, device, &C3_strcpy_CalledDeviceID);
}
bool TakePartyNumber(const LINE_STRUCTURE& line, PartyText& field,
                     const CSTA3V6::SubjectDeviceID* device) {
  return Take(line, field, device, &C3_strcpy_SubjectDeviceID);
}
bool TakePartyNumber(const LINE_STRUCTURE& line, PartyText& field,
                     const CSTA3V6::RedirectionDeviceID* device) {
  return Take(line, field, device, &C3_strcpy_RedirectionDeviceID);
}

// Zero bits send nothing, so results such as that of UpdateCallLinkage can be passed in unchecked.
void RaiseCallInfo(LINE_STRUCTURE& line, DWORD iCall, DWORD infoStates) {
  if (infoStates == 0 || iCall >= MAX_CALLS || line.lpfnEventProc == nullptr) return;
  line.lpfnEventProc(line.htLine, line.htCall[iCall], tapi::LINE_CALLINFO, infoStates, 0, 0);
}

DWORD UpdateCallLinkage(LINE_STRUCTURE& line, DWORD iCall, const CSTA3V6::CallLinkageData* data) {
  if (iCall >= MAX_CALLS) return 0;
  DWORD infoStates = 0;
  const asn1::AsnOcts* linkage = GloballyUniqueCallLinkageID(data);
  // An event without a linkage id comes in here too: the stored id stays and, if not empty, is
  // reported again in a multi-node system.
  if (!Same(line.CallLinkageID[iCall], linkage)) {
    if (linkage != nullptr) C3_copy_globallyUniqueCallLinkageID(line.CallLinkageID[iCall], data);
    if (!line.CallLinkageID[iCall].empty() && IsMultiNodeSystem())
      infoStates = tapi::LINECALLINFOSTATE_RELATEDCALLID;
  }
  // A changed thread id is stored but adds no info bit.
  const asn1::AsnOcts* thread = GloballyUniqueThreadID(data);
  if (thread != nullptr && !Same(line.ThreadID[iCall], thread))
    C3_copy_globallyUniqueThreadID(line.ThreadID[iCall], data);
  return infoStates;
}

}  // namespace korvane::provider
