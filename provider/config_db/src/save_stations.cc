// The station half of Save: one [TSPLink] row per changed station entry, with the row of its
// extension, ACD group, group or trunk; the rows of removed entries are soft-deleted (the
// object rows stay). Entries not marked changed are not touched, and a row is written only
// when one of its values changed (every write stamps it for the other PCs' sync).
#include <mutex>

#include "database_steps.h"
#include "korvane/configdb/object_tables.h"
#include "korvane/provider_config/xelt_reg.h"
#include "row_edit.h"

namespace korvane::provider {

namespace {

using config_db::AssignIfDifferent;
using configdb::DateTime;

enum StationType : std::int32_t { kExtension = 0, kTrunk = 1, kACDGroup = 2, kGroup = 3 };

// The key of the live row with the device number, or -1 (no row is made).
template <class RecordSet>
std::int32_t FindKeyByNumber(configdb::CDatabase* db, const char* filter,
                             const std::string& number) {
  RecordSet rows(db);
  rows.SetFilter(filter, number);
  rows.Open();
  return rows.IsEOF() ? -1 : rows.Key().value();
}

// Writes the entry's device number and (where the table has one) name into the object row
// the record set shows, or into a new row when it shows none; returns the row's key.
template <class RecordSet>
std::int32_t WriteObjectRow(RecordSet& rows, configdb::TextField RecordSet::*numberColumn,
                            configdb::TextField RecordSet::*nameColumn, const CStation& entry) {
  const bool added = config_db::EditOrAddNew(rows);
  bool changed = AssignIfDifferent(rows.*numberColumn, entry.m_strID, added);
  if (nameColumn != nullptr) changed |= AssignIfDifferent(rows.*nameColumn, entry.m_strName, added);
  if (!changed) {
    rows.CancelUpdate();
    return rows.Key();
  }
  rows.dtLastLocalModified = DateTime::Now();
  rows.Update();
  if (added) rows.MoveLast();  // the new row (or the soft-deleted one taken back)
  return rows.Key();
}

// The object row chosen by the filter and its one value, found or made, with the entry's
// number and name; the row's key.
template <class RecordSet, class Value>
std::int32_t WriteObjectRowOf(configdb::CDatabase* db, const char* filter, const Value& value,
                              configdb::TextField RecordSet::*numberColumn,
                              configdb::TextField RecordSet::*nameColumn, const CStation& entry) {
  RecordSet rows(db);
  rows.SetFilter(filter, value);
  rows.Open();
  return WriteObjectRow(rows, numberColumn, nameColumn, entry);
}

// The row of the entry's object by its key m_cntLink (made when missing), written as the
// entry says; its key, or m_cntLink unchanged for a kind without a table.
std::int32_t UpdateObjectRow(configdb::CDatabase* db, const CStation& entry) {
  using configdb::CAcdGroupRecordSet;
  using configdb::CExtRecordSet;
  using configdb::CGroupRecordSet;
  using configdb::CTrunkRecordSet;
  switch (entry.m_iType) {
    case kExtension:
      return WriteObjectRowOf(db, "cntExtension = ?", entry.m_cntLink, &CExtRecordSet::sExtensionId,
                              &CExtRecordSet::sName, entry);
    case kACDGroup:
      return WriteObjectRowOf(db, "cntACDGroup = ?", entry.m_cntLink,
                              &CAcdGroupRecordSet::sExtensionId, &CAcdGroupRecordSet::sName, entry);
    case kGroup:
      return WriteObjectRowOf(db, "cntExtensionGroup = ?", entry.m_cntLink,
                              &CGroupRecordSet::sExtensionId, &CGroupRecordSet::sName, entry);
    case kTrunk:
      return WriteObjectRowOf<CTrunkRecordSet>(db, "cntTrunk = ?", entry.m_cntLink,
                                               &CTrunkRecordSet::sTrunk, nullptr, entry);
    default:
      return entry.m_cntLink;
  }
}

// Adds the entry's [TSPLink] row, pointing to cntLink, and takes its key.
void AddStationLink(CXeltReg& store, CStation& entry, std::int32_t cntLink) {
  configdb::CExtLinkRecordSet link(store.m_pDatabase.get());
  link.m_strFilter = "1 = 0";  // no rows: only to add one
  link.Open();
  link.AddNew();
  link.iFlag = static_cast<std::int32_t>(entry.m_dwFlag);
  link.cntTsp = store.m_cntTSP;
  link.iType = entry.m_iType;
  link.cntLink = cntLink;
  link.dtLastLocalModified = DateTime::Now();
  link.Update();
  link.MoveLast();  // the new row (or the soft-deleted one taken back)
  entry.m_cntTSPLink = link.cntTSPLink;
  entry.m_bChanged = 0;
  entry.m_cntLink = cntLink;
}

}  // namespace

void SaveStations(CXeltReg& store) {
  if (!store.m_arrStations.empty()) store.SetStationFlag(0, store.GetStationFlag(0) | 1);
  DeleteRemovedStationLinks(store);

  bool neutralLineSeen = false;
  for (const auto& entry : store.m_arrStations) {
    if (entry->IsNeutralLine()) {
      if (neutralLineSeen) continue;  // only the first neutral line has a row
      neutralLineSeen = true;
    }
    if (!entry->m_bChanged) continue;
    if (entry->m_cntTSPLink >= 0) {
      UpdateStation(store, *entry);
    } else if (entry->m_cntObject == -1) {
      SaveNewStation(store, *entry);
    } else {
      AddStationLink(store, *entry, entry->IsNeutralLine() ? 0 : entry->m_cntObject);
    }
  }
  store.m_nNumStations = static_cast<std::int32_t>(store.m_arrStations.size()) - 1;

  if (store.m_arrStations.empty()) {
    auto neutral = std::make_unique<CStation>();
    neutral->m_bChanged = 1;
    neutral->m_cntLink = 0;
    neutral->m_dwFlag = 1;
    SaveNewStation(store, *neutral);
    store.m_arrStations.insert(store.m_arrStations.begin(), std::move(neutral));
    store.m_nNumStations = 0;
  }
}

void DeleteRemovedStationLinks(CXeltReg& store) {
  config_db::DeleteLinksOfRemoved<configdb::CExtLinkRecordSet>(
      store.m_pDatabase.get(), store.m_arrRemovedStations, "cntTSPLink = ?",
      &CStation::m_cntTSPLink);
}

void SaveNewStation(CXeltReg& store, CStation& entry) {
  configdb::CDatabase* db = store.m_pDatabase.get();
  std::int32_t key = -1;
  if (entry.IsNeutralLine()) {
    key = 0;
  } else if (entry.m_iType == kExtension) {
    key = WriteObjectRowOf(db, "sExtensionId = ?", entry.m_strID,
                           &configdb::CExtRecordSet::sExtensionId, &configdb::CExtRecordSet::sName,
                           entry);
  } else if (entry.m_iType == kTrunk) {
    key = FindKeyByNumber<configdb::CTrunkRecordSet>(db, "sTrunk = ?", entry.m_strID);
  } else if (entry.m_iType == kGroup) {
    key = FindKeyByNumber<configdb::CGroupRecordSet>(db, "sExtensionId = ?", entry.m_strID);
  } else if (entry.m_iType == kACDGroup) {
    key = FindKeyByNumber<configdb::CAcdGroupRecordSet>(db, "sExtensionId = ?", entry.m_strID);
  }
  AddStationLink(store, entry, key);
}

void UpdateStation(CXeltReg& store, CStation& entry) {
  configdb::CDatabase* db = store.m_pDatabase.get();
  configdb::CExtLinkRecordSet link(db);
  link.SetFilter("cntTSPLink = ? AND iType = ?", entry.m_cntTSPLink, entry.m_iType);
  link.Open();
  if (!link.IsEOF()) {
    if (!entry.IsNeutralLine()) entry.m_cntLink = UpdateObjectRow(db, entry);
    link.Edit();
    bool changed = AssignIfDifferent(link.cntLink, entry.m_cntLink, false);
    changed |= AssignIfDifferent(link.iFlag, static_cast<std::int32_t>(entry.m_dwFlag), false);
    changed |= AssignIfDifferent(link.iType, entry.m_iType, false);
    if (changed) {
      link.dtLastLocalModified = DateTime::Now();
      link.Update();
    } else {
      link.CancelUpdate();
    }
  }
  entry.m_bChanged = 0;
}

}  // namespace korvane::provider
