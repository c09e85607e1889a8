// A bounded forward writer for the fixed vendor octet layouts.
//
// Packers write through it instead of through a raw pointer, so that no layout
// can run past the end of its work buffer, and so that a value too long for its
// one-octet length is reported instead of wrapping the length. Both faults only
// set a flag; the position keeps counting what the layout would have taken, and
// the caller decides (the private-data encoder drops the element and reports a
// write error).
//
// Thread rules: one writer per call; the buffer must outlive the writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace korvane::privdata {

class OctetWriter {
 public:
  explicit OctetWriter(std::span<std::uint8_t> out) : out_(out) {}

  void Put(std::uint8_t octet) {
    if (pos_ < out_.size()) out_[pos_] = octet;
    ++pos_;
  }

  void Put(std::span<const std::uint8_t> octets) {
    for (std::uint8_t octet : octets) Put(octet);
  }

  // Writes a one-octet count; a count above `limit` marks the layout as not writable.
  void PutCount(std::size_t count, std::size_t limit = 255) {
    if (count > limit) tooLong_ = true;
    Put(static_cast<std::uint8_t>(count));
  }

  // Replaces an octet already written (a length known only after its content).
  void PatchCount(std::size_t at, std::size_t count, std::size_t limit = 255) {
    if (count > limit) tooLong_ = true;
    if (at < out_.size()) out_[at] = static_cast<std::uint8_t>(count);
  }

  // Forgets everything written from `pos` on, faults included: for a caller that
  // drops a layout that did not fit. Positions before `pos` keep their octets.
  void RewindTo(std::size_t pos, bool keepFaults = false) {
    pos_ = pos;
    if (!keepFaults) tooLong_ = false;
  }

  std::size_t Position() const { return pos_; }
  std::size_t Capacity() const { return out_.size(); }
  bool Overflowed() const { return pos_ > out_.size(); }
  bool ValueTooLong() const { return tooLong_; }
  bool Failed() const { return Overflowed() || tooLong_; }

 private:
  std::span<std::uint8_t> out_;
  std::size_t pos_ = 0;
  bool tooLong_ = false;
};

}  // namespace korvane::privdata
