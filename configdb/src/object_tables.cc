/*
 * Sets up the record sets of the extensions, groups, trunks, memberships and device links, and
 * deletes the rows that depend on a deleted object. A cascade reads the object's key from the
 * current row and runs one ForEachLiveRow step per dependent table. Device links of all four
 * object kinds share one table, so they are found by cntLink together with iType, and the type
 * codes here must agree with those in CQVRLinkRecordSet::DeleteDependents.
 */
#include "korvane/configdb/object_tables.h"

#include "cascade.h"
#include "korvane/configdb/node_tables.h"

namespace korvane::configdb {
namespace {

// Constructors of these classes start their dates at zero, not at the current time.
template <class Table>
void StartDatesAtZero(Table& table) {
  // A class that lacks either date field fails to compile when its constructor names this call.
  table.dtLastModified.Reset(DateTime{});
  table.dtLastLocalModified.Reset(DateTime{});
}

}  // namespace

// The trailing arguments are statements that run last in the constructor body, when the base class
// and the fields already exist. Entries that give none get only the count and the default type.
#define KORVANE_CONFIGDB_CONSTRUCTOR(Class, Base, COLUMNS, ...) \
  Class::Class(CDatabase* pDatabase) : Base(pDatabase) {        \
    m_nFields = 0 COLUMNS(KORVANE_CONFIGDB_COUNT);              \
    m_nDefaultType = dynaset;                                   \
    __VA_ARGS__                                                 \
  }

KORVANE_CONFIGDB_CONSTRUCTOR(CExtRecordSet, CSoftDeleteRecordSet,
                             KORVANE_CONFIGDB_EXTENSION_COLUMNS)
KORVANE_CONFIGDB_CONSTRUCTOR(CGroupRecordSet, CSoftDeleteRecordSet,
                             KORVANE_CONFIGDB_EXTENSIONGROUP_COLUMNS, StartDatesAtZero(*this);)
KORVANE_CONFIGDB_CONSTRUCTOR(CGroupMemberRecordSet, CSoftDeleteRecordSet,
                             KORVANE_CONFIGDB_EXTENSIONGROUPMEMBER_COLUMNS,
                             StartDatesAtZero(*this);)
KORVANE_CONFIGDB_CONSTRUCTOR(CAcdGroupRecordSet, CSoftDeleteRecordSet,
                             KORVANE_CONFIGDB_ACDGROUP_COLUMNS, StartDatesAtZero(*this);)
KORVANE_CONFIGDB_CONSTRUCTOR(CACDGroupMemberRecordSet, CSoftDeleteRecordSet,
                             KORVANE_CONFIGDB_ACDGROUPMEMBER_COLUMNS)
KORVANE_CONFIGDB_CONSTRUCTOR(CTrunkRecordSet, CSoftDeleteRecordSet, KORVANE_CONFIGDB_TRUNK_COLUMNS)
KORVANE_CONFIGDB_CONSTRUCTOR(CExtLinkRecordSet, CSoftDeleteRecordSet,
                             KORVANE_CONFIGDB_TSPLINK_COLUMNS)
KORVANE_CONFIGDB_CONSTRUCTOR(CAnnouncementRecordSet, CFilteringRecordSet,
                             KORVANE_CONFIGDB_ANNOUCEMENT_COLUMNS, StartDatesAtZero(*this);)

void CExtRecordSet::DeleteDependents() {
  const std::vector<SqlValue> extension = {ToSqlValue(cntExtension)};
  // For extension 12 this removes links with cntLink 12 and iType 0; a link of trunk 12 has iType
  // 1 and stays.
  ForEachLiveRow<CExtLinkRecordSet>(m_pDatabase, "cntLink = ? AND iType = 0", extension,
                                    kDeleteRow);
  // Single-line clients of the extension are left as they are; readers of [TSP1Line] see
  // the extension soft-deleted (the joined view hides such pairs).
  ForEachLiveRow<CGroupMemberRecordSet>(m_pDatabase, "cntExtension = ?", extension, kDeleteRow);
  ForEachLiveRow<CMGCGKLinkRecordSet>(m_pDatabase, "cntExtension = ?", extension, kDeleteRow);
}

void CGroupRecordSet::DeleteDependents() {
  const std::vector<SqlValue> group = {ToSqlValue(cntExtensionGroup)};
  // This step visits the membership rows, not the extensions they name.
  ForEachLiveRow<CGroupMemberRecordSet>(m_pDatabase, "cntExtensionGroup = ?", group, kDeleteRow);
  ForEachLiveRow<CExtLinkRecordSet>(m_pDatabase, "cntLink = ? AND iType = 3", group, kDeleteRow);
}

void CAcdGroupRecordSet::DeleteDependents() {
  const std::vector<SqlValue> group = {ToSqlValue(cntACDGroup)};
  // ACD memberships have a record set of their own, apart from the extension group memberships
  // above.
  ForEachLiveRow<CACDGroupMemberRecordSet>(m_pDatabase, "cntACDGroup = ?", group, kDeleteRow);
  ForEachLiveRow<CExtLinkRecordSet>(m_pDatabase, "cntLink = ? AND iType = 2", group, kDeleteRow);
}

void CTrunkRecordSet::DeleteDependents() {
  // A trunk has no membership rows to visit, so its device links are the only step.
  ForEachLiveRow<CExtLinkRecordSet>(m_pDatabase, "cntLink = ? AND iType = 1",
                                    {ToSqlValue(cntTrunk)}, kDeleteRow);
}

void CExtLinkRecordSet::ApplyDeleteChanges() { iFlag = 0; }

}  // namespace korvane::configdb
