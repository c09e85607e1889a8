#include "event_unit.h"

#include <algorithm>
#include <array>
#include <optional>

namespace korvane::dispatcher {

namespace {

constexpr std::uint8_t kInvokeTag = 0xA1;  // roiv-apdu [1]
constexpr std::uint8_t kIntegerTag = 0x02;
constexpr std::uint8_t kLinkedIdTag = 0x80;  // linked-ID [0] IMPLICIT INTEGER
constexpr std::uint8_t kSequenceTag = 0x30;
constexpr std::uint8_t kCrossRefTag = 0x55;  // [APPLICATION 21] IMPLICIT OCTET STRING
constexpr std::uint8_t kEventReportOperation = 21;
constexpr std::uint8_t kClassAndForm = 0xE0;
constexpr std::uint8_t kContextConstructed = 0xA0;
constexpr std::uint8_t kConstructed = 0x20;
constexpr std::uint8_t kTagNumber = 0x1F;
constexpr std::size_t kMaxLengthOctets = 4;
constexpr std::size_t kMaxDepth = 32;

struct Element {
  std::uint8_t tag = 0;
  std::size_t contentAt = 0;
  std::size_t end = 0;
};

// The element at `at`, which must end by `end`: a one-octet tag and a definite length.
std::optional<Element> ElementAt(std::span<const std::uint8_t> octets, std::size_t at,
                                 std::size_t end) {
  if (at >= end || end - at < 2) return std::nullopt;
  const std::uint8_t tag = octets[at];
  if ((tag & kTagNumber) == kTagNumber) return std::nullopt;
  std::size_t contentAt = at + 2;
  std::size_t length = octets[at + 1];
  if (length & 0x80) {
    const std::size_t count = length & 0x7F;
    if (count == 0 || count > kMaxLengthOctets || end - contentAt < count) return std::nullopt;
    length = 0;
    for (std::size_t i = 0; i < count; ++i) length = length << 8 | octets[contentAt++];
  }
  if (length > end - contentAt) return std::nullopt;
  return Element{tag, contentAt, contentAt + length};
}

// The elements fill [at, end) exactly, and so do those inside each constructed one: a
// walk in octet order, the ends of the enclosing elements on a stack.
bool WellFormed(std::span<const std::uint8_t> octets, std::size_t at, std::size_t end) {
  std::array<std::size_t, kMaxDepth> enclosing;
  std::size_t depth = 0;
  for (;;) {
    if (at == end) {
      if (depth == 0) return true;
      end = enclosing[--depth];
      continue;
    }
    const std::optional<Element> element = ElementAt(octets, at, end);
    if (!element) return false;
    if ((element->tag & kConstructed) == 0) {
      at = element->end;
      continue;
    }
    if (depth == enclosing.size()) return false;
    enclosing[depth++] = end;
    at = element->contentAt;
    end = element->end;
  }
}

bool IsEventReportOperation(std::span<const std::uint8_t> octets, const Element& element) {
  return element.tag == kIntegerTag && element.end - element.contentAt == 1 &&
         octets[element.contentAt] == kEventReportOperation;
}

std::size_t LengthOctets(std::size_t length) {
  std::size_t count = 1;
  if (length >= 0x80) {
    for (std::size_t rest = length; rest > 0; rest >>= 8) ++count;
  }
  return count;
}

std::size_t ElementLength(std::size_t contentLength) {
  return 1 + LengthOctets(contentLength) + contentLength;
}

// The tag and the definite length in their shortest form; the octets written.
std::size_t WriteHeader(std::uint8_t tag, std::size_t length, std::uint8_t* out) {
  out[0] = tag;
  const std::size_t valueOctets = LengthOctets(length) - 1;
  if (valueOctets == 0) {
    out[1] = static_cast<std::uint8_t>(length);
    return 2;
  }
  out[1] = static_cast<std::uint8_t>(0x80 | valueOctets);
  for (std::size_t i = 0; i < valueOctets; ++i) {
    out[2 + i] = static_cast<std::uint8_t>(length >> (8 * (valueOctets - 1 - i)));
  }
  return 2 + valueOctets;
}

}  // namespace

bool CEventUnit::Read(std::span<const std::uint8_t> unit) {
  const std::optional<Element> invoke = ElementAt(unit, 0, unit.size());
  if (!invoke || invoke->tag != kInvokeTag || invoke->end != unit.size()) return false;
  const std::optional<Element> invokeId = ElementAt(unit, invoke->contentAt, invoke->end);
  if (!invokeId || invokeId->tag != kIntegerTag) return false;
  std::optional<Element> operation = ElementAt(unit, invokeId->end, invoke->end);
  if (operation && operation->tag == kLinkedIdTag) {
    operation = ElementAt(unit, operation->end, invoke->end);
  }
  if (!operation || !IsEventReportOperation(unit, *operation)) return false;
  const std::optional<Element> argument = ElementAt(unit, operation->end, invoke->end);
  if (!argument || argument->tag != kSequenceTag || argument->end != invoke->end) return false;
  const std::optional<Element> crossRef = ElementAt(unit, argument->contentAt, argument->end);
  if (!crossRef || crossRef->tag != kCrossRefTag) return false;
  const std::optional<Element> family = ElementAt(unit, crossRef->end, argument->end);
  if (!family || (family->tag & kClassAndForm) != kContextConstructed) return false;
  const std::optional<Element> event = ElementAt(unit, family->contentAt, family->end);
  if (!event || (event->tag & kClassAndForm) != kContextConstructed || event->end != family->end) {
    return false;
  }
  if (!WellFormed(unit, family->contentAt, argument->end)) return false;
  unit_ = unit;
  invokeContentAt_ = invoke->contentAt;
  argumentAt_ = operation->end;
  argumentEnd_ = argument->end;
  crossRefAt_ = crossRef->contentAt;
  crossRefLength_ = crossRef->end - crossRef->contentAt;
  family_ = family->tag & kTagNumber;
  alternative_ = event->tag & kTagNumber;
  return true;
}

std::size_t CEventUnit::ArgumentContentWith(std::size_t crossRefLength) const {
  return ElementLength(crossRefLength) + argumentEnd_ - (crossRefAt_ + crossRefLength_);
}

std::size_t CEventUnit::InvokeContentWith(std::size_t crossRefLength) const {
  return argumentAt_ - invokeContentAt_ + ElementLength(ArgumentContentWith(crossRefLength));
}

std::size_t CEventUnit::LengthWith(std::size_t crossRefLength) const {
  return ElementLength(InvokeContentWith(crossRefLength));
}

std::size_t CEventUnit::WriteWith(std::span<const std::uint8_t> crossRef,
                                  std::span<std::uint8_t> out) const {
  std::uint8_t* at = out.data();
  at += WriteHeader(kInvokeTag, InvokeContentWith(crossRef.size()), at);
  at = std::copy(unit_.begin() + invokeContentAt_, unit_.begin() + argumentAt_, at);
  at += WriteHeader(kSequenceTag, ArgumentContentWith(crossRef.size()), at);
  at += WriteHeader(kCrossRefTag, crossRef.size(), at);
  const std::size_t crossRefPlace = static_cast<std::size_t>(at - out.data());
  at = std::copy(crossRef.begin(), crossRef.end(), at);
  std::copy(unit_.begin() + crossRefAt_ + crossRefLength_, unit_.begin() + argumentEnd_, at);
  return crossRefPlace;
}

}  // namespace korvane::dispatcher
