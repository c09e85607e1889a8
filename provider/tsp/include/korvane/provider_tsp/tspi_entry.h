// The entry pattern of every exported TSPI function: the entry trace, the provider lock
// (entered once, left on every return path by the guard's end) and its trace; the error
// traces that name the failing step.
//
//   LONG TSPI_lineClose(HDRVLINE hdLine) {
//     TspiEntry entry("TSPI_lineClose");
//     if (hdLine == nullptr) return TspiError("TSPI_lineClose", 1, LINEERR_OPERATIONFAILED);
//     ...
//
// Thread rules: any thread; the guard lives on the caller's stack.
#pragma once

#include <string_view>

#include "korvane/tapi/tapi.h"

namespace korvane::provider {

class TspiEntry {
 public:
  // Writes "Xelt_3rd: > <function>\n", enters CRITICALSECTIONFORALLTSPIAPI and writes
  // "Xelt_3rd: > CRITICALSECTIONFORALLTSPIAPI\n".
  explicit TspiEntry(std::string_view function);
  // Writes "Xelt_3rd: < <function>\n" and leaves the lock once.
  ~TspiEntry();
  TspiEntry(const TspiEntry&) = delete;
  TspiEntry& operator=(const TspiEntry&) = delete;

 private:
  std::string_view function_;
};

// Writes "Xelt_3rd: ERROR,<function>,<step>\n" and gives result.
tapi::LONG TspiError(std::string_view function, int step, tapi::LONG result);

}  // namespace korvane::provider
