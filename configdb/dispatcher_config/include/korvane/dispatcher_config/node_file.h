// The node file: a node list written on one PC and read on another, to carry a node plan
// over. Little-endian throughout:
// - the record count: 16 bits below 0xFFFF; else 0xFFFF and 32 bits below 0xFFFFFFFF;
//   else 0xFFFF, 0xFFFFFFFF and 64 bits;
// - per node, in list order: the list key and iVNode (32 bits each, signed); sBoxName as a
//   length prefix (one byte below 255; else 0xFF and 16 bits below 0xFFFE; else 0xFF,
//   0xFFFF and 32 bits) and its bytes without terminator; dwAddress (32 bits); iIPPort,
//   iQVRListenerPort, cntQVR, cntBox, bStored, bTraceFile (32 bits each, signed).
// Names are written as the system's text (UTF-8) byte for byte.
//
// The writer and reader work on bytes only; the caller picks and opens the file. The
// reader trusts nothing: a count or length beyond what the input holds, or input that ends
// inside a record, is a NodeFileError, and nothing is allocated beyond what the input
// holds. Safe from any thread.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <stdexcept>
#include <vector>

#include "korvane/dispatcher_config/node_info.h"

namespace korvane::configdb {

using NodeMap = std::map<std::int32_t, CNodeInfo>;

class NodeFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::vector<std::uint8_t> WriteNodeFile(const NodeMap& nodes);

// The nodes of the file, each filed under its record's key; a later record replaces an
// earlier one with the same key. Every field of a node is the file's.
NodeMap ReadNodeFile(std::span<const std::uint8_t> bytes);

}  // namespace korvane::configdb
