// One vendor element of private data: its kind (`choiceId`) and its object.
//
// An element is made by the element walk of the private-data decoder (Unpack)
// or by a builder (Set<...>). Copies are deep. Unpack never reads past the
// octets it is given and reports a damaged or unknown element as 0 octets taken.
//
// Thread rules: none of its own; an element belongs to the message that holds it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>
#include <variant>

#include "korvane/privdata/element_types.h"
#include "korvane/privdata/octet_writer.h"

namespace korvane::asn1 {
class obgstream;
}

namespace korvane::privdata {

class OfficePrivateDataElement {
 public:
  enum ChoiceIdValue : std::uint32_t {
    PrivAgentIDCid = 0,
    PrivHCSDCid = 1,
    PrivCallQLenCid = 2,
    PrivTDSCid = 3,
    PrivPartnerConnectionCid = 4,
    PrivDeviceIDCid = 5,
    PrivDeviceIndicationCid = 6,
    PrivNewMasterDeviceIDCid = 7,
    PrivSDConnectionIDCid = 8,
    PrivPartnerDeviceIDCid = 9,
    PrivTracerActionCid = 10,
    PrivTracerStatusInfoCid = 11,
    PrivButtonInformationCid = 12,
    PrivButtonInformationResultCid = 13,
    PrivButtonPressEventInfoCid = 14,
    PrivCallLinkageCid = 15,
    // 16 and 17 name no alternative.
    PrivTrunkInterfaceCid = 18,
    PrivInvolvedGroupCid = 19,
    PrivCdrExtensionsCid = 20,
    PrivExtendedRequestCid = 21,
    PrivParkPositionCid = 22,
    PrivRoutingOptionsCid = 23,
  };

  // The object of the element; std::monostate when none is set. The four octet
  // string kinds share Octets, the call queue length is a plain integer.
  using Object =
      std::variant<std::monostate, Octets, PrivHCSD, std::int32_t, PrivTDS, PrivPartnerConnection,
                   PrivDeviceIndication, PrivSDConnectionID, PrivTracerAction, PrivTracerStatusInfo,
                   PrivButtonInformation, PrivButtonInformationResult, PrivButtonPressEventInfo,
                   CPrivCallLinkage, CPrivTrunkInterface, CPrivInvolvedGroup, PrivCdrExtensions,
                   ExtendedRequest, CPrivParkPosition, CPrivRoutingOptions>;

  // The object class of each kind.
  template <std::uint32_t Cid>
  struct Alternative;

  std::uint32_t choiceId = PrivAgentIDCid;
  Object object;

  // The object when the element is of kind Cid and has one, else null.
  template <std::uint32_t Cid>
  auto* Get() {
    using T = typename Alternative<Cid>::type;
    return choiceId == Cid ? std::get_if<T>(&object) : nullptr;
  }
  template <std::uint32_t Cid>
  const auto* Get() const {
    using T = typename Alternative<Cid>::type;
    return choiceId == Cid ? std::get_if<T>(&object) : nullptr;
  }

  // Makes this an element of kind Cid holding `value`; returns the object.
  template <std::uint32_t Cid>
  auto& Set(typename Alternative<Cid>::type value) {
    using T = typename Alternative<Cid>::type;
    choiceId = Cid;
    return object.template emplace<T>(std::move(value));
  }

  bool HasObject() const { return !std::holds_alternative<std::monostate>(object); }

  // Reads one element from the start of `octets`: sets the kind and the object and
  // returns the octets that the element takes (which may exceed octets.size() for
  // kinds that take all octets left or have a fixed size), or 0 when the code is
  // unknown or the element does not fit.
  std::size_t Unpack(std::span<const std::uint8_t> octets);

  // Writes the element and returns the octets written; 0 when it writes nothing
  // (no object, or kinds 16 and 17). A value too long for its one-octet length,
  // or no room left, shows in out.Failed().
  std::size_t Pack(OctetWriter& out) const;

  void Print(asn1::obgstream& os) const;

  bool operator==(const OfficePrivateDataElement&) const = default;
};

#define KORVANE_PRIVDATA_ALTERNATIVE(cid, T)                                    \
  template <>                                                                   \
  struct OfficePrivateDataElement::Alternative<OfficePrivateDataElement::cid> { \
    using type = T;                                                             \
  }

KORVANE_PRIVDATA_ALTERNATIVE(PrivAgentIDCid, Octets);
KORVANE_PRIVDATA_ALTERNATIVE(PrivHCSDCid, PrivHCSD);
KORVANE_PRIVDATA_ALTERNATIVE(PrivCallQLenCid, std::int32_t);
KORVANE_PRIVDATA_ALTERNATIVE(PrivTDSCid, PrivTDS);
KORVANE_PRIVDATA_ALTERNATIVE(PrivPartnerConnectionCid, PrivPartnerConnection);
KORVANE_PRIVDATA_ALTERNATIVE(PrivDeviceIDCid, Octets);
KORVANE_PRIVDATA_ALTERNATIVE(PrivDeviceIndicationCid, PrivDeviceIndication);
KORVANE_PRIVDATA_ALTERNATIVE(PrivNewMasterDeviceIDCid, Octets);
KORVANE_PRIVDATA_ALTERNATIVE(PrivSDConnectionIDCid, PrivSDConnectionID);
KORVANE_PRIVDATA_ALTERNATIVE(PrivPartnerDeviceIDCid, Octets);
KORVANE_PRIVDATA_ALTERNATIVE(PrivTracerActionCid, PrivTracerAction);
KORVANE_PRIVDATA_ALTERNATIVE(PrivTracerStatusInfoCid, PrivTracerStatusInfo);
KORVANE_PRIVDATA_ALTERNATIVE(PrivButtonInformationCid, PrivButtonInformation);
KORVANE_PRIVDATA_ALTERNATIVE(PrivButtonInformationResultCid, PrivButtonInformationResult);
KORVANE_PRIVDATA_ALTERNATIVE(PrivButtonPressEventInfoCid, PrivButtonPressEventInfo);
KORVANE_PRIVDATA_ALTERNATIVE(PrivCallLinkageCid, CPrivCallLinkage);
KORVANE_PRIVDATA_ALTERNATIVE(PrivTrunkInterfaceCid, CPrivTrunkInterface);
KORVANE_PRIVDATA_ALTERNATIVE(PrivInvolvedGroupCid, CPrivInvolvedGroup);
KORVANE_PRIVDATA_ALTERNATIVE(PrivCdrExtensionsCid, PrivCdrExtensions);
KORVANE_PRIVDATA_ALTERNATIVE(PrivExtendedRequestCid, ExtendedRequest);
KORVANE_PRIVDATA_ALTERNATIVE(PrivParkPositionCid, CPrivParkPosition);
KORVANE_PRIVDATA_ALTERNATIVE(PrivRoutingOptionsCid, CPrivRoutingOptions);

#undef KORVANE_PRIVDATA_ALTERNATIVE

}  // namespace korvane::privdata
