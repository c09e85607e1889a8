// The provider's stations from the database: its extensions, ACD groups, groups and trunks by
// their [TSPLink] rows, each kind sorted by node, each with its device-specific record, and
// the neutral line in front of them (its row made on the first load).
#include <mutex>

#include "database_steps.h"
#include "db_trace.h"
#include "korvane/configdb/object_tables.h"
#include "korvane/provider_config/snapshot_text.h"
#include "korvane/provider_config/xelt_reg.h"
#include "korvane/provider_views/acd_group_views.h"
#include "korvane/provider_views/extension_views.h"
#include "korvane/provider_views/group_views.h"
#include "korvane/provider_views/trunk_views.h"
#include "node_row.h"

namespace korvane::provider {

namespace {

constexpr std::size_t kDeviceNumberLength = 12;

// What a station and its record take from one row of a view.
struct StationTexts {
  std::string id;    // the station's device number
  std::string name;  // the station's name
  std::string recordName;
  std::string duWaNumber;
};

// Appends one station per row of the view (the provider's objects of one kind, sorted by
// node) with its device-specific record; texts(view) says what the station shows.
template <class View, class Texts>
void AppendStations(CXeltReg& store, const char* filter, std::int32_t type, Texts texts) {
  View view(store.m_pDatabase.get());
  view.SetFilter(filter, store.m_cntTSP);
  view.m_strSort = "cntBox";
  view.Open();
  config_db::NodeRowCache nodes(store.m_pDatabase.get());
  for (; !view.IsEOF(); view.MoveNext()) {
    const StationTexts shown = texts(view);
    auto station = std::make_unique<CStation>();
    station->m_dwFlag = static_cast<std::uint32_t>(view.iFlag.value());
    station->m_strID = shown.id;
    station->m_strName = shown.name;
    station->m_iType = type;
    station->m_cntLink = view.cntLink;
    station->m_cntTSPLink = view.cntTSPLink;
    station->m_cntBox = view.cntBox;

    _CAPS_DEVSPECIFIC record{};
    config_db::FillNodeFields(nodes.Get(view.cntBox), &record);
    WriteSnapshotText(record.szName, shown.recordName);
    WriteSnapshotText(record.szDeviceNumber, shown.id);
    WriteSnapshotText(record.szDuWaNumber, shown.duWaNumber);

    store.m_arrStations.push_back(std::move(station));
    store.m_arrDevSpecific.push_back(record);
  }
}

std::string ShortNumber(const std::string& number) { return number.substr(0, kDeviceNumberLength); }

// The neutral line in front of the stations, from the provider's first neutral-line row (a
// surplus row is soft-deleted), or from a new row.
void LoadNeutralLine(CXeltReg& store) {
  configdb::CExtLinkRecordSet links(store.m_pDatabase.get());
  links.SetFilter("cntTsp = ? AND cntLink = 0 AND iType = 0", store.m_cntTSP);
  links.Open();  // the record set adds the soft-delete condition

  auto neutral = std::make_unique<CStation>();
  if (links.IsEOF()) {
    links.AddNew();
    links.cntTsp = store.m_cntTSP;
    links.cntLink = 0;
    links.iFlag = 0;
    links.iType = 0;
    links.dtLastLocalModified = configdb::DateTime::Now();
    links.Update();
    links.MoveLast();
    neutral->m_dwFlag = 0;
    neutral->m_cntLink = 0;
    neutral->m_cntTSPLink = links.cntTSPLink;
  } else {
    neutral->m_dwFlag = static_cast<std::uint32_t>(links.iFlag.value());
    neutral->m_cntLink = links.cntLink;
    neutral->m_cntTSPLink = links.cntTSPLink;
    if (links.GetRecordCount() > 1) {
      // One surplus row goes per load.
      links.MoveLast();
      links.Delete();
    }
  }
  if (!store.m_arrStations.empty() && store.m_arrStations.front()->IsNeutralLine()) return;
  store.m_arrStations.insert(store.m_arrStations.begin(), std::move(neutral));
}

// Keeps m_nNumStations the number of entries minus one, also when a database error ends the
// load at a failing row (the entries made so far stay).
class StationCountKeeper {
 public:
  explicit StationCountKeeper(CXeltReg& store) : store_(store) {}
  ~StationCountKeeper() {
    store_.m_nNumStations = static_cast<std::int32_t>(store_.m_arrStations.size()) - 1;
  }
  StationCountKeeper(const StationCountKeeper&) = delete;
  StationCountKeeper& operator=(const StationCountKeeper&) = delete;

