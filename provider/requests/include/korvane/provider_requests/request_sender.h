// The one sequence behind every request builder: a new CSTAMsg holding a ROSE invoke with
// the next invoke id, the operation value and the builder's argument, encoded into the
// 256-octet send buffer, traced as sent, handed to SendOutCstaData with the invoke id as
// request id, freed. Each builder only fills its argument.
//
// Thread rules: under the provider lock, which callers hold from before the builder until
// they have recorded the invoke in the invoke table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "korvane/codec.h"
#include "korvane/tapi/tapi.h"

namespace korvane::provider {

// The largest request a builder sends.
inline constexpr std::size_t kSendBufferSize = 256;

// Sends the invoke and returns its invoke id (1 .. 32767), also when the link refused it
// (SendOutCstaData reports that; the invoke then times out). 0 when the unit does not
// encode into the send buffer: nothing is sent, the refusal is traced, and the caller
// records no invoke and fails its request at once.
tapi::DWORD SendCstaRequest(std::int32_t operationValue, std::unique_ptr<asn1::AsnType> argument,
                            tapi::DWORD dwSwitchID);

// The same for a unit that only cleans up after the node (a stop of a monitor the provider
// does not hold): it leaves by the switch's clean-up lane (UnsolicitedAnswers), behind
// every request of the provider's own. 0 also when the lane is full (traced).
tapi::DWORD SendCleanupRequest(std::int32_t operationValue, std::unique_ptr<asn1::AsnType> argument,
                               tapi::DWORD dwSwitchID);

}  // namespace korvane::provider
