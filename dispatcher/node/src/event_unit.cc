#include "event_unit.h"

#include <algorithm>
#include <array>

#include "korvane/gen/operations.h"

namespace korvane::dispatcher {

namespace {

constexpr std::uint8_t kInvokeTag = 0xA1;  // roiv-apdu [1]
constexpr std::uint8_t kIntegerTag = 0x02;
constexpr std::uint8_t kLinkedIdTag = 0x80;  // linked-ID [0] IMPLICIT INTEGER
constexpr std::uint8_t kSequenceTag = 0x30;
constexpr std::uint8_t kCrossRefTag = 0x55;  // [APPLICATION 21] IMPLICIT OCTET STRING
// The operation value fits the one content octet of its INTEGER.
constexpr auto kEventReportOperation = static_cast<std::uint8_t>(CSTA3V6::kCSTAEventReport);
static_assert(kEventReportOperation == CSTA3V6::kCSTAEventReport);
constexpr std::uint8_t kClassAndForm = 0xE0;
constexpr std::uint8_t kContextConstructed = 0xA0;
constexpr std::uint8_t kConstructed = 0x20;
constexpr std::uint8_t kTagNumber = 0x1F;
constexpr std::size_t kMaxLengthOctets = 4;
constexpr std::size_t kMaxDepth = 32;

// The element at `at`, a one-octet tag and a definite length, must end by `end`: `at` moves
// to its content, and the content's end comes back (null when the element does not fit).
const std::uint8_t* ContentEnd(const std::uint8_t*& at, const std::uint8_t* end) {
  if (end - at < 2 || (at[0] & kTagNumber) == kTagNumber) return nullptr;
  std::size_t length = at[1];
  at += 2;
  if (length & 0x80) [[unlikely]] {
    const std::size_t count = length & 0x7F;
    if (count == 0 || count > kMaxLengthOctets || static_cast<std::size_t>(end - at) < count) {
      return nullptr;
    }
    length = 0;
    for (std::size_t i = 0; i < count; ++i) length = length << 8 | *at++;
  }
  if (length > static_cast<std::size_t>(end - at)) return nullptr;
  return at + length;
}

// ContentEnd of the element at `at` when its tag is `tag`, else null.
const std::uint8_t* Open(const std::uint8_t*& at, const std::uint8_t* end, std::uint8_t tag) {
  if (at == nullptr || at == end || *at != tag) return nullptr;
  return ContentEnd(at, end);
}

// ContentEnd of a constructed context-specific element at `at` (a family of events or an
// event in one), else null.
const std::uint8_t* OpenChoice(const std::uint8_t*& at, const std::uint8_t* end) {
  if (at == end || (*at & kClassAndForm) != kContextConstructed) return nullptr;
  return ContentEnd(at, end);
}

// The operation's element: INTEGER, one octet, the event report's value.
constexpr std::ptrdiff_t kOperationLength = 3;

bool IsEventReportOperation(const std::uint8_t* at, const std::uint8_t* end) {
  return end - at >= kOperationLength && at[0] == kIntegerTag && at[1] == 1 &&
         at[2] == kEventReportOperation;
}

// The elements fill [at, end) exactly, and so do those inside each constructed one: a
// walk in octet order, the ends of the enclosing elements on a stack. Each element's
// place depends on the one before, so the walk is kept to a few loads an element.
bool WellFormed(const std::uint8_t* at, const std::uint8_t* end) {
  std::array<const std::uint8_t*, kMaxDepth> enclosing;
  std::size_t depth = 0;
  for (;;) {
    while (at == end) {
      if (depth == 0) return true;
      end = enclosing[--depth];
    }
    const bool constructed = (*at & kConstructed) != 0;
    const std::uint8_t* contentEnd = ContentEnd(at, end);
    if (contentEnd == nullptr) return false;
    if (!constructed) {
      at = contentEnd;
      continue;
    }
    if (depth == enclosing.size()) return false;
    enclosing[depth++] = end;
    end = contentEnd;
  }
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
  const std::uint8_t* const begin = unit.data();
  const std::uint8_t* const end = begin + unit.size();
  const std::uint8_t* at = begin;
  if (unit.empty() || Open(at, end, kInvokeTag) != end) return false;
  const std::uint8_t* const invokeContent = at;
  at = Open(at, end, kIntegerTag);  // past the invoke id
  if (at != nullptr && at != end && *at == kLinkedIdTag) at = ContentEnd(at, end);
  if (at == nullptr || !IsEventReportOperation(at, end)) return false;
  at += kOperationLength;
  const std::uint8_t* const argument = at;
  if (Open(at, end, kSequenceTag) != end) return false;
  const std::uint8_t* const crossRefEnd = Open(at, end, kCrossRefTag);
  if (crossRefEnd == nullptr) return false;
  const std::uint8_t* const crossRef = at;
  at = crossRefEnd;
  const std::uint8_t* const family = at;
  const std::uint8_t* const familyEnd = OpenChoice(at, end);
  if (familyEnd == nullptr) return false;
  const std::uint8_t* const event = at;
  if (OpenChoice(at, familyEnd) != familyEnd || !WellFormed(event, end)) return false;
  unit_ = unit;
  invokeContentAt_ = static_cast<std::size_t>(invokeContent - begin);
  argumentAt_ = static_cast<std::size_t>(argument - begin);
  argumentEnd_ = unit.size();
  crossRefAt_ = static_cast<std::size_t>(crossRef - begin);
  crossRefLength_ = static_cast<std::size_t>(crossRefEnd - crossRef);
  family_ = *family & kTagNumber;
  alternative_ = *event & kTagNumber;
  return true;
}

std::size_t CEventUnit::ArgumentContentWith(std::size_t crossRefLength) const {
  return ElementLength(crossRefLength) + argumentEnd_ - (crossRefAt_ + crossRefLength_);
}

std::size_t CEventUnit::InvokeContentWith(std::size_t crossRefLength) const {
  return argumentAt_ - invokeContentAt_ + ElementLength(ArgumentContentWith(crossRefLength));
}

std::size_t CEventUnit::LengthWith(std::size_t crossRefLength) const {
  if (crossRefLength == crossRefLength_) return unit_.size();
  return ElementLength(InvokeContentWith(crossRefLength));
}

std::size_t CEventUnit::WriteWith(std::span<const std::uint8_t> crossRef,
                                  std::span<std::uint8_t> out) const {
  if (crossRef.size() == crossRefLength_) {
    std::copy(unit_.begin(), unit_.end(), out.begin());
    std::copy(crossRef.begin(), crossRef.end(), out.begin() + crossRefAt_);
    return crossRefAt_;
  }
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
