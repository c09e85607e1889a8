// The fixture of the call-control tests: the entry points' fixture with stations "100" ..
// "103" whose lines are open, monitored, queried and in service in establish mode 2, switch
// 0's link up through a fake link object, and the units sent decoded. Calls are put into
// their slots directly, as the PBX's events would have left them.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "korvane/codec.h"
#include "korvane/provider/line_structure.h"
#include "tsp_fixture.h"

namespace korvane::provider {

class CallControlTest : public TspTest {
 protected:
  static constexpr tapi::DWORD kStations = 4;

  CallControlTest();

  static LINE_STRUCTURE& Line(tapi::DWORD i);
  static tapi::HDRVLINE LineHandle(tapi::DWORD i);
  // A call of TAPI's handle 0x100 + iCall in slot iCall of line i, with CallID "C<iCall>";
  // its provider handle.
  static tapi::HDRVCALL PutCall(tapi::DWORD i, tapi::DWORD iCall, tapi::DWORD state,
                                tapi::DWORD mode = 0);
  // The node type; 1 and 4 speak CSTA phase II.
  static void UseNodeType(tapi::DWORD dwSystem);

  // The units sent so far, and the last one decoded (the case fails when there is none or
  // it does not decode).
  std::vector<FakeLinkObject::Sent> Sent() const { return link_->SentUnits(); }
  std::unique_ptr<CSTA3V6::CSTAMsg> LastUnit() const;
  // The operation value of the last unit's invoke; -1 when nothing was sent.
  int LastOperation() const;

  FakeLinkObject* link_ = nullptr;
};

// The argument of the unit's invoke as an Argument; null when it is none.
const CSTA3V6::ROIVapdu* InvokeOfUnit(const CSTA3V6::CSTAMsg& unit);
template <typename Argument>
const Argument* ArgumentOfUnit(const CSTA3V6::CSTAMsg& unit) {
  const CSTA3V6::ROIVapdu* invoke = InvokeOfUnit(unit);
  return invoke != nullptr ? dynamic_cast<const Argument*>(invoke->argument) : nullptr;
}

// The octets as text ("" for null).
std::string TextOf(const asn1::AsnOcts* octets);
// A device's digits, and a connection as "<device>/<call>" ("" for what it lacks).
std::string DeviceText(const CSTA3V6::DeviceID* device);
std::string ConnectionText(const CSTA3V6::ConnectionID* connection);

}  // namespace korvane::provider
