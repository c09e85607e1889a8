#include "node_row.h"

#include "korvane/provider_config/snapshot_text.h"

namespace korvane::provider::config_db {

const NodeRow& NodeRowCache::Get(std::int32_t cntBox) {
  if (haveRow_ && cntBox == cntBox_) return row_;
  box_.SetFilter("cntBox = ?", cntBox);  // the record set adds the soft-delete condition
  if (box_.IsOpen()) {
    box_.Requery();
  } else {
    box_.Open();
  }
  // An empty result leaves the members as the last row had them: read only a row.
  row_ = box_.IsEOF() ? NodeRow{} : NodeRowOf(box_, box_.sIP);
  cntBox_ = cntBox;
  haveRow_ = true;
  return row_;
}

void FillNodeFields(const NodeRow& node, _CAPS_DEVSPECIFIC* record) {
  record->nVNodeID = node.iVNode;
  WriteSnapshotText(record->szIPAddress, node.sIP);
  WriteSnapshotText(record->szCountryCode, node.sCountryCode);
  WriteSnapshotText(record->szLocalAreaCode, node.sLocalAreaCode);
  WriteSnapshotText(record->szPBXNumber, node.sPBXNumber);
  record->dwLCRFlag = static_cast<std::uint32_t>(node.bLCRFlag);
  WriteSnapshotText(record->szCurrencyType, node.sCurrencyType);
}

}  // namespace korvane::provider::config_db
