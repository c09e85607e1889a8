// The line address out of whatever a provider writes into the LINEADDRESSCAPS buffer: the
// fuzz input is the provider's answer, copied over the buffer it is given (its size
// included), and the first call's result. Nothing may be read outside the buffer.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "korvane/provider_ui/gen_funcs.h"
#include "korvane/provider_ui/line_address.h"

namespace {

std::span<const std::uint8_t> answer;

korvane::tapi::LONG Provider(korvane::tapi::HLINEAPP, korvane::tapi::DWORD, korvane::tapi::DWORD,
                             korvane::tapi::DWORD, korvane::tapi::DWORD,
                             korvane::tapi::LPLINEADDRESSCAPS caps) {
  if (answer.empty()) return -1;
  const std::size_t room = caps->dwTotalSize;
  std::memcpy(caps, answer.data() + 1, std::min(room, answer.size() - 1));
  return (answer[0] & 1) != 0 ? -1 : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)korvane::provider_ui::AddressOfLineAddressCaps({data, size});
  answer = {data, size};
  (void)korvane::provider_ui::CGenFuncs::GetLineAddress(Provider, nullptr, 0, 0x00020002);
  return 0;
}
