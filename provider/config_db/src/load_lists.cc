// The lists Load rebuilds beside the stations: every PBX node, the announcements and the
// dispatchers this provider uses. An object whose node row is missing gets empty node fields.
#include <mutex>

#include "database_steps.h"
#include "korvane/configdb/ip_address_text.h"
#include "korvane/configdb/node_tables.h"
#include "korvane/configdb/object_tables.h"
#include "korvane/provider_config/snapshot_text.h"
#include "korvane/provider_config/xelt_reg.h"
#include "load_steps.h"
#include "node_row.h"
#include "stored_address.h"

namespace korvane::provider {

namespace {

constexpr std::size_t kCallNumberLength = 12;

// Node number, address, port and keys are left to the caller because their source differs: a box
// node takes address and port from its [Box] row, a QVR node from its own QVR row.
void CopyNodeTexts(const config_db::NodeRow& row, CNodeIDInfo& node) {
  node.m_strBoxName = row.sBoxName;
  node.m_strCountryCode = row.sCountryCode;
  node.m_strLocalAreaCode = row.sLocalAreaCode;
  node.m_strPBXNumber = row.sPBXNumber;
  node.m_bLCRFlag = row.bLCRFlag;
  node.m_strCurrencyType = row.sCurrencyType;
}

// The device number of the extension row, empty when there is none.
std::string ExtensionNumberOf(configdb::CDatabase* db, std::int32_t cntExtension) {
  // Uses a record set of its own, so the caller's open record set keeps its position.
  configdb::CExtRecordSet extension(db);
  extension.SetFilter("cntExtension = ?", cntExtension);
  extension.Open();
  return extension.IsEOF() ? std::string() : extension.sExtensionId.value();
}

}  // namespace

namespace config_db {

// The list is emptied before the read, so a database error partway leaves the nodes read so far,
// not the previous list.
void LoadBoxNodes(CXeltReg& store) {
  store.m_arrBoxNodes.clear();
  configdb::CBoxRecordSet box(store.m_pDatabase.get());
  box.Open();  // "bFlagDelete = 0"
  for (; !box.IsEOF(); box.MoveNext()) {
    auto node = std::make_unique<CNodeIDInfo>();
    node->nVNodeID = box.iVNode;
    node->m_dwIPAddress = configdb::IpStringToNumber(box.sIP.value());
    node->m_iIPPort = box.iIPPort;
    node->m_cntBox = box.cntBox;
    // Going through NodeRowOf turns the LCR flag into 0 or 1, the same form the QVR nodes get.
    CopyNodeTexts(NodeRowOf(box, box.sIP), *node);
    store.m_arrBoxNodes.push_back(std::move(node));
  }
}

void LoadAnnouncements(CXeltReg& store) {
  configdb::CDatabase* db = store.m_pDatabase.get();
  store.m_arrAnnouncements.clear();
  configdb::CAnnouncementRecordSet announcements(db);
  announcements.m_strSort = "iIndex";
  announcements.Open();  // "bFlagDelete = 0"
  // Rows come sorted by iIndex, not by node, so the cache saves a read only when neighbouring
  // announcements share a cntBox: boxes 5, 5, 7, 5 cost three reads.
  NodeRowCache nodes(db);
  for (; !announcements.IsEOF(); announcements.MoveNext()) {
    ANNOUNCEMENT_RECORD record{};
    record.nVNodeID = nodes.Get(announcements.cntBox).iVNode;
    // Without a call number of its own, an announcement is reached by its extension.
    const std::string callNumber = announcements.sCallNumber.value().empty()
                                       ? ExtensionNumberOf(db, announcements.cntExtension)
                                       : announcements.sCallNumber.value();
    // Keeps at most 12 characters: "12345678901234" becomes "123456789012". An empty number is
    // fine here, since substr from position 0 is valid on an empty string.
    WriteSnapshotText(record.szCallNumber,
                      std::string_view(callNumber).substr(0, kCallNumberLength));
    record.iType = announcements.iType;
    record.iObject = announcements.iObject;
    record.iIndex = announcements.iIndex;
    store.m_arrAnnouncements.push_back(record);
  }
}

}  // namespace config_db

// Needs m_cntTSP set beforehand, as it selects the links; each link leads to its QVR row and that
// row to its box.
void LoadQVRNodes(CXeltReg& store) {
  store.m_arrQVRNodes.clear();
  configdb::CQVRLinkRecordSet links(store.m_pDatabase.get());
  links.SetFilter("cntTSP = ?", store.m_cntTSP);
  links.Open();  // the record set adds the soft-delete condition
  config_db::NodeRowCache nodes(store.m_pDatabase.get());
  for (; !links.IsEOF(); links.MoveNext()) {
    auto node = std::make_unique<CNodeIDInfo>();
    configdb::CQVRRecordSet qvr(store.m_pDatabase.get());
    qvr.SetFilter("cntQVR = ?", links.cntQVR);
    qvr.Open();
    // A link without a QVR row still gets an entry, holding just the two link keys set below.
    if (!qvr.IsEOF()) {
      // The reference points into the cache and a Get with another key overwrites it, so its
      // fields are copied within this pass.
      const config_db::NodeRow& row = nodes.Get(qvr.cntBox);
      node->nVNodeID = row.iVNode;
      node->m_dwIPAddress = config_db::StoredAddressToNumber(qvr.biQVRIPAddress);
      node->m_iIPPort = qvr.iQVRListenerPort;
      node->m_cntBox = qvr.cntBox;
      CopyNodeTexts(row, *node);
    }
    node->m_cntTSPQVRLink = links.cntTSPQVRLink;
    node->m_cntQVR = links.cntQVR;
    store.m_arrQVRNodes.push_back(std::move(node));
  }
  store.m_nNumNodes = static_cast<std::int32_t>(store.m_arrQVRNodes.size());
}

}  // namespace korvane::provider
