// The steps every result handler shares: the entry checks, the station's number and switch,
// the line and phone events, and the result's own data by its class.
//
// Thread rules: under the provider lock, which each handler takes for its whole run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "korvane/codec.h"
#include "korvane/privdata/office_private_data.h"
#include "korvane/provider/invoke_table.h"
#include "korvane/provider/line_structure.h"
#include "korvane/provider/phone_structure.h"

namespace korvane::provider {

// What a handler's entry check requires besides an entry in use.
enum class ResultObject {
  kLine,       // the station's line open
  kPhone,      // the station's phone open
  kLineIndex,  // only the station below dwNumStations
  kEntryOnly,  // nothing more
};

struct ResultEntry {
  DWORD invokeId = 0;
  INVOKEID_ENTRY entry;  // a copy: completing or clearing the entry leaves it readable
  DWORD station = 0;     // dwLinePhone
};

DWORD InvokeIdOf(const codec::CSTAMsg& message);

// The checks of every handler: an entry not in use, a station not below dwNumStations, or a
// closed line or phone clears the entry (with a trace naming the handler) and gives none.
std::optional<ResultEntry> CheckResultEntry(const codec::CSTAMsg& message, const char* handler,
                                            ResultObject object);

// The result's data when it is of class T.
template <typename T>
const T* ResultOf(const codec::CSTAMsg& message) {
  if (message.rOSE == nullptr || message.rOSE->choiceId != CSTA3V6::ROSEapdus::rors_apduCid ||
      message.rOSE->rors_apdu == nullptr || message.rOSE->rors_apdu->rORSapduSeq == nullptr) {
    return nullptr;
  }
  return dynamic_cast<const T*>(message.rOSE->rors_apdu->rORSapduSeq->result);
}

// The station's number, within its 13-character field.
std::string StationNumber(DWORD station);
bool LinesStayOpen();  // establish mode 2: lines report their service state themselves

void LineEvent(LINE_STRUCTURE& line, DWORD message, DWORD param1, DWORD param2 = 0);
void CallEvent(LINE_STRUCTURE& line, DWORD iCall, DWORD message, DWORD param1, DWORD param2 = 0,
               DWORD param3 = 0);
void PhoneEvent(PHONE_STRUCTURE& phone, DWORD message, DWORD param1, DWORD param2 = 0);

// The device is in service again: bInService, LINE_LINEDEVSTATE INSERVICE, event 4049 with
// "<number>" in <handler> and LINE_ADDRESSSTATE INUSEONE.
void ReportInService(LINE_STRUCTURE& line, DWORD station, const char* handler, DWORD rawData);
// Out of service: bInService cleared, LINE_LINEDEVSTATE OUTOFSERVICE and event 2019.
void ReportOutOfService(LINE_STRUCTURE& line, const std::string& insertion, DWORD rawData);

// Node types 3 and 5: a station switch not below dwNumNodes writes event 1006 naming the
// handler; the handling goes on either way.
void CheckSwitchOfStation(DWORD station, const char* handler);

// The node answered a clean-up stop of the switch (with a result, an error or a reject): its
// entry ends and its cross reference may be stopped again. False for every other invoke.
bool EndCleanupStop(DWORD invokeId, DWORD dwSwitchID);

// Octets as lower-case hex digits, "7e000001".
std::string HexText(std::string_view octets);

// Records a request the handler sends itself; an invoke id of 0 (not sent) records nothing.
void RecordRequest(DWORD invokeId, LONG operation, DWORD dwRequestID, DWORD station,
                   DWORD RequestedFeature, DWORD dwFlag = kLineRequest);

}  // namespace korvane::provider
