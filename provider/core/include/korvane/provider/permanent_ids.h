// The 16-bit permanent device id of a station slot, which TAPI keeps for a device across
// restarts. It is read from the station's number (its group number when the station is a
// virtual group): '*' counts as 'A' and '#' as 'B', the last four characters are read in
// base 12 (0-9, A, B; reading stops at any other character), and bit 15 marks a number longer
// than four characters. 1234 gives 0x0808, *#12 0x49BE, 61234 0x8808.
#pragma once

#include <cstdint>
#include <string_view>

#include "korvane/tapi/tapi.h"

namespace korvane::provider {

// The id of one number, as described above.
std::uint16_t PermanentIdOfNumber(std::string_view number);

// The id of slot iLine (iPhone): its StationGroupNumber when the switch lookup knows that as
// a group, else its station number. A slot out of range gives the id of an empty number, 0.
tapi::DWORD PermanentLineIdFactory(tapi::DWORD iLine);
tapi::DWORD PermanentPhoneIdFactory(tapi::DWORD iPhone);

}  // namespace korvane::provider
