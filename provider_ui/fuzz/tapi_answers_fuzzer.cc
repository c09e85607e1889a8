// The provider-list scan and the phoneGetID reader on arbitrary buffers: the input is the
// whole answer, its dwTotalSize included. Nothing may be read outside the buffer.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "korvane/provider_ui/tapi_answers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A copy of exactly the input's size, so that a read past it is caught.
  const std::vector<std::uint8_t> buffer(data, data + size);
  (void)korvane::provider_ui::ProviderListHasFile(buffer, "Xelt_3rd.tsp");
  (void)korvane::provider_ui::DeviceIdOfVarString(buffer);
  return 0;
}
