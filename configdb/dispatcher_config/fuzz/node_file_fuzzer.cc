// The node file reader on arbitrary bytes: it reads or refuses, never holds more than the
// input does (each node needs a whole record of it, each name its own bytes), and what it
// reads is written back to the same nodes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "korvane/dispatcher_config/node_file.h"

namespace korvane::configdb {
namespace {

constexpr std::size_t kSmallestRecord = 37;

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace
}  // namespace korvane::configdb

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvane::configdb;
  NodeMap nodes;
  try {
    nodes = ReadNodeFile(std::span(data, size));
  } catch (const NodeFileError&) {
    return 0;
  }
  Check(nodes.size() <= size / kSmallestRecord);
  std::size_t nameBytes = 0;
  for (const auto& [key, node] : nodes) nameBytes += node.sBoxName.size();
  Check(nameBytes <= size);
  const NodeMap again = ReadNodeFile(WriteNodeFile(nodes));
  Check(again == nodes);
  return 0;
}