 private:
  CXeltReg& store_;
};

}  // namespace

void LoadStations(CXeltReg& store) {
  config_db::Trace("Xelt_3rd DBA: > LoadStations\n");
  const StationCountKeeper count(store);
  store.m_arrStations.clear();
  // Record k belongs to station number k: rebuilt with the stations, nothing left over.
  store.m_arrDevSpecific.clear();
  LoadExtensionStations(store);
  LoadACDGroupStations(store);
  LoadGroupStations(store);
  LoadTrunkStations(store);
  LoadNeutralLine(store);

  bool removed = false;
  for (std::size_t index = store.m_arrStations.size(); index-- > 1;) {
    if (!store.m_arrStations[index]->IsNeutralLine()) continue;
    store.RemoveStation(static_cast<int>(index));
    removed = true;
  }
  if (removed) SaveStations(store);
  config_db::Trace("Xelt3rd DBA: < LoadStations\n");
}

void LoadExtensionStations(CXeltReg& store) {
  AppendStations<configdb::CExtJoinRecordSet>(
      store,
      "TSPLink.cntTsp = ? AND TSPLink.bFlagDelete = 0 AND Extension.bFlagDelete = 0 AND "
      "iType = 0 AND Extension.cntExtension = TSPLink.cntLink",
      0, [](const configdb::CExtJoinRecordSet& view) {
        return StationTexts{ShortNumber(view.sExtensionId), view.sName, view.sName,
                            view.sDuwaNumber};
      });
}

void LoadACDGroupStations(CXeltReg& store) {
  AppendStations<configdb::CACDGrpJoinRecordSet>(
      store,
      "TSPLink.cntTsp = ? AND TSPLink.bFlagDelete = 0 AND ACDGroup.bFlagDelete = 0 AND "
      "iType = 2 AND ACDGroup.cntACDGroup = TSPLink.cntLink",
      2, [](const configdb::CACDGrpJoinRecordSet& view) {
        return StationTexts{ShortNumber(view.sExtensionId), view.sName, view.sName, ""};
      });
}

void LoadGroupStations(CXeltReg& store) {
  AppendStations<configdb::CGrpJoinRecordSet>(
      store,
      "TSPLink.cntTsp = ? AND TSPLink.bFlagDelete = 0 AND ExtensionGroup.bFlagDelete = 0 AND "
      "TSPLink.iType = 3 AND ExtensionGroup.cntExtensionGroup = TSPLink.cntLink",
      3, [](const configdb::CGrpJoinRecordSet& view) {
        return StationTexts{ShortNumber(view.sExtensionId), view.sName, view.sName,
                            view.sDuwaNumber};
      });
}

void LoadTrunkStations(CXeltReg& store) {
  AppendStations<configdb::CTrkJoinRecordSet>(
      store,
      "TSPLink.cntTsp = ? AND TSPLink.bFlagDelete = 0 AND Trunk.bFlagDelete = 0 AND "
      "iType = 1 AND Trunk.cntTrunk = TSPLink.cntLink",
      1, [](const configdb::CTrkJoinRecordSet& view) {
        return StationTexts{view.sTrunk, "Trunk-" + view.sTrunk.value(), "", ""};
      });
}

}  // namespace korvane::provider
