// The globally unique call-linkage and thread identifiers of received CallLinkageData, into
// the call slot's CallLinkageID and ThreadID fields or compared with them. Only the
// globally unique alternatives are read; a missing link, the sub-domain alternative or an
// identifier over the field's capacity leaves the field untouched (compares give false).
// The _List_new forms read the newCallLinkageData of a CallLinkageDataList.
//
// Thread rules: none; callers hold the provider lock for the records they pass.
#pragma once

#include "korvane/provider_requests/connection_ids.h"

namespace korvane::provider {

const asn1::AsnOcts* GloballyUniqueCallLinkageID(const CSTA3V6::CallLinkageData* data);
const asn1::AsnOcts* GloballyUniqueThreadID(const CSTA3V6::CallLinkageData* data);
const CSTA3V6::CallLinkageData* NewCallLinkageData(const CSTA3V6::CallLinkageDataList* list);

template <std::size_t N>
OctetField<N>& C3_copy_globallyUniqueCallLinkageID(OctetField<N>& record,
                                                   const CSTA3V6::CallLinkageData* data) {
  AssignOctets(record, GloballyUniqueCallLinkageID(data));
  return record;
}
template <std::size_t N>
OctetField<N>& C3_copy_globallyUniqueCallLinkageID_List_new(
    OctetField<N>& record, const CSTA3V6::CallLinkageDataList* list) {
  return C3_copy_globallyUniqueCallLinkageID(record, NewCallLinkageData(list));
}
template <std::size_t N>
OctetField<N>& C3_copy_globallyUniqueThreadID(OctetField<N>& record,
                                              const CSTA3V6::CallLinkageData* data) {
  AssignOctets(record, GloballyUniqueThreadID(data));
  return record;
}
template <std::size_t N>
OctetField<N>& C3_copy_globallyUniqueThreadID_List_new(OctetField<N>& record,
                                                       const CSTA3V6::CallLinkageDataList* list) {
  return C3_copy_globallyUniqueThreadID(record, NewCallLinkageData(list));
}

bool C3_compare_globallyUniqueCallLinkageID(const asn1::AsnOcts* octets,
                                            const CSTA3V6::CallLinkageData* data);
bool C3_compare_globallyUniqueCallLinkageID_List_new(const asn1::AsnOcts* octets,
                                                     const CSTA3V6::CallLinkageDataList* list);
bool C3_compare_globallyUniqueThreadID(const asn1::AsnOcts* octets,
                                       const CSTA3V6::CallLinkageData* data);
bool C3_compare_globallyUniqueThreadID_List_new(const asn1::AsnOcts* octets,
                                                const CSTA3V6::CallLinkageDataList* list);

}  // namespace korvane::provider
