// The identifiers inside the test reports, shared by the report builders.
#pragma once

#include <string_view>

#include "korvane/codec.h"
#include "korvane/csta/dialing_number.h"
#include "korvane/provider_testing/call_event_reports.h"
#include "korvane/provider_testing/event_reports.h"

namespace korvane::testing::parts {

using namespace CSTA3V6;

// Id must offer the alternatives deviceIdentifier and notKnown. The choice id is set together with
// the member it selects, and a missing number becomes an explicit notKnown. The object is
// allocated here and never freed here, so the caller takes it over.
template <typename Id>
Id* NewParty(const Number& number) {
  auto* id = new Id;
  if (number) {
    id->choiceId = Id::deviceIdentifierCid;
    id->deviceIdentifier = csta::NewDialingNumber(*number);
  } else {
    id->choiceId = Id::notKnownCid;
    id->notKnown = new asn1::AsnNull;
  }
  return id;
}

// Built apart from NewParty because this type's number alternative is called numberdialed.
inline RedirectionDeviceID* NewRedirection(const Number& number) {
  auto* id = new RedirectionDeviceID;
  if (number) {
    id->choiceId = RedirectionDeviceID::numberdialedCid;
    id->numberdialed = csta::NewDialingNumber(*number);
  } else {
    id->choiceId = RedirectionDeviceID::notKnownCid;
    id->notKnown = new asn1::AsnNull;
  }
  return id;
}

// An empty device falls back to CallConnection, which gets the call id alone; otherwise both parts
// are filled in.
inline ConnectionID* NewConnection(std::string_view callId, std::string_view device) {
  if (device.empty()) return CallConnection(callId);
  auto* connection = new ConnectionID;
  connection->choiceId = ConnectionID::bothCid;
  connection->both = new ConnectionIDSeq;
  // Pointer and length are passed together, so the call id needs no terminator.
  connection->both->callID.Init(callId.data(), callId.size());
  connection->both->deviceID = new LocalDeviceID;
  connection->both->deviceID->choiceId = LocalDeviceID::staticIDCid;
  connection->both->deviceID->staticID = csta::NewDialingNumber(device);
  return connection;
}

inline CallLinkageData* NewLinkage(std::string_view linkage) {
  // Callers must expect null here: an empty linkage gives no structure at all, rather than one
  // holding an empty id.
  if (linkage.empty()) return nullptr;
  auto* data = new CallLinkageData;
  data->globalCallData = new GlobalCallData;
  data->globalCallData->globalCallLinkageID = new GlobalCallLinkageID;
  data->globalCallData->globalCallLinkageID->choiceId =
      GlobalCallLinkageID::globallyUniqueCallLinkageIDCid;
  data->globalCallData->globalCallLinkageID->globallyUniqueCallLinkageID =
      new asn1::AsnOcts(linkage.data(), linkage.size());
  return data;
}

}  // namespace korvane::testing::parts
