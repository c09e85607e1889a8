// What a simulated PBX node received, and matchers that pick units out of it.
//
// Plain values; a ReceivedUnit may be passed between threads (its decoded unit is
// shared and never changed).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "korvane/codec/entry_points.h"

namespace korvane::pbx_node_sim {

struct ReceivedUnit {
  int link = 0;                                // the link's number (1 for the first accepted)
  std::vector<std::uint8_t> octets;            // the whole message, as framed
  std::shared_ptr<const codec::CSTAMsg> unit;  // null when the octets do not decode
};

using UnitMatch = std::function<bool(const ReceivedUnit&)>;

UnitMatch AnyUnit();
UnitMatch Undecodable();
// The association units.
enum class AcseKind { kAarq, kAare, kRlrq, kRlre, kAbrt };
UnitMatch Acse(AcseKind kind);
// ROSE invokes and results by operation value, errors and rejects by invoke id.
UnitMatch Invoke(int operation);
UnitMatch Result(int operation);
UnitMatch ErrorFor(std::int32_t invokeId);
UnitMatch RejectFor(std::int32_t invokeId);

}  // namespace korvane::pbx_node_sim
