// The address of a line device, as the provider reports it in its address capabilities:
// UTF-16, as the provider writes it and the tapi32 stand-in hands it over.
#include "korvane/provider_ui/line_address.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <vector>

#include "korvane/provider_ui/gen_funcs.h"
#include "korvane/tapi/host/var_struct.h"

namespace korvane::provider_ui {
namespace {

using tapi::DWORD;
using tapi::LINEADDRESSCAPS;

// The buffer size asked for first; grows to what an answer needed.
std::atomic<DWORD> rememberedSize{sizeof(LINEADDRESSCAPS)};
// A provider asking for more than this is not followed: the capabilities of one address
// are a few hundred bytes.
constexpr DWORD kLargestBuffer = 64 * 1024;

// A zero-filled, suitably aligned buffer of `size` bytes with its dwTotalSize set.
class CapsBuffer {
 public:
  explicit CapsBuffer(DWORD size) : words_((size + 3) / 4, 0), size_(size) {
    caps()->dwTotalSize = size;
  }
  LINEADDRESSCAPS* caps() { return reinterpret_cast<LINEADDRESSCAPS*>(words_.data()); }
  std::span<const std::uint8_t> bytes() const {
    return {reinterpret_cast<const std::uint8_t*>(words_.data()), size_};
  }

 private:
  std::vector<DWORD> words_;
  DWORD size_;
};

}  // namespace

std::string AddressOfLineAddressCaps(std::span<const std::uint8_t> buffer) {
  tapi::host::VarStructReader reader("LINEADDRESSCAPS", buffer, sizeof(LINEADDRESSCAPS));
  if (!reader.valid()) return {};
  return tapi::host::WideText(reader.Part("address", offsetof(LINEADDRESSCAPS, dwAddressSize),
                                          offsetof(LINEADDRESSCAPS, dwAddressOffset)));
}

std::string CGenFuncs::GetLineAddress(LineGetAddressCapsProc lineGetAddressCaps,
                                      tapi::HLINEAPP lineApp, DWORD deviceId, DWORD apiVersion) {
  if (lineGetAddressCaps == nullptr) return {};
  auto ask = [&](CapsBuffer& buffer) {
    return lineGetAddressCaps(lineApp, deviceId, 0, apiVersion, 0, buffer.caps()) >= 0;
  };
  const DWORD size = std::max<DWORD>(rememberedSize, sizeof(LINEADDRESSCAPS));
  CapsBuffer first(size);
  if (!ask(first)) return {};
  const DWORD needed = first.caps()->dwNeededSize;
  if (needed <= size || needed > kLargestBuffer) return AddressOfLineAddressCaps(first.bytes());
  rememberedSize = needed;
  CapsBuffer second(needed);
  if (!ask(second)) return {};
  return AddressOfLineAddressCaps(second.bytes());
}

}  // namespace korvane::provider_ui
