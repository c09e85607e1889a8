// Which call of a line becomes the active one when TAPI closes the active call: the line's
// calls in slot order, each taking the place of the choice so far when its state outranks
// that one's (a free slot outranks nothing; a confirmed connected call is never displaced).
//
// Thread rules: under the provider lock.
#pragma once

#include "korvane/provider/line_structure.h"

namespace korvane::provider {

// True when a call in state displaces a current choice in (currentState, currentMode);
// kFreeCallSlot stands for a free slot on either side.
bool DisplacesActiveCall(DWORD state, DWORD currentState, DWORD currentMode);

// The election after slot iClosed was freed while ActiveCall named it: slots 0 .. 151 in
// order, ending early at a confirmed connected call; ActiveCall is kNoCall when it still
// names iClosed afterwards.
void ElectActiveCall(LINE_STRUCTURE& line, DWORD iClosed);

}  // namespace korvane::provider
