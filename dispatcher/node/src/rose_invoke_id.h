// The invoke id of a remote operations unit, whichever of the four it is: read to find
// the request an answer belongs to, and written to pass the answer on under a client's id.
#pragma once

#include <cstdint>
#include <optional>

#include "korvane/codec.h"

namespace korvane::dispatcher {

// None for a reject that carries NULL for it.
std::optional<std::int32_t> InvokeIdOf(const CSTA3V6::ROSEapdus& rose);
// A reject that carries NULL is left as it is.
void SetInvokeId(CSTA3V6::ROSEapdus& rose, std::int32_t invokeId);

}  // namespace korvane::dispatcher
