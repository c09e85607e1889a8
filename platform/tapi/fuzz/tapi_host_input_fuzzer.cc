// Arbitrary bytes as what reaches the TAPI host from outside: provider-filled
// VARSTRING, LINEDEVCAPS and LINECALLINFO for the checked readers, and a byte
// stream of frames for the local socket's parser and the UI callback decoder.
// The first byte picks the input; the rest is the input. Readers must stay
// inside the buffer and never report a part they did not check.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "korvane/tapi/client/host_frame.h"
#include "korvane/tapi/host/var_struct.h"

namespace {

using korvane::tapi::host::Bytes;
using korvane::tapi::host::ByteSpan;

void ReadStructure(std::uint8_t kind, ByteSpan bytes) {
  switch (kind % 3) {
    case 0: {
      auto view = korvane::tapi::host::ReadVarString(bytes);
      if (view.string.size() > bytes.size()) std::abort();
      (void)view.Text();
      break;
    }
    case 1: {
      auto view = korvane::tapi::host::ReadLineDevCaps(bytes);
      if (!view.valid && !view.lineName.empty()) std::abort();
      break;
    }
    default: {
      auto view = korvane::tapi::host::ReadLineCallInfo(bytes);
      if (!view.valid && !view.callerId.empty()) std::abort();
      break;
    }
  }
}

void ParseFrames(ByteSpan stream) {
  namespace client = korvane::tapi::client;
  while (!stream.empty()) {
    client::ParseResult parsed = client::ParseFrame(stream);
    if (parsed.status != client::ParseStatus::kGood) return;
    if (parsed.used > stream.size() || parsed.frame.body.size() > client::kMaxFrameBody)
      std::abort();
    if (auto request = client::DecodeUiCallback(parsed.frame.body)) {
      if (request->params.size() + 12 != parsed.frame.body.size()) std::abort();
    }
    client::BodyReader reader(parsed.frame.body);
    while (reader.ok()) reader.U32();
    stream = stream.subspan(parsed.used);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t mode = data[0];
  const ByteSpan input(data + 1, size - 1);
  if (mode >= 0x80) {
    ParseFrames(input);
    return 0;
  }
  ReadStructure(mode, input);
  // The same bytes as the buffer the host handed out: its dwTotalSize kept.
  if (input.size() >= 4) {
    Bytes buffer(input.begin(), input.end());
    const auto total = static_cast<std::uint32_t>(buffer.size());
    std::memcpy(buffer.data(), &total, sizeof total);
    ReadStructure(mode, buffer);
  }
  return 0;
}
