// The [Box] row of a PBX object's node as the store copies it into node entries and
// device-specific records. A row that is missing (or soft-deleted) gives empty fields.
#pragma once

#include <cstdint>
#include <string>

#include "korvane/configdb/node_tables.h"
#include "korvane/provider_config/caps_devspecific.h"

namespace korvane::provider::config_db {

struct NodeRow {
  std::int32_t iVNode = 0;
  std::string sBoxName;
  std::string sIP;
  std::string sCountryCode;
  std::string sLocalAreaCode;
  std::string sPBXNumber;
  std::int32_t bLCRFlag = 0;
  std::string sCurrencyType;
};

// The node fields of a row that has the node block's members (a [Box] record set or a view
// with the node), the address read from the given member.
template <class Row>
NodeRow NodeRowOf(const Row& row, const std::string& address) {
  return NodeRow{row.iVNode,           row.sBoxName,       address,
                 row.sCountryCode,     row.sLocalAreaCode, row.sPBXNumber,
                 row.bLCRFlag ? 1 : 0, row.sCurrencyType};
}

// Reads node rows by key on one [Box] record set, again only when the key changes: callers
// that walk objects sorted by node read each node once.
class NodeRowCache {
 public:
  explicit NodeRowCache(configdb::CDatabase* database) : box_(database) {}

  const NodeRow& Get(std::int32_t cntBox);

 private:
  configdb::CBoxRecordSet box_;
  bool haveRow_ = false;
  std::int32_t cntBox_ = 0;
  NodeRow row_;
};

// Fills the node fields of a device-specific record (number, address, country code, local
// area code, PBX number, LCR flag, currency type).
void FillNodeFields(const NodeRow& node, _CAPS_DEVSPECIFIC* record);

}  // namespace korvane::provider::config_db
