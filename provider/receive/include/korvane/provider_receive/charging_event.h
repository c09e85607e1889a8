// The charging event: a charge given in currency units becomes the call's charge text, in
// hundredths of the currency, and TAPI is told that the call's charging information changed.
// Charges in charging units change nothing.
//
// Thread rules: the receive path calls the handler on the dispatch thread under the provider
// lock; TAPI's callback runs with it held.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "korvane/codec/entry_points.h"
#include "korvane/tapi/tapi.h"

namespace korvane::provider {

void C3_OnROSE_invoke_Charging_Event(const codec::CSTAMsg& message, tapi::DWORD dwSwitchID);

// The charge text of an amount with its currencyMultiplier: the hundredths in 64 bits
// (thousandths divided by 10 truncating toward zero; an unknown multiplier counts as
// hundredths), as decimal digits padded on the left with '0' to at least three, a minus sign
// before them. None when the text would not fit szChargeInfo's 15 characters.
std::optional<std::string> ChargeTextOf(std::int32_t amount, std::int32_t multiplier);

}  // namespace korvane::provider
