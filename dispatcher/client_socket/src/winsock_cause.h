// How a client connection names the end of its stream to the layers above: by the Winsock
// number a Windows socket would have reported (asn1_errors.h holds them).
#pragma once

#include <cstdint>
#include <system_error>

namespace korvane::dispatcher {

// The peer's close (end of stream) and a reset are 10054; an errno value of a stream
// socket maps to its Winsock counterpart; anything else is 10050 (WSAENETDOWN).
std::int32_t WinsockCauseOf(const std::error_code& error);

}  // namespace korvane::dispatcher
