/*
 * Sets up the record sets of the nodes, dispatchers, providers and their links, and carries a
 * delete on to the rows that depend on them. A DeleteDependents takes the key from the fields of
 * the current row, so the record set must stand on the row being deleted. It then walks the
 * matching live rows table by table with ForEachLiveRow and either deletes them through their own
 * Delete or detaches them by setting the reference to 0.
 */
#include "korvane/configdb/node_tables.h"

#include "cascade.h"
#include "korvane/configdb/object_tables.h"

namespace korvane::configdb {

// The field count comes from the same column list as the members, because CRecordset::Bindings
// throws when the number of bound columns differs from m_nFields.
#define KORVANE_CONFIGDB_CONSTRUCTOR(Class, Base, COLUMNS) \
  Class::Class(CDatabase* pDatabase) : Base(pDatabase) {   \
    m_nFields = 0 COLUMNS(KORVANE_CONFIGDB_COUNT);         \
    m_nDefaultType = dynaset;                              \
  }

KORVANE_CONFIGDB_CONSTRUCTOR(CBoxRecordSet, CSoftDeleteRecordSet, KORVANE_CONFIGDB_BOX_COLUMNS)
KORVANE_CONFIGDB_CONSTRUCTOR(CQVRRecordSet, CSoftDeleteRecordSet, KORVANE_CONFIGDB_QVR_COLUMNS)
KORVANE_CONFIGDB_CONSTRUCTOR(CTSPRecordSet, CSoftDeleteRecordSet, KORVANE_CONFIGDB_TSP_COLUMNS)
KORVANE_CONFIGDB_CONSTRUCTOR(CCSPRecordSet, CSoftDeleteRecordSet, KORVANE_CONFIGDB_ZIV_COLUMNS)
KORVANE_CONFIGDB_CONSTRUCTOR(CQVRLinkRecordSet, CSoftDeleteRecordSet,
                             KORVANE_CONFIGDB_TSPQVRLINK_COLUMNS)
KORVANE_CONFIGDB_CONSTRUCTOR(CCSPQVRLinkRecordSet, CSoftDeleteRecordSet,
                             KORVANE_CONFIGDB_CSPQVRLINK_COLUMNS)
KORVANE_CONFIGDB_CONSTRUCTOR(CTspOLMRecordSet, CSoftDeleteRecordSet,
                             KORVANE_CONFIGDB_TSP1LINE_COLUMNS)
KORVANE_CONFIGDB_CONSTRUCTOR(CMGCGKLinkRecordSet, CSoftDeleteRecordSet,
                             KORVANE_CONFIGDB_MGCGKLINK_COLUMNS)
KORVANE_CONFIGDB_CONSTRUCTOR(CIniRecordSet, CRecordset, KORVANE_CONFIGDB_INI_COLUMNS)
KORVANE_CONFIGDB_CONSTRUCTOR(CSyncDatabaseRecordSet, CRecordset,
                             KORVANE_CONFIGDB_SYNCDATABASE_COLUMNS)

void CBoxRecordSet::DeleteDependents() {
  // ForEachLiveRow takes its values by value, so this one vector can serve all the steps below.
  const std::vector<SqlValue> node = {ToSqlValue(cntBox)};
  // A step runs its query only when it is reached, so rows that an earlier step has already marked
  // deleted are not visited again.
  ForEachLiveRow<CExtRecordSet>(m_pDatabase, "cntBox = ?", node, kDeleteRow);
  ForEachLiveRow<CGroupRecordSet>(m_pDatabase, "cntBox = ?", node, kDeleteRow);
  ForEachLiveRow<CGroupMemberRecordSet>(m_pDatabase, "cntBox = ?", node, kDeleteRow);
  ForEachLiveRow<CAcdGroupRecordSet>(m_pDatabase, "cntBox = ?", node, kDeleteRow);
  ForEachLiveRow<CACDGroupMemberRecordSet>(m_pDatabase, "cntBox = ?", node, kDeleteRow);
  ForEachLiveRow<CTrunkRecordSet>(m_pDatabase, "cntBox = ?", node, kDeleteRow);
  // The dispatcher rows stay, detached from the node.
  ForEachLiveRow<CQVRRecordSet>(m_pDatabase, "cntBox = ?", node, [](CQVRRecordSet& row) {
    // Edit reloads the fields from the row as read, so the assignment has to come after it and
    // before Update, which writes the fields marked dirty.
    row.Edit();
    row.cntBox = 0;
    row.Update();
  });
  // Announcements are removed.
  ForEachLiveRow<CAnnouncementRecordSet>(m_pDatabase, "cntBox = ?", node, kDeleteRow);
}

void CQVRRecordSet::DeleteDependents() {
  const std::vector<SqlValue> row = {ToSqlValue(cntQVR)};
  // CQVRLinkRecordSet::DeleteDependents looks up this dispatcher row to find its node and stops
  // when the query returns nothing, so the row must still be visible when the links go.
  ForEachLiveRow<CQVRLinkRecordSet>(m_pDatabase, "cntQVR = ?", row, kDeleteRow);
  ForEachLiveRow<CCSPQVRLinkRecordSet>(m_pDatabase, "cntQVR = ?", row, kDeleteRow);
  // The single-line clients stay, detached from the dispatcher row.
  ForEachLiveRow<CTspOLMRecordSet>(m_pDatabase, "cntQVR = ?", row, [](CTspOLMRecordSet& line) {
    line.Edit();
    line.cntQVR = 0;
    line.Update();
  });
}

void CTSPRecordSet::DeleteDependents() {
  const std::vector<SqlValue> provider = {ToSqlValue(cntTSP)};
  // The key column is spelled cntTSP here and cntTsp in the next condition; SQLite compares column
  // names without regard to case.
  ForEachLiveRow<CQVRLinkRecordSet>(m_pDatabase, "cntTSP = ?", provider, kDeleteRow);
  ForEachLiveRow<CExtLinkRecordSet>(m_pDatabase, "cntTsp = ?", provider, kDeleteRow);
}

void CCSPRecordSet::DeleteDependents() {
  // The links are visited on a second connection of their own, to the same file.
  CDatabase own;
  // SQLite allows one writer at a time, so a write transaction left open on m_pDatabase would make
  // the deletes on this connection wait until the busy timeout runs out.
  own.OpenFile(m_pDatabase->GetFile());
  ForEachLiveRow<CCSPQVRLinkRecordSet>(&own, "cntCSP = ?", {ToSqlValue(cntCSP)}, kDeleteRow);
}

void CQVRLinkRecordSet::DeleteDependents() {
  // The device links of every provider to the objects of the dispatcher row's node, chosen
  // by object and type alone.
  CQVRRecordSet dispatcher(m_pDatabase);
  dispatcher.SetFilter("cntQVR = ?", cntQVR);
  dispatcher.Open();
  // Without the dispatcher row there is no node to search, and the device links stay as they are.
  if (dispatcher.IsEOF()) return;

  const std::vector<SqlValue> node = {ToSqlValue(dispatcher.cntBox)};
  CDatabase* db = m_pDatabase;
  // Keys of different tables may coincide, so iType tells which table cntLink points into: 0
  // extension, 1 trunk, 2 ACD group, 3 extension group. Object 7 with type 0 and object 7 with
  // type 1 are different things.
  auto deleteLinks = [db](const char* condition, std::int32_t object) {
    ForEachLiveRow<CExtLinkRecordSet>(db, condition, {ToSqlValue(object)}, kDeleteRow);
  };
  // Open has read the node's objects into memory before the first visit, so deleting links inside
  // the walk does not disturb it.
  ForEachLiveRow<CExtRecordSet>(db, "cntBox = ?", node, [&](CExtRecordSet& object) {
    deleteLinks("cntLink = ? AND iType = 0", object.cntExtension);
  });
  ForEachLiveRow<CGroupRecordSet>(db, "cntBox = ?", node, [&](CGroupRecordSet& object) {
    deleteLinks("cntLink = ? AND iType = 3", object.cntExtensionGroup);
  });
  ForEachLiveRow<CTrunkRecordSet>(db, "cntBox = ?", node, [&](CTrunkRecordSet& object) {
    deleteLinks("cntLink = ? AND iType = 1", object.cntTrunk);
  });
  ForEachLiveRow<CAcdGroupRecordSet>(db, "cntBox = ?", node, [&](CAcdGroupRecordSet& object) {
    deleteLinks("cntLink = ? AND iType = 2", object.cntACDGroup);
  });
}

void CTspOLMRecordSet::ApplyDeleteChanges() {
  // With both references at 0 the line no longer matches a search by its former extension or
  // dispatcher row.
  cntExtension = 0;
  cntQVR = 0;
}

}  // namespace korvane::configdb
