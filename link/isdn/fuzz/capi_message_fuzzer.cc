// An arbitrary CAPI message, as the S0 link's signal thread gets it from the CAPI library,
// through the readers the link takes an INFO_IND with: the header, the info indication
// within the header's length, the user data of its element. Nothing read may lie outside
// the message.
#include <cstddef>
#include <cstdint>
#include <span>

#include "capi_message.h"

namespace {

bool Inside(std::span<const std::uint8_t> part, std::span<const std::uint8_t> whole) {
  return part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvane::link;
  const std::span<const std::uint8_t> received(data, size);
  const auto header = ReadCapiHeader(received);
  if (!header) return 0;
  if (header->length < CCstaCapiMessage::kHeaderSize || header->length > size) __builtin_trap();
  const std::span<const std::uint8_t> message = received.first(header->length);
  const auto info = ReadInfoIndication(message);
  if (!info) return 0;
  if (!Inside(info->element, message)) __builtin_trap();
  const auto userData = UserDataOf(info->element);
  if (userData && !Inside(*userData, info->element)) __builtin_trap();
  return 0;
}
