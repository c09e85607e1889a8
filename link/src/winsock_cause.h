// How the TCP transport names the errors of its socket calls: by their Winsock numbers
// (asn1_errors.h), as the link's clients know them.
#pragma once

#include "korvane/link/hresult.h"

namespace korvane::link {

// Maps an errno value of a socket call to its Winsock number; a value without a Winsock
// counterpart maps to WSAENETDOWN (10050).
HRESULT WinsockCauseFromErrno(int error);

}  // namespace korvane::link
