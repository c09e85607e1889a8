/*
 * Reads the global call and thread identifiers out of nested, partly optional linkage data and
 * compares them with stored octets. Two readers walk the structure and give null at the first
 * missing link; the list variants first pick the new call's data and then use the same path, so a
 * null list ends as a null identifier too.
 */
#include "korvane/provider_requests/call_linkage.h"

#include "octets_text.h"

namespace korvane::provider {

using namespace CSTA3V6;

const asn1::AsnOcts* GloballyUniqueCallLinkageID(const CallLinkageData* data) {
  if (data == nullptr || data->globalCallData == nullptr) return nullptr;
  const GlobalCallLinkageID* id = data->globalCallData->globalCallLinkageID;
  // The choice is checked before the member is read, so another alternative counts as no
  // identifier. The result points into the caller's data and must not outlive it.
  return id != nullptr && id->choiceId == GlobalCallLinkageID::globallyUniqueCallLinkageIDCid
             ? id->globallyUniqueCallLinkageID
             : nullptr;
}

const asn1::AsnOcts* GloballyUniqueThreadID(const CallLinkageData* data) {
  // The thread data is tested independently of the global call data, so either identifier can be
  // present without the other.
  if (data == nullptr || data->threadData == nullptr) return nullptr;
  const ThreadLinkageID* id = data->threadData->threadLinkageID;
  return id != nullptr && id->choiceId == ThreadLinkageID::globallyUniqueThreadIDCid
             ? id->globallyUniqueThreadID
             : nullptr;
}

const CallLinkageData* NewCallLinkageData(const CallLinkageDataList* list) {
  // Null is a valid result here, since both readers accept null data.
  return list != nullptr ? list->newCallLinkageData : nullptr;
}

bool C3_compare_globallyUniqueCallLinkageID(const asn1::AsnOcts* octets,
                                            const CallLinkageData* data) {
  return SameOctets(octets, GloballyUniqueCallLinkageID(data));
}

bool C3_compare_globallyUniqueCallLinkageID_List_new(const asn1::AsnOcts* octets,
                                                     const CallLinkageDataList* list) {
  return C3_compare_globallyUniqueCallLinkageID(octets, NewCallLinkageData(list));
}

bool C3_compare_globallyUniqueThreadID(const asn1::AsnOcts* octets, const CallLinkageData* data) {
  return SameOctets(octets, GloballyUniqueThreadID(data));
}

bool C3_compare_globallyUniqueThreadID_List_new(const asn1::AsnOcts* octets,
                                                const CallLinkageDataList* list) {
  return C3_compare_globallyUniqueThreadID(octets, NewCallLinkageData(list));
}

}  // namespace korvane::provider
