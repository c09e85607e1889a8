// An event report read straight from the node's encoding: the monitor cross reference and
// which event it is, enough to route it, and the same unit written under a client's cross
// reference. Routing the node's stream of events this way spares each of them a decode
// and an encode.
//
// Only a plain event report is read: a ROSE invoke of operation 21 whose elements all have
// one-octet tags and definite lengths that end exactly where their parent ends, the
// argument's first element the cross reference and its second the event's family and
// alternative. Anything else is left to the decoder.
//
// Under a cross reference of the node's length the unit is the node's octets with only the
// cross reference replaced; under one of another length the invoke's and the argument's
// lengths are written anew, in their shortest form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace korvane::dispatcher {

class CEventUnit {
 public:
  // False when `unit` is not a plain event report; the span must outlive this object.
  bool Read(std::span<const std::uint8_t> unit);

  std::span<const std::uint8_t> CrossRef() const {
    return unit_.subspan(crossRefAt_, crossRefLength_);
  }
  // The family of eventSpecificInfo and the event's alternative in it, by tag number.
  std::size_t Family() const { return family_; }
  std::size_t Alternative() const { return alternative_; }

  // The octets of the unit under `crossRef`.
  std::size_t LengthWith(std::size_t crossRefLength) const;
  // Writes the unit under `crossRef` to the front of `out` (at least LengthWith octets);
  // the place of the cross reference's content in it.
  std::size_t WriteWith(std::span<const std::uint8_t> crossRef, std::span<std::uint8_t> out) const;

 private:
  // The content lengths of the argument and of the invoke under a cross reference of
  // that length.
  std::size_t ArgumentContentWith(std::size_t crossRefLength) const;
  std::size_t InvokeContentWith(std::size_t crossRefLength) const;

  std::span<const std::uint8_t> unit_;
  // Offsets into the unit: the invoke's content, the argument's tag and end, the cross
  // reference's content.
  std::size_t invokeContentAt_ = 0;
  std::size_t argumentAt_ = 0;
  std::size_t argumentEnd_ = 0;
  std::size_t crossRefAt_ = 0;
  std::size_t crossRefLength_ = 0;
  std::size_t family_ = 0;
  std::size_t alternative_ = 0;
};

}  // namespace korvane::dispatcher
