/*
 * Reads the partner's connection, device and trunk from the vendor private data in a message's
 * extensions. FindElement picks an element by its kind, the Partner readers turn it into an
 * optional view of octets, and CopyText or Compare finishes the work. An empty optional means that
 * the value is absent, which differs from a value that is present with no octets. The views point
 * into the extensions and must not outlive them.
 */
#include "korvane/provider_requests/partner_ids.h"

#include <cstring>
#include <string_view>

#include "korvane/privdata/office_private_data.h"
#include "korvane/privdata_items/vendor_private_data.h"
#include "octets_text.h"

namespace korvane::provider {

using namespace CSTA3V6;
using privdata::OfficePrivateDataElement;
using Bytes = std::span<const std::uint8_t>;

namespace {

constexpr int kConnectionMinimum = 1;
// The device and trunk readers ask for at least two elements. A list that holds a partner device
// and nothing else therefore yields no device, though the element is there.
constexpr int kDeviceMinimum = 2;

// The first element of kind cid in the element list of the first private-data item, when
// the list holds at least `minimum` elements.
template <std::uint32_t Cid>
const auto* FindElement(const CSTACommonArguments* extensions, int minimum) {
  using Object = typename OfficePrivateDataElement::Alternative<Cid>::type;
  // A typed null gives the return statements one pointer type, which the deduced return type
  // needs.
  const Object* none = nullptr;
  const auto* elements = privdata::FirstVendorElements(extensions);
  if (elements == nullptr || elements->Count() < minimum) return none;
  for (const OfficePrivateDataElement& element : *elements) {
    // The first element of the kind ends the search; later ones of the same kind are not looked
    // at.
    if (element.choiceId == Cid) return element.template Get<Cid>();
  }
  return none;
}

std::optional<Bytes> PartnerConnectionDevice(const CSTACommonArguments* extensions) {
  const auto* partner = FindElement<OfficePrivateDataElement::PrivPartnerConnectionCid>(
      extensions, kConnectionMinimum);
  // The device is optional within the element, so a partner connection that carries just a call ID
  // gives no value here.
  if (partner == nullptr || !partner->deviceID) return std::nullopt;
  return Bytes(*partner->deviceID);
}

std::optional<Bytes> PartnerDevice(const CSTACommonArguments* extensions) {
  const auto* device =
      FindElement<OfficePrivateDataElement::PrivPartnerDeviceIDCid>(extensions, kDeviceMinimum);
  if (device == nullptr) return std::nullopt;
  return Bytes(*device);
}

std::optional<Bytes> PartnerTrunk(const CSTACommonArguments* extensions) {
  const auto* trunk =
      FindElement<OfficePrivateDataElement::PrivTrunkInterfaceCid>(extensions, kDeviceMinimum);
  if (trunk == nullptr) return std::nullopt;
  return Bytes(trunk->trunkID);
}

char* CopyText(TextDestination destination, std::optional<Bytes> value) {
  // Null comes back only for a null buffer. Otherwise the buffer is returned even when the value
  // is absent or does not fit, so the result does not tell whether anything was copied.
  if (destination.chars == nullptr) return nullptr;
  if (value) CopyAsText(destination, *value);
  return destination.chars;
}

bool Compare(const asn1::AsnOcts* octets, std::optional<Bytes> value) {
  // An absent value matches nothing, not even empty octets, whereas a present value of length 0
  // does match them.
  return value && SameOctets(octets, *value);
}

}  // namespace

std::optional<Bytes> PartnerConnectionCallID(const CSTACommonArguments* extensions) {
  const auto* partner = FindElement<OfficePrivateDataElement::PrivPartnerConnectionCid>(
      extensions, kConnectionMinimum);
  if (partner == nullptr || !partner->callID) return std::nullopt;
  return Bytes(*partner->callID);
}

bool C3_compare_PrivPartnerConnection_callID(const asn1::AsnOcts* octets,
                                             const CSTACommonArguments* extensions) {
  return Compare(octets, PartnerConnectionCallID(extensions));
}

char* C3_copy_PrivPartnerConnection_deviceID(TextDestination destination,
                                             const CSTACommonArguments* extensions) {
  return CopyText(destination, PartnerConnectionDevice(extensions));
}

bool C3_compare_PrivPartnerConnection_deviceID(const asn1::AsnOcts* octets,
                                               const CSTACommonArguments* extensions) {
  return Compare(octets, PartnerConnectionDevice(extensions));
}

char* C3_copy_PrivPartnerDevice_deviceID(TextDestination destination,
                                         const CSTACommonArguments* extensions) {
  return CopyText(destination, PartnerDevice(extensions));
}

bool C3_compare_PrivPartnerDevice_deviceID(const asn1::AsnOcts* octets,
                                           const CSTACommonArguments* extensions) {
  return Compare(octets, PartnerDevice(extensions));
}

char* C3_copy_PrivPartnerTrunkInterface_trunkID(TextDestination destination,
                                                const CSTACommonArguments* extensions) {
  return CopyText(destination, PartnerTrunk(extensions));
}

// Takes a C string where the other comparisons take octets, so it follows the rules of text and
// does not go through Compare.
bool C3_compare_PrivPartnerTrunkInterface_trunkID(const char* text,
                                                  const CSTACommonArguments* extensions) {
  const std::optional<Bytes> trunk = PartnerTrunk(extensions);
  if (text == nullptr || !trunk) return false;
  // As text the identifier ends at its first NUL, as the copy's reader sees it.
  const std::string_view id(reinterpret_cast<const char*>(trunk->data()),
                            ::strnlen(reinterpret_cast<const char*>(trunk->data()), trunk->size()));
  // Trunk octets '1', '2', NUL, '7' read as "12" and so equal the text "12", which a comparison of
  // all four octets would deny. The length is bounded by the size because the octets need not hold
  // a NUL.
  return id == text;
}

}  // namespace korvane::provider
