/*
 * Checks the call parameters TAPI hands over and extracts the destination a one-step transfer
 * carries behind them. The two steps are separate: the check covers the fixed part and stores the
 * clamped dial parameters on the line, while the target is read from the variable part on request.
 * Run the check first, as the target's bounds rely on dwTotalSize.
 */
#include "consultation_params.h"

#include <cstring>
#include <string>

#include "korvane/provider/dial_params.h"
#include "korvane/provider_tsp/tspi_entry.h"

namespace korvane::provider {

using namespace tapi;

LONG CheckConsultationParams(std::string_view function, LINE_STRUCTURE& line,
                             const LINECALLPARAMS* params, DWORD flagMask) {
  if (params == nullptr) return 0;
  if (params->dwTotalSize < sizeof(LINECALLPARAMS))
    return TspiError(function, 63, LINEERR_INVALCALLPARAMS);
  if (params->dwBearerMode != LINEBEARERMODE_VOICE)
    return TspiError(function, 61, LINEERR_INVALBEARERMODE);
  if (params->dwMediaMode != LINEMEDIAMODE_INTERACTIVEVOICE)
    return TspiError(function, 62, LINEERR_INVALMEDIAMODE);
  if ((params->dwCallParamFlags & ~flagMask) != 0)
    return TspiError(function, 63, LINEERR_INVALCALLPARAMS);
  // Written last, so refused parameters leave the line's earlier values in place.
  line.DialParams = ClampDialParams(params->DialParams);
  return 0;
}

std::optional<DialString> OneStepTarget(const LINECALLPARAMS& params) {
  const DWORD size = params.dwTargetAddressSize;
  const DWORD offset = params.dwTargetAddressOffset;
  // Subtracting avoids the wrap that offset + size could have. With a total of 300 and an offset
  // of 280, a size of 20 passes and 21 fails.
  if (size == 0 || offset == 0 || offset > params.dwTotalSize ||
      size > params.dwTotalSize - offset) {
    return std::nullopt;
  }
  // The text may lie unaligned and need not be terminated within its size.
  const auto* bytes = reinterpret_cast<const unsigned char*>(&params) + offset;
  std::u16string text;
  // An odd last byte is ignored: a size of 5 gives at most two characters.
  for (DWORD at = 0; at + sizeof(WCHAR) <= size; at += sizeof(WCHAR)) {
    WCHAR c;
    std::memcpy(&c, bytes + at, sizeof c);
    if (c == 0) break;
    text.push_back(c);
  }
  return DialString(text.c_str());
}

}  // namespace korvane::provider
