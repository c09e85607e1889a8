/*
 * Follows a CSTA private-data item, or common arguments, down to the vendor value and on to its
 * element list or ACL frame, testing each link before using it. The pointers returned point into
 * the message passed in, so nothing is copied and they last no longer than it.
 */
#include "korvane/privdata_items/vendor_private_data.h"

namespace korvane::privdata {

using CSTA3V6::CSTAPrivateData;
using CSTA3V6::PrivateDataChoice;

const OfficePrivateData* VendorPrivateDataOf(const CSTAPrivateData* item) {
  if (item == nullptr || item->choiceId != CSTAPrivateData::private1Cid ||
      item->private1 == nullptr ||
      item->private1->choiceId != PrivateDataChoice::comPrivateDataCid ||
      item->private1->comPrivateData == nullptr) {
    return nullptr;
  }
  return &item->private1->comPrivateData->pnPrivateData;
}

OfficePrivateData* VendorPrivateDataOf(CSTAPrivateData* item) {
  // The inner cast selects the const overload; without it this function would call itself without
  // end.
  return const_cast<OfficePrivateData*>(
      VendorPrivateDataOf(static_cast<const CSTAPrivateData*>(item)));
}

const OfficePrivateData* FirstVendorPrivateData(const CSTA3V6::CSTACommonArguments* extensions) {
  // The count is tested before index 0 is read.
  if (extensions == nullptr || extensions->privateData == nullptr ||
      extensions->privateData->Count() < 1) {
    return nullptr;
  }
  return VendorPrivateDataOf((*extensions->privateData)[0]);
}

const ElementList<OfficePrivateDataElement>* FirstVendorElements(
    const CSTA3V6::CSTACommonArguments* extensions) {
  const OfficePrivateData* data = FirstVendorPrivateData(extensions);
  // A value at RawOctetsCid gives null even if it carries octets, whereas a list that is set but
  // empty is returned.
  if (data == nullptr || data->choiceId != OfficePrivateData::PrivateDataListCid ||
      !data->officePrivateDataElementList) {
    return nullptr;
  }
  return &*data->officePrivateDataElementList;
}

const ACL2* AclFrameOf(const OfficePrivateData* data) {
  if (data == nullptr || data->choiceId != OfficePrivateData::ACLCid || !data->aclFrame) {
    return nullptr;
  }
  return &*data->aclFrame;
}

ACL2* AclFrameOf(OfficePrivateData* data) {
  return const_cast<ACL2*>(AclFrameOf(static_cast<const OfficePrivateData*>(data)));
}

}  // namespace korvane::privdata
