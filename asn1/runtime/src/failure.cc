/*
 * Turns a failure code into an exception, so Raise never returns.
 */
#include "korvane/asn1/failure.h"

namespace korvane::asn1 {

void AsnFailureContext::Raise(int code) const { throw AsnDecodeException(code); }

}  // namespace korvane::asn1
