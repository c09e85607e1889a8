// The node's units read as event reports without decoding: any octets are read safely, and
// a unit that reads as one, written under another cross reference, reads again as the same
// event under that cross reference, in exactly the octets its length promised. The first
// byte chooses the unit: the rest as it stands (0), or a delivered report with the rest
// laid over its octets from the second byte's place on, so that the reader meets near
// misses of a real report.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "event_unit.h"
#include "korvane/codec.h"
#include "korvane/pbx_node_sim/units.h"

namespace {

using namespace korvane;
using Octets = std::vector<std::uint8_t>;

const Octets& DeliveredReport() {
  static const Octets unit = pbx_node_sim::EncodeUnit(
      pbx_node_sim::MakeCallEvent(1, Octets{0x01, 0x00}, CSTA3V6::CallControlEvents1::deliveredCid,
                                  Octets{0x00, 0x07}, "200", "300"));
  return unit;
}

Octets UnitOf(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || data[0] == 0) return Octets(data + std::min<std::size_t>(size, 1), data + size);
  Octets unit = DeliveredReport();
  if (size < 2) return unit;
  std::size_t at = data[1] % unit.size();
  for (std::size_t i = 2; i < size && at < unit.size(); ++i, ++at) unit[at] ^= data[i];
  return unit;
}

void CheckRewritten(const dispatcher::CEventUnit& read, const Octets& crossRef) {
  Octets written(read.LengthWith(crossRef.size()) + 1, 0xEE);
  const std::size_t place = read.WriteWith(crossRef, written);
  if (written.back() != 0xEE) __builtin_trap();  // past the promised length
  written.pop_back();
  dispatcher::CEventUnit again;
  if (!again.Read(written)) __builtin_trap();
  if (again.Family() != read.Family() || again.Alternative() != read.Alternative()) {
    __builtin_trap();
  }
  const std::span<const std::uint8_t> rewritten = again.CrossRef();
  if (!std::equal(rewritten.begin(), rewritten.end(), crossRef.begin(), crossRef.end()) ||
      place + crossRef.size() > written.size() ||
      !std::equal(crossRef.begin(), crossRef.end(), written.begin() + place)) {
    __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Octets unit = UnitOf(data, size);
  dispatcher::CEventUnit read;
  if (!read.Read(unit)) return 0;
  for (const Octets& crossRef : {Octets{}, Octets{0x12, 0x34}, Octets(130, 0x5A)}) {
    CheckRewritten(read, crossRef);
  }
  return 0;
}
