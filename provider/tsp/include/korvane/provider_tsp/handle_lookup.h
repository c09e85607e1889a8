// The lookups every call-control entry point starts with: the call slot a provider call
// handle names, and the station line a line handle names.
//
// Thread rules: under the provider lock; a found record is valid only while it is held.
#pragma once

#include <optional>
#include <string_view>

#include "korvane/provider/line_structure.h"
#include "korvane/tapi/tspi.h"

namespace korvane::provider {

// A call slot of an open station line.
struct CallSlotRef {
  DWORD iLine = 0;  // station slot
  DWORD iCall = 0;  // call slot 0 .. MAX_CALLS - 1
  LINE_STRUCTURE* line = nullptr;
};

// The first slot, over the open station lines below dwNumStations and their call slots in
// order, whose htCall element has the address hdCall; none for null or a handle of no slot.
// The caller refuses with its own code and trace number (LINEERR_INVALCALLHANDLE, 11 by
// default).
std::optional<CallSlotRef> FindCall(tapi::HDRVCALL hdCall);

// A second handle of the same request (a held or consultation call): searched only among
// the slots of the first call's line. MAX_CALLS when it is none of them.
DWORD FindCallOnSameLine(const CallSlotRef& first, tapi::HDRVCALL hdCall);

// The station line hdLine names: 0 and *iLine, else
//   null hdLine                  LINEERR_INVALLINEHANDLE, "ERROR, <function>, hdLine not found,2"
//   an extended-services line    LINEERR_OPERATIONUNAVAIL, error trace 501
//   any other                    LINEERR_INVALLINEHANDLE, "ERROR, <function>, hdLine not found,1"
tapi::LONG FindStationLine(std::string_view function, tapi::HDRVLINE hdLine, DWORD* iLine);

}  // namespace korvane::provider
