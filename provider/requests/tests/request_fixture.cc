/*
 * Lets a test look at what the provider sent through a fake link object, either as octets or as a
 * decoded message. The helpers then walk down a message to its invoke or its private data and
 * answer null or empty where a level is absent.
 */
#include "request_fixture.h"

#include <algorithm>

#include "korvane/provider/invoke_table.h"
#include "korvane/provider_link/send_out.h"

namespace korvane::provider {

using namespace CSTA3V6;

// The fixture is built anew for each test, so invoke ids start over with it.
RequestTest::RequestTest() : link_(GiveLinkObject(0)) { ResetInvokeIdCounterForTest(); }

std::unique_ptr<CSTAMsg> RequestTest::LastUnit() const {
  const std::vector<FakeLinkObject::Sent> sent = Sent();
  if (sent.empty()) {
    // ADD_FAILURE marks the test as failed but does not end it, so the caller still gets null and
    // must check it.
    ADD_FAILURE() << "nothing was sent";
    return nullptr;
  }
  auto unit = DecodeUnit(sent.back().octets);
  if (!unit) ADD_FAILURE() << "the unit does not decode";
  return unit;
}

std::vector<std::uint8_t> RequestTest::LastOctets() const {
  const std::vector<FakeLinkObject::Sent> sent = Sent();
  return sent.empty() ? std::vector<std::uint8_t>{} : sent.back().octets;
}

std::unique_ptr<CSTAMsg> DecodeUnit(std::span<const std::uint8_t> octets) {
  auto unit = std::make_unique<CSTAMsg>();
  if (!codec::DecodeMessage(*unit, octets.data(), octets.size())) return nullptr;
  return unit;
}

const ROIVapdu* InvokeOf(const CSTAMsg& unit) {
  // The alternative is checked before its member is read, since only the chosen one is meaningful.
  if (unit.choiceId != CSTAMsg::rOSECid || unit.rOSE == nullptr ||
      unit.rOSE->choiceId != ROSEapdus::roiv_apduCid) {
    return nullptr;
  }
  return unit.rOSE->roiv_apdu;
}

std::vector<std::uint8_t> RawItem(const CSTACommonArguments* extensions, int i) {
  if (extensions == nullptr || extensions->privateData == nullptr) return {};
  const CSTAPrivateData* item = (*extensions->privateData)[i];
  if (item == nullptr || item->private1 == nullptr || item->private1->comPrivateData == nullptr) {
    return {};
  }
  const auto octets = item->private1->comPrivateData->pnPrivateData.RawOctets();
  // Copied out, so the result outlives the message.
  return {octets.begin(), octets.end()};
}

bool Contains(std::span<const std::uint8_t> whole, std::span<const std::uint8_t> part) {
  // An empty part gives an empty match and so counts as not contained.
  return !std::ranges::search(whole, part).empty();
}

}  // namespace korvane::provider
