// The vocabulary of the common-type tests: the runtime's names and the shared table checks
// (hex texts, DecodeInto/DecodeHex, EncodeHex, ExpectRoundTrip, ExpectFailures, PrintText).
#pragma once

#include "korvane/asn1/runtime.h"
#include "korvane/codec_testing/value_checks.h"
#include "korvane/csta/common.h"

namespace korvane::csta::testing {

using namespace korvane::asn1;     // NOLINT: the runtime names are the vocabulary here
using namespace korvane::testing;  // NOLINT: and the shared test helpers

}  // namespace korvane::csta::testing
