// The vendor private data of CSTA private-data items: the `comPrivateData` of the `private`
// alternative, and what the senders put in it (an element list or an ACL frame). Each lookup
// returns null at the first missing link, so that a caller tests once.
#pragma once

#include "korvane/gen/csta_extension_types.h"
#include "korvane/privdata/office_private_data.h"

namespace korvane::privdata {

const OfficePrivateData* VendorPrivateDataOf(const CSTA3V6::CSTAPrivateData* item);
OfficePrivateData* VendorPrivateDataOf(CSTA3V6::CSTAPrivateData* item);

// The vendor private data of the first private-data item of common arguments.
const OfficePrivateData* FirstVendorPrivateData(const CSTA3V6::CSTACommonArguments* extensions);

// The element list of the first private-data item.
const ElementList<OfficePrivateDataElement>* FirstVendorElements(
    const CSTA3V6::CSTACommonArguments* extensions);

// The ACL frame of vendor private data.
const ACL2* AclFrameOf(const OfficePrivateData* data);
ACL2* AclFrameOf(OfficePrivateData* data);

}  // namespace korvane::privdata
