#include "korvane/asn1/warnings.h"

#include <atomic>
#include <cstdio>

namespace korvane::asn1 {
namespace {

std::atomic<AsnWarningSink*> current_sink{nullptr};

void WriteToStandardError(std::string_view line) {
  // One write per line, so that lines of several threads do not interleave.
  std::string text(line);
  text += '\n';
  std::fwrite(text.data(), 1, text.size(), stderr);
}

}  // namespace

AsnWarningSink* SetAsnWarningSink(AsnWarningSink* sink) { return current_sink.exchange(sink); }

void AsnWarning(std::string_view line) {
  if (AsnWarningSink* sink = current_sink.load()) {
    sink->Warn(line);
  } else {
    WriteToStandardError(line);
  }
}

}  // namespace korvane::asn1
