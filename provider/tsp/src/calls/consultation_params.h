// The call parameters of the make call and of the requests that open a consultation (transfer
// set-up, conference set-up, adding to a conference) and the one-step transfer's target they
// may carry.
//
// Thread rules: under the provider lock (the line's dial parameters are written).
#pragma once

#include <optional>
#include <string_view>

#include "korvane/provider/line_structure.h"
#include "korvane/provider_tsp/dial_string.h"
#include "korvane/tapi/tapi.h"

namespace korvane::provider {

// 0, or the refusal of the call parameters (none given: 0):
//   a structure smaller than its fixed part    LINEERR_INVALCALLPARAMS, trace 63
//   dwBearerMode other than voice              LINEERR_INVALBEARERMODE, trace 61
//   dwMediaMode other than interactive voice   LINEERR_INVALMEDIAMODE, trace 62
//   dwCallParamFlags outside flagMask          LINEERR_INVALCALLPARAMS, trace 63
// Accepted parameters set the line's DialParams, clamped.
tapi::LONG CheckConsultationParams(std::string_view function, LINE_STRUCTURE& line,
                                   const tapi::LINECALLPARAMS* params, DWORD flagMask);

// The flags a transfer set-up accepts: those of every consultation and the one-step transfer.
inline constexpr DWORD kConsultationFlags = 0xE;
inline constexpr DWORD kTransferSetupFlags = kConsultationFlags | 0x80;

// The one-step transfer's target: the wide text at dwTargetAddressOffset, dwTargetAddressSize
// bytes, up to its terminator. Only a target lying whole within dwTotalSize is read; none for
// a size or offset of 0 or a target reaching past the structure.
std::optional<DialString> OneStepTarget(const tapi::LINECALLPARAMS& params);

}  // namespace korvane::provider
