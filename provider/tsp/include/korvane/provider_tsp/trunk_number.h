// dwTrunk of LINECALLINFO from a call's trunk text: 0xFFFFFFFF for an empty text; for an
// SFR-format text, the NM part's number × 2^24 + the DN part's number (low 24 bits); else
// the text's number. A number is the text's digits 0 to 9 in order, other characters left
// out, read as decimal (none reads as 0) in unsigned 32-bit arithmetic, wrapping as such.
#pragma once

#include <string_view>

#include "korvane/tapi/tapi.h"

namespace korvane::provider {

tapi::DWORD TrunkNumberOf(std::string_view trunk);
// The digits of text read as above.
tapi::DWORD DigitsNumberOf(std::string_view text);

}  // namespace korvane::provider
