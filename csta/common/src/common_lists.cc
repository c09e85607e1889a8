// The list instantiations that the service, event and device-feature types hold, compiled
// once here so that a fault in any of them shows in this library's own build.
#include "korvane/csta/common.h"

namespace korvane::asn1 {

template class AsnList<CSTA3V6::DeviceID>;
template class AsnList<CSTA3V6::ConnectionListSeq>;
template class AsnList<CSTA3V6::IOCrossRefID>;
template class AsnList<CSTA3V6::ForwardListSeq>;
template class AsnList<CSTA3V6::AuditoryApparatusListSeq>;
template class AsnList<CSTA3V6::NumberOfChargingUnitsSeq>;
template class AsnList<CSTA3V6::LocalConnectionState>;
template class AsnList<CSTA3V6::CallMediaInfoListSeq>;
template class AsnList<CSTA3V6::DeviceMediaInfoListSeq>;
template class AsnList<CSTA3V6::SnapshotDeviceResponseInfo>;
template class AsnList<CSTA3V6::SnapshotCallResponseInfo>;
template class AsnList<CSTA3V6::CDRInformationItem>;
template class AsnList<CSTA3V6::CSTAPrivateData>;

}  // namespace korvane::asn1
