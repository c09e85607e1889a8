// The station half of Save: one [TSPLink] row per changed station entry, with the row of its
// extension, ACD group, group or trunk; the rows of removed entries are soft-deleted (the
// object rows stay). Entries not marked changed are not touched, and a row is written only
// when one of its values changed (every write stamps it for the other PCs' sync).
#include <mutex>

#include "korvane/configdb/object_tables.h"
#include "korvane/provider_config/xelt_reg.h"

namespace korvane::provider {

namespace {

using configdb::DateTime;

enum StationType : std::int32_t { kExtension = 0, kTrunk = 1, kACDGroup = 2, kGroup = 3 };

// Opens a record set on no rows, to add one.
template <class RecordSet>
void OpenForAdding(RecordSet& rows) {
  rows.m_strFilter = "1 = 0";
  rows.Open();
}

// The key of the live row with the device number, or -1 (no row is made).
template <class RecordSet>
std::int32_t FindKeyByNumber(configdb::CDatabase* db, const char* filter,
                             const std::string& number) {
  RecordSet rows(db);
  rows.SetFilter(filter, number);
  rows.Open();
  return rows.IsEOF() ? -1 : rows.Key().value();
}

// Writes the entry's device number and (unless the row has no name) name into the object
// row that `rows` shows, or into a new one when it shows none; returns the row's key.
// Nothing is written when the row holds both already.
template <class RecordSet>
std::int32_t WriteObjectRow(RecordSet& rows, configdb::TextField RecordSet::*numberColumn,
                            configdb::TextField RecordSet::*nameColumn, const CStation& entry) {
  const bool added = rows.IsEOF();
  if (added) {
    rows.AddNew();
  } else {
    rows.Edit();
  }
  bool changed = false;
  if (added || (rows.*numberColumn).value() != entry.m_strID) {
    rows.*numberColumn = entry.m_strID;
    changed = true;
  }
  if (nameColumn != nullptr && (added || (rows.*nameColumn).value() != entry.m_strName)) {
    rows.*nameColumn = entry.m_strName;
    changed = true;
  }
  if (!changed) {
    rows.CancelUpdate();
    return rows.Key();
  }
  rows.dtLastLocalModified = DateTime::Now();
  rows.Update();
  if (added) rows.MoveLast();  // the new row (or the soft-deleted one taken back)
  return rows.Key();
}

// The extension row with the entry's device number, found or made.
std::int32_t ExtensionKeyByNumber(configdb::CDatabase* db, const CStation& entry) {
  configdb::CExtRecordSet rows(db);
  rows.SetFilter("sExtensionId = ?", entry.m_strID);
  rows.Open();
  return WriteObjectRow(rows, &configdb::CExtRecordSet::sExtensionId,
                        &configdb::CExtRecordSet::sName, entry);
}

// The object row of the entry by its key m_cntLink, found or made, with the entry's number
// and name; the row's key.
template <class RecordSet>
std::int32_t UpdateObjectRow(configdb::CDatabase* db, const char* keyFilter,
                             configdb::TextField RecordSet::*numberColumn,
                             configdb::TextField RecordSet::*nameColumn, const CStation& entry) {
  RecordSet rows(db);
  rows.SetFilter(keyFilter, entry.m_cntLink);
  rows.Open();
  return WriteObjectRow(rows, numberColumn, nameColumn, entry);
}

// Adds the entry's [TSPLink] row, pointing to cntLink, and takes its key.
void AddStationLink(CXeltReg& store, CStation& entry, std::int32_t cntLink) {
  configdb::CExtLinkRecordSet link(store.m_pDatabase.get());
  OpenForAdding(link);
  link.AddNew();
  link.iFlag = static_cast<std::int32_t>(entry.m_dwFlag);
  link.cntTsp = store.m_cntTSP;
  link.iType = entry.m_iType;
  link.cntLink = cntLink;
  link.dtLastLocalModified = DateTime::Now();
  link.Update();
  link.MoveLast();
  entry.m_cntTSPLink = link.cntTSPLink;
  entry.m_bChanged = 0;
  entry.m_cntLink = cntLink;
}

}  // namespace

void CXeltReg::SaveStations() {
  if (!m_arrStations.empty()) SetStationFlag(0, GetStationFlag(0) | 1);
  DeleteRemovedStationLinks();

  bool neutralLineSeen = false;
  for (const auto& entry : m_arrStations) {
    if (entry->IsNeutralLine()) {
      if (neutralLineSeen) continue;  // only the first neutral line has a row
      neutralLineSeen = true;
    }
    if (!entry->m_bChanged) continue;
    if (entry->m_cntTSPLink >= 0) {
      UpdateStation(*entry);
    } else if (entry->m_cntObject == -1) {
      SaveNewStation(*entry);
    } else {
      AddStationLink(*this, *entry, entry->IsNeutralLine() ? 0 : entry->m_cntObject);
    }
  }
  m_nNumStations = static_cast<std::int32_t>(m_arrStations.size()) - 1;

  if (m_arrStations.empty()) {
    auto neutral = std::make_unique<CStation>();
    neutral->m_bChanged = 1;
    neutral->m_cntLink = 0;
    neutral->m_dwFlag = 1;
    SaveNewStation(*neutral);
    m_arrStations.insert(m_arrStations.begin(), std::move(neutral));
    m_nNumStations = 0;
  }
}

void CXeltReg::DeleteRemovedStationLinks() {
  while (!m_arrRemovedStations.empty()) {
    const CStation& entry = *m_arrRemovedStations.front();
    if (entry.m_cntTSPLink >= 0) {
      configdb::CExtLinkRecordSet link(m_pDatabase.get());
      link.SetFilter("cntTSPLink = ?", entry.m_cntTSPLink);
      link.Open();
      if (!link.IsEOF()) link.Delete();
    }
    m_arrRemovedStations.erase(m_arrRemovedStations.begin());
  }
}

void CXeltReg::SaveNewStation(CStation& entry) {
  configdb::CDatabase* db = m_pDatabase.get();
  std::int32_t key = -1;
  if (entry.IsNeutralLine()) {
    key = 0;
  } else if (entry.m_iType == kExtension) {
    key = ExtensionKeyByNumber(db, entry);
  } else if (entry.m_iType == kTrunk) {
    key = FindKeyByNumber<configdb::CTrunkRecordSet>(db, "sTrunk = ?", entry.m_strID);
  } else if (entry.m_iType == kGroup) {
    key = FindKeyByNumber<configdb::CGroupRecordSet>(db, "sExtensionId = ?", entry.m_strID);
  } else if (entry.m_iType == kACDGroup) {
    key = FindKeyByNumber<configdb::CAcdGroupRecordSet>(db, "sExtensionId = ?", entry.m_strID);
  }
  AddStationLink(*this, entry, key);
}

void CXeltReg::UpdateStation(CStation& entry) {
  configdb::CDatabase* db = m_pDatabase.get();
  configdb::CExtLinkRecordSet link(db);
  link.SetFilter("cntTSPLink = ? AND iType = ?", entry.m_cntTSPLink, entry.m_iType);
  link.Open();
  if (!link.IsEOF()) {
    if (!entry.IsNeutralLine()) {
      using configdb::CAcdGroupRecordSet;
      using configdb::CExtRecordSet;
      using configdb::CGroupRecordSet;
      using configdb::CTrunkRecordSet;
      switch (entry.m_iType) {
        case kExtension:
          entry.m_cntLink = UpdateObjectRow(db, "cntExtension = ?", &CExtRecordSet::sExtensionId,
                                            &CExtRecordSet::sName, entry);
          break;
        case kACDGroup:
          entry.m_cntLink = UpdateObjectRow(db, "cntACDGroup = ?", &CAcdGroupRecordSet::sExtensionId,
                                            &CAcdGroupRecordSet::sName, entry);
          break;
        case kGroup:
          entry.m_cntLink = UpdateObjectRow(db, "cntExtensionGroup = ?",
                                            &CGroupRecordSet::sExtensionId,
                                            &CGroupRecordSet::sName, entry);
          break;
        case kTrunk:
          entry.m_cntLink = UpdateObjectRow<CTrunkRecordSet>(db, "cntTrunk = ?",
                                                             &CTrunkRecordSet::sTrunk, nullptr,
                                                             entry);
          break;
        default:
          break;
      }
    }
    link.Edit();
    bool changed = false;
    if (link.cntLink.value() != entry.m_cntLink) {
      link.cntLink = entry.m_cntLink;
      changed = true;
    }
    if (link.iFlag.value() != static_cast<std::int32_t>(entry.m_dwFlag)) {
      link.iFlag = static_cast<std::int32_t>(entry.m_dwFlag);
      changed = true;
    }
    if (link.iType.value() != entry.m_iType) {
      link.iType = entry.m_iType;
      changed = true;
    }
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
