// The fixture of the builder tests: the link layer's fixture with a fake link object on
// switch 0, and the units it was given, decoded.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "korvane/codec.h"
#include "provider_link_fixture.h"

namespace korvane::provider {

class RequestTest : public ProviderLinkTest {
 protected:
  RequestTest();

  // The units sent on switch 0 so far.
  std::vector<FakeLinkObject::Sent> Sent() const { return link_.SentUnits(); }
  // The latest unit, decoded; fails the case when none was sent or it does not decode.
  std::unique_ptr<CSTA3V6::CSTAMsg> LastUnit() const;
  std::vector<std::uint8_t> LastOctets() const;

  FakeLinkObject& link_;
};

std::unique_ptr<CSTA3V6::CSTAMsg> DecodeUnit(std::span<const std::uint8_t> octets);
const CSTA3V6::ROIVapdu* InvokeOf(const CSTA3V6::CSTAMsg& unit);

// The argument of the unit's invoke as an Argument; null when it is none.
template <typename Argument>
const Argument* ArgumentOf(const CSTA3V6::CSTAMsg& unit) {
  const CSTA3V6::ROIVapdu* invoke = InvokeOf(unit);
  return invoke != nullptr ? dynamic_cast<const Argument*>(invoke->argument) : nullptr;
}

// The raw octets of private-data item i of extensions; empty when it has none.
std::vector<std::uint8_t> RawItem(const CSTA3V6::CSTACommonArguments* extensions, int i);

// True when `part` occurs in `whole`.
bool Contains(std::span<const std::uint8_t> whole, std::span<const std::uint8_t> part);

}  // namespace korvane::provider
