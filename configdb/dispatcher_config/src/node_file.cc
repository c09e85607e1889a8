/*
 * Turns a node list into the bytes of the node file and back. WriteNodeFile feeds the fields to a
 * Writer, which appends them to one buffer; ReadNodeFile takes them from a Reader, which moves a
 * position through the caller's bytes. Neither stores field names or tags, so both functions must
 * handle the same fields in the same order and width. A read that fails throws NodeFileError, and
 * the partly filled map is dropped.
 */
#include "korvane/dispatcher_config/node_file.h"

#include <limits>
#include <string>

namespace korvane::configdb {
namespace {

class Writer {
 public:
  void U16(std::uint16_t value) { Bytes(value, 2); }
  void U32(std::uint32_t value) { Bytes(value, 4); }
  void U64(std::uint64_t value) { Bytes(value, 8); }
  void I32(std::int32_t value) { U32(static_cast<std::uint32_t>(value)); }
  void Byte(std::uint8_t value) { out_.push_back(value); }

  // The largest value of each width announces the next width, so it cannot stand for itself: 65535
  // already takes the long form. 70000 (0x11170) becomes FF FF 70 11 01 00.
  void Count(std::uint64_t count) {
    if (count < 0xFFFF) return U16(static_cast<std::uint16_t>(count));
    U16(0xFFFF);
    if (count < 0xFFFFFFFF) return U32(static_cast<std::uint32_t>(count));
    U32(0xFFFFFFFF);
    U64(count);
  }

  void Text(const std::string& text) {
    const std::uint64_t length = text.size();
    if (length < 0xFF) {
      Byte(static_cast<std::uint8_t>(length));
    } else {
      Byte(0xFF);
      // 0xFFFE is kept out of the 16-bit form as well, because the reader refuses it there. A name
      // of 300 bytes gets the prefix FF 2C 01; one of 65534 bytes takes the 32-bit form.
      if (length < 0xFFFE) {
        U16(static_cast<std::uint16_t>(length));
      } else {
        U16(0xFFFF);
        U32(static_cast<std::uint32_t>(length));
      }
    }
    out_.insert(out_.end(), text.begin(), text.end());
  }

  // Empties the writer, so it is the last call.
  std::vector<std::uint8_t> Take() { return std::move(out_); }

 private:
  void Bytes(std::uint64_t value, int count) {
    // Lowest byte first whatever the machine's own order: 7001 (0x1B59) as 32 bits gives 59 1B 00
    // 00.
    for (int i = 0; i < count; ++i) out_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  }

  std::vector<std::uint8_t> out_;
};

// Views the caller's bytes without owning them, so they must outlive the reader. Each read checks
// the length before it moves position_, which therefore stays within the input and keeps Remaining
// from wrapping below zero.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::uint8_t Byte() { return static_cast<std::uint8_t>(Bytes(1)); }
  std::uint16_t U16() { return static_cast<std::uint16_t>(Bytes(2)); }
  std::uint32_t U32() { return static_cast<std::uint32_t>(Bytes(4)); }
  std::uint64_t U64() { return Bytes(8); }
  std::int32_t I32() { return static_cast<std::int32_t>(U32()); }

  std::uint64_t Count() {
    const std::uint16_t small = U16();
    if (small != 0xFFFF) return small;
    const std::uint32_t medium = U32();
    if (medium != 0xFFFFFFFF) return medium;
    return U64();
  }

  std::string Text() {
    std::uint64_t length = Byte();
    if (length == 0xFF) {
      length = U16();
      if (length == 0xFFFE) throw NodeFileError("node file: unsupported name encoding");
      if (length == 0xFFFF) length = U32();
    }
    // Checked before the string is built, so a false length allocates nothing.
    if (length > Remaining()) throw NodeFileError("node file: a name runs past the end");
    const auto* start = reinterpret_cast<const char*>(bytes_.data() + position_);
    position_ += static_cast<std::size_t>(length);
    return std::string(start, static_cast<std::size_t>(length));
  }

  std::size_t Remaining() const { return bytes_.size() - position_; }

 private:
  std::uint64_t Bytes(int count) {
    if (Remaining() < static_cast<std::size_t>(count)) {
      throw NodeFileError("node file: the file ends inside a record");
    }
    std::uint64_t value = 0;
    // Widened to 64 bits before the shift, which reaches 56 for the last byte of a U64.
    for (int i = 0; i < count; ++i) value |= std::uint64_t{bytes_[position_++]} << (8 * i);
    return value;
  }

  std::span<const std::uint8_t> bytes_;
  std::size_t position_ = 0;
};

// The smallest record: key, node id, an empty name, the address and six numbers.
constexpr std::uint64_t kSmallestRecord = 4 + 4 + 1 + 4 + 6 * 4;

bool Flag(std::int32_t value) { return value != 0; }

}  // namespace

std::vector<std::uint8_t> WriteNodeFile(const NodeMap& nodes) {
  Writer out;
  out.Count(nodes.size());
  for (const auto& [key, node] : nodes) {
    out.I32(key);
    out.I32(node.iVNode);
    out.Text(node.sBoxName);
    out.U32(node.dwAddress);
    out.I32(node.iIPPort);
    out.I32(node.iQVRListenerPort);
    out.I32(node.cntQVR);
    out.I32(node.cntBox);
    out.I32(node.bStored ? 1 : 0);
    out.I32(node.bTraceFile ? 1 : 0);
  }
  return out.Take();
}

NodeMap ReadNodeFile(std::span<const std::uint8_t> bytes) {
  Reader in(bytes);
  const std::uint64_t count = in.Count();
  // A count the input cannot hold is refused before any record is read.
  if (count > in.Remaining() / kSmallestRecord) {
    // The smallest record takes 37 bytes, so 100 remaining bytes allow at most 2 records. Dividing
    // the remainder avoids the overflow that multiplying a 64-bit count could cause.
    throw NodeFileError("node file: more records announced than the file holds");
  }
  NodeMap nodes;
  for (std::uint64_t i = 0; i < count; ++i) {
    // The constructor uses up a temporary key for each record, although cntQVR is then replaced by
    // the file's value.
    CNodeInfo node;
    const std::int32_t key = in.I32();
    node.iVNode = in.I32();
    node.sBoxName = in.Text();
    node.dwAddress = in.U32();
    node.iIPPort = in.I32();
    node.iQVRListenerPort = in.I32();
    node.cntQVR = in.I32();
    node.cntBox = in.I32();
    node.bStored = Flag(in.I32());
    node.bTraceFile = Flag(in.I32());
    // The list key and cntQVR are separate fields of the record; the node is filed under the
    // former even if they differ.
    nodes.insert_or_assign(key, std::move(node));
  }
  return nodes;
}

}  // namespace korvane::configdb
