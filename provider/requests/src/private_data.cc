/*
 * Wraps private data, either raw octets or one typed element, in an item marked with the
 * manufacturer's object identifier, and appends items to a message's extensions. Both New
 * functions set the choice to suit their content and then share NewComPrivateData.
 */
#include "korvane/provider_requests/private_data.h"

#include <utility>

namespace korvane::provider {

using namespace CSTA3V6;

namespace {

constexpr std::uint8_t kOptionCode = 0xB5;
constexpr std::uint8_t kOptionLength = 0x01;

std::unique_ptr<CSTAPrivateData> NewComPrivateData(privdata::OfficePrivateData data) {
  auto item = std::make_unique<CSTAPrivateData>();
  // Creates the nested parts that the next lines dereference, so it has to come first.
  item->mutable_private1().mutable_comPrivateData();
  item->private1->comPrivateData->manufacturer = PrivateDataManufacturerOid();
  item->private1->comPrivateData->pnPrivateData = std::move(data);
  return item;
}

}  // namespace

asn1::AsnOid PrivateDataManufacturerOid() { return {1, 3, 12, 2, 1107, 15}; }

std::unique_ptr<CSTAPrivateData> NewRawPrivateData(std::span<const std::uint8_t> octets) {
  privdata::OfficePrivateData data;
  data.choiceId = privdata::OfficePrivateData::RawOctetsCid;
  data.Assign(octets.data(), octets.size());
  return NewComPrivateData(std::move(data));
}

std::unique_ptr<CSTAPrivateData> NewElementPrivateData(privdata::OfficePrivateDataElement element) {
  privdata::OfficePrivateData data;
  data.choiceId = privdata::OfficePrivateData::PrivateDataListCid;
  *data.officePrivateDataElementList.emplace().Append() = std::move(element);
  return NewComPrivateData(std::move(data));
}

// The content is moved into a new list entry and earlier entries stay. The emptied item is freed
// on return.
void AppendPrivateData(CSTACommonArguments& extensions, std::unique_ptr<CSTAPrivateData> item) {
  *extensions.mutable_privateData().Append() = std::move(*item);
}

// The length octet counts the flag alone, not the code or itself.
std::array<std::uint8_t, 3> OptionFlagOctets(std::uint8_t flag) {
  return {kOptionCode, kOptionLength, flag};
}

}  // namespace korvane::provider
