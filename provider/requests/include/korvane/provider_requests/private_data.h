// The vendor private data the provider attaches to requests: items of the alternative
// `private`, comPrivateData with the manufacturer 1.3.12.2.1107.15, holding raw octets or a
// list of vendor elements.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "korvane/codec.h"

namespace korvane::provider {

// 1.3.12.2.1107.15.
asn1::AsnOid PrivateDataManufacturerOid();

// An item holding the octets raw.
std::unique_ptr<CSTA3V6::CSTAPrivateData> NewRawPrivateData(std::span<const std::uint8_t> octets);
// An item holding an element list of the one element.
std::unique_ptr<CSTA3V6::CSTAPrivateData> NewElementPrivateData(
    privdata::OfficePrivateDataElement element);

// Appends the item to the extensions' private-data list (made when missing).
void AppendPrivateData(CSTA3V6::CSTACommonArguments& extensions,
                       std::unique_ptr<CSTA3V6::CSTAPrivateData> item);

// The option octets B5 01 <flag> that a transfer or deflect carries when its option flag is
// set.
std::array<std::uint8_t, 3> OptionFlagOctets(std::uint8_t flag);

}  // namespace korvane::provider
