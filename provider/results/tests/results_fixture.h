// The result handlers' tests: the link layer's fixture with a fake link object on switch 0,
// stations with open lines and phones whose events are recorded (LINE_NEWCALL hands out call
// handles as TAPI does), answers built as units and received through the receive path, and
// what the handlers sent read back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "korvane/codec.h"
#include "korvane/privdata/office_private_data.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/invoke_table.h"
#include "korvane/provider/line_structure.h"
#include "korvane/provider/phone_structure.h"
#include "provider_link_fixture.h"

namespace korvane::provider {

using Lines = std::vector<std::string>;

// A sent invoke: its operation, and the invoke table's entry for it.
struct SentInvoke {
  int operation;
  tapi::DWORD invokeId;
  INVOKEID_ENTRY entry;
};

// Station i with the number on switch 0; its line open (and its phone, when asked), their
// events recorded.
void AddStation(tapi::DWORD i, const char* number, bool withPhone = false);
// The line and phone events since the last call, as "LINE_CALLSTATE(<call>,100,10)"
// (numbers hex; call handles 0x100 on; lines and phones by name only). Under the provider
// lock, as the dispatch thread may be recording.
Lines TakeEvents();
void ClearEvents();

class ResultsTest : public ProviderLinkTest {
 protected:
  ResultsTest();

  LINE_STRUCTURE& Line(tapi::DWORD i = 0) { return *Core().LineTable[i]; }
  PHONE_STRUCTURE& Phone(tapi::DWORD i = 0) { return *Core().PhoneTable[i]; }

  // Encodes the unit and hands it to the receive path as switch 0 received it.
  void Receive(const codec::CSTAMsg& unit);
  // The invokes sent since the last call.
  std::vector<SentInvoke> TakeSent();
  std::vector<int> SentOperations();

  FakeLinkObject& object_;

 private:
  std::size_t sentSeen_ = 0;
};

// ---- units
// A ROSE result of the operation with the result object (owned by the unit; null: none).
codec::CSTAMsg ResultUnit(std::int32_t invokeId, int operation, asn1::AsnType* result = nullptr);
// A ROSE error: universalFailure of the alternative with the inner value (alternative 7:
// unspecified).
codec::CSTAMsg ErrorUnit(std::int32_t invokeId, int alternative, std::int32_t value);
// A ROSE reject of the invoke id (negative: none), generalProblem.
codec::CSTAMsg RejectUnit(std::int32_t invokeId);

// Extensions holding one private-data item with the elements as a list, or an ACL frame.
CSTA3V6::CSTACommonArguments* ElementExtensions(
    std::vector<privdata::OfficePrivateDataElement> elements);
CSTA3V6::CSTACommonArguments* AclExtensions(const privdata::ACL2& frame);

privdata::OfficePrivateDataElement CallQueueLength(std::int32_t length);
privdata::OfficePrivateDataElement SdConnectionId(std::string_view callId, std::uint32_t route);

}  // namespace korvane::provider
