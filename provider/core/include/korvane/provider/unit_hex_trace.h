// The hex trace of one whole unit, sent or received, in pieces of 300 octets: a unit of one
// piece as "<lead>Xelt_3rd.TSP: <where>: SwitchID: <s>,  len: <n>,  ASN1Stream: <hex><tail>",
// a longer one as the same line naming its "ASN1Stream(1st part)" and one line
// "Xelt_3rd.TSP: <where>: ASN1Stream(continued): <hex>" for every further piece. Nothing
// when HexDumpAsn1Stream gives nothing (hex dumps not wanted). Any thread.
#pragma once

#include <cstddef>
#include <string_view>

#include "korvane/tapi/tapi.h"

namespace korvane::provider {

struct OnePieceFrame {
  std::string_view lead;
  std::string_view tail;
};

void HexTraceUnit(std::string_view where, const unsigned char* data, std::size_t length,
                  tapi::DWORD dwSwitchID, OnePieceFrame onePiece);

}  // namespace korvane::provider
