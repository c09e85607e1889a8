// The request structures of TSPI_lineDevSpecific on a station line and the feature codes of
// TSPI_lineDevSpecificFeature. Each structure starts with its 32-bit dwStructType; dwSize is
// the size of the whole buffer.
#pragma once

#include "korvane/tapi/tapi.h"

namespace korvane::provider {

// Dial digits as key presses: szDialableString after the type, up to its NUL and no further
// than the buffer (at least 105 bytes).
inline constexpr tapi::DWORD KORVANELINE_DIAL_DIGITS = 1;
inline constexpr tapi::DWORD KORVANELINE_DIAL_DIGITS_ALT = 0xFBFBFBFB;
inline constexpr tapi::DWORD kDialDigitsMinimumSize = 105;
// The station's ACD auto flag: dwSetACDautoFlag (0 off, else on); at least 8 bytes.
inline constexpr tapi::DWORD DEVSPECIFIC_STRUCT_ACDAUTOFLAG = 0xFCFCFCFC;
inline constexpr tapi::DWORD kAcdAutoFlagMinimumSize = 8;
// The first destination of a call: szCallNumber, 80 characters; at least 84 bytes.
inline constexpr tapi::DWORD DEVSPECIFIC_STRUCT_FIRSTDESTINATION = 0xFDFDFDFD;
inline constexpr tapi::DWORD kFirstDestinationMinimumSize = 84;

// Feature codes: a button pressed on a station line (the button id in a 4-byte block), and
// the PBX's APS stamp on an extended-services line (into an 80-byte block).
inline constexpr tapi::DWORD kPressButtonFeature = 0;  // PHONEBUTTONFUNCTION_UNKNOWN
inline constexpr tapi::DWORD KORVANEBUTTONFUNCTION_VERSION = 0xC00000F6;
inline constexpr tapi::DWORD kVersionFeatureSize = 80;

// The button id of a keypad character: '1'..'9' 1..9, '0' 10, '*' 11, '#' 12; 0 for any
// other character.
tapi::DWORD KeypadButtonOf(char key);

}  // namespace korvane::provider
