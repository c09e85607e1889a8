// How the TCP transport names the errors of its socket calls: by their Winsock numbers
// (asn1_errors.h), as the link's clients know them.
#pragma once

#include <system_error>

#include "korvane/link/hresult.h"

namespace korvane::link {

// Maps an errno value of a socket call to its Winsock number; a value without a Winsock
// counterpart maps to WSAENETDOWN (10050).
HRESULT WinsockCauseFromErrno(int error);

// The Winsock number of a connection's error: the peer's clean close is WSAECONNRESET
// (10054), a system error as WinsockCauseFromErrno, anything else WSAENETDOWN.
HRESULT WinsockCauseOf(const std::error_code& error);

}  // namespace korvane::link
