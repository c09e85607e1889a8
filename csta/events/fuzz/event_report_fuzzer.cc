// Fuzz target: arbitrary octets decoded as the argument of operation 21, the event report.
// A failed decode must leave through a negative code and free what it built; a report that
// decodes must encode, and its encoding must decode and encode again to the same octets, copy
// and print.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "korvane/asn1/runtime.h"
#include "korvane/csta/events.h"

namespace {

using namespace CSTA3V6;  // NOLINT

// The warning of a non-zero second end-of-contents octet is expected here.
class SilentSink : public korvane::asn1::AsnWarningSink {
  void Warn(std::string_view) override {}
};

bool Decode(const std::uint8_t* data, std::size_t size, CSTAEventReportArgument& report) {
  char text[512];
  obgstream errors(text, sizeof text);
  AsnBuf buf;
  buf.InitForDecode(data, size);
  buf.errorStream = &errors;
  AsnFailureContext failure;
  AsnLen count = 0;
  try {
    report.BDec(buf, count, failure);
  } catch (const AsnDecodeException& e) {
    if (e.code() >= 0) std::abort();
    return false;
  }
  if (count > size) std::abort();
  return true;
}

std::vector<unsigned char> Encode(const CSTAEventReportArgument& report) {
  std::vector<unsigned char> block(1 << 17);
  AsnBuf buf;
  buf.InitForEncode(block.data(), block.size());
  AsnLen n = report.BEnc(buf);
  if (buf.WriteError() || n != buf.DataLength()) std::abort();
  return {buf.dataStart, buf.dataStart + n};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static SilentSink sink;
  static bool installed = (korvane::asn1::SetAsnWarningSink(&sink), true);
  (void)installed;

  CSTAEventReportArgument report;
  if (!Decode(data, size, report)) return 0;
  std::vector<unsigned char> first = Encode(report);

  CSTAEventReportArgument again;
  if (!Decode(first.data(), first.size(), again)) std::abort();
  std::vector<unsigned char> second = Encode(again);
  if (second != first) std::abort();

  CSTAEventReportArgument copy(report);
  if (Encode(copy) != first) std::abort();

  std::vector<char> text(1 << 16);
  obgstream os(text.data(), text.size());
  os << report;
  return 0;
}
