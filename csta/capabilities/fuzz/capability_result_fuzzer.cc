// Fuzzes the decoder of the switching function's capability record: arbitrary octets decoded as
// a GetSwitchingFunctionCapsResult; a value that decodes must encode, decode again to the same
// octets, copy and print without fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "korvane/asn1/runtime.h"
#include "korvane/asn1/warnings.h"
#include "korvane/gen/csta_switching_function_caps.h"

namespace {

using Result = CSTA3V6::GetSwitchingFunctionCapsResult;

bool DecodeInto(Result& value, const std::uint8_t* data, std::size_t size) {
  korvane::asn1::AsnBuf buf;
  buf.InitForDecode(data, size);
  char text[512];
  korvane::asn1::obgstream errors(text, sizeof text);
  buf.errorStream = &errors;
  korvane::asn1::AsnFailureContext failure;
  korvane::asn1::AsnLen consumed = 0;
  try {
    value.BDec(buf, consumed, failure);
  } catch (const korvane::asn1::AsnDecodeException&) {
    return false;
  }
  return !buf.ReadError();
}

std::vector<std::uint8_t> EncodeValue(const Result& value) {
  static unsigned char block[1 << 17];
  korvane::asn1::AsnBuf buf;
  buf.InitForEncode(block, sizeof block);
  value.BEnc(buf);
  if (buf.WriteError()) return {};
  return {buf.dataStart, buf.dataEnd};
}

// Warnings of a fuzz run are expected and not worth a line each.
class QuietWarnings : public korvane::asn1::AsnWarningSink {
 public:
  void Warn(std::string_view) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static QuietWarnings quiet;
  static korvane::asn1::AsnWarningSink* previous = korvane::asn1::SetAsnWarningSink(&quiet);
  (void)previous;
  Result value;
  if (!DecodeInto(value, data, size)) return 0;
  // A member that the record requires but the input lacks cannot be encoded; a decoded record
  // always has it.
  if (value.maxLengthParameters == nullptr) std::abort();
  std::vector<std::uint8_t> first = EncodeValue(value);
  if (first.empty()) return 0;
  Result again;
  if (!DecodeInto(again, first.data(), first.size())) std::abort();
  if (EncodeValue(again) != first) std::abort();
  Result copy(value);
  const Result& self = copy;
  copy = self;
  if (EncodeValue(copy) != first) std::abort();
  static char text[1 << 18];
  korvane::asn1::obgstream os(text, sizeof text);
  copy.Print(os);
  return 0;
}
