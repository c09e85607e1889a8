// The name maps: the node of every extension, group, ACD group and trunk, and the member
// that stands for each virtual group. Load fills each into a fresh map and swaps it in only
// when the whole fill succeeded, so an object deleted or re-typed since the last load is
// gone from the maps, and a failed fill keeps the maps of the last load. Within one fill the
// later row wins.
#include <mutex>

#include "database_back_end.h"
#include "database_steps.h"
#include "db_trace.h"
#include "korvane/configdb/object_tables.h"
#include "korvane/provider_config/xelt_reg.h"
#include "korvane/provider_views/acd_group_views.h"
#include "korvane/provider_views/extension_views.h"
#include "korvane/provider_views/group_views.h"
#include "korvane/provider_views/trunk_views.h"

namespace korvane::provider {

namespace {

// Device numbers of extensions, groups and ACD groups count with their first 12 characters.
constexpr std::size_t kDeviceNumberLength = 12;

std::string DeviceNumberKey(const std::string& number) {
  return number.substr(0, kDeviceNumberLength);
}

// Reads the view of the objects with their node, joined by `join`, into a fresh map of
// key(row) to value(row), and swaps it into `map` when the read succeeded.
template <class View, class Map, class KeyOf, class ValueOf>
void FillNodeMap(CXeltReg& store, std::string_view operation, const char* join, Map& map, KeyOf key,
                 ValueOf value) {
  try {
    store.OpenDatabase();
    View view(store.m_pDatabase.get());
    view.m_strFilter = join;
    view.Open();
    Map fresh;
    for (; !view.IsEOF(); view.MoveNext()) fresh.insert_or_assign(key(view), value(view));
    map.swap(fresh);
  } catch (const configdb::CDBException& e) {
    config_db::Trace("Xelt_3rd DBA: " + std::string(operation) + ": Database Exception:\n" +
                     e.m_strError + "\n");
  } catch (...) {
    config_db::Trace("Xelt_3rd DBA: ERROR, " + std::string(operation) + ":: Exception caught\n");
  }
}

constexpr auto kNodeNumber = [](const auto& view) { return view.iVNode.value(); };

template <class Map>
int Lookup(const Map& map, std::string_view key) {
  const auto found = map.find(key);
  return found == map.end() ? -1 : found->second;
}

}  // namespace

void FillACDGroupsMap(CXeltReg& store) {
  FillNodeMap<configdb::CACDGrpBoxJoinRecordSet>(
      store, "FillACDGroupsMap", "ACDGroup.cntBox = Box.cntBox", store.m_mapACDGroupNode,
      [](const auto& view) { return DeviceNumberKey(view.sExtensionId); }, kNodeNumber);
}

void FillGroupsMap(CXeltReg& store) {
  FillNodeMap<configdb::CGrpBoxJoinRecordSet>(
      store, "FillGroupsMap", "ExtensionGroup.cntBox = Box.cntBox", store.m_mapGroupNode,
      [](const auto& view) { return DeviceNumberKey(view.sExtensionId); }, kNodeNumber);
}

void FillExtensionsMap(CXeltReg& store) {
  FillNodeMap<configdb::CExtBoxJoinRecordSet>(
      store, "FillExtensionsMap", "Extension.cntBox = Box.cntBox", store.m_mapExtensionNode,
      [](const auto& view) { return DeviceNumberKey(view.sExtensionId); }, kNodeNumber);
}

void FillTrunksMap(CXeltReg& store) {
  FillNodeMap<configdb::CTrkBoxJoinRecordSet>(
      store, "FillTrunksMap", "Trunk.cntBox = Box.cntBox", store.m_mapTrunk,
      [](const auto& view) { return view.sTrunk.value(); },
      [](const auto& view) {
        return TrunkNodeEntry{view.iVNode, view.iTransport};
      });
}

void FillVirtualGroupMembersMap(CXeltReg& store) {
  config_db::Trace("Xelt_3rd DBA: >FillVirtualGroupMembersMap\n");
  try {
    std::map<std::string, std::string, std::less<>> fresh;
    configdb::CGroupMemberRecordSet members(store.m_pDatabase.get());
    members.m_strFilter = "sType = '1'";  // the record set adds the soft-delete condition
    members.Open();
    for (; !members.IsEOF(); members.MoveNext()) {
      configdb::CExtRecordSet extension(store.m_pDatabase.get());
      extension.SetFilter("cntExtension = ?", members.cntExtension);
      extension.Open();
      if (extension.IsEOF()) continue;
      configdb::CGroupRecordSet group(store.m_pDatabase.get());
      group.SetFilter("cntExtensionGroup = ?", members.cntExtensionGroup);
      group.Open();
      if (group.IsEOF()) continue;
      fresh.insert_or_assign(DeviceNumberKey(group.sExtensionId), extension.sExtensionId.value());
    }
    store.m_mapVirtualGroupMembers.swap(fresh);
  } catch (const configdb::CDBException& e) {
    config_db::Trace("Xelt_3rd DBA: FillVirtualGroupMembersMap: Database Exception:\n" +
                     e.m_strError + "\n");
  } catch (...) {
    config_db::Trace("Xelt_3rd DBA: ERROR, FillVirtualGroupMembersMap:: Exception caught\n");
  }
  config_db::Trace("Xelt_3rd DBA: <FillVirtualGroupMembersMap\n");
}

namespace config_db {

int DatabaseStoreBackEnd::FindExtensionNode(CXeltReg& store, std::string_view deviceNumber) {
  std::lock_guard lock(store.m_csLock);
  return Lookup(store.m_mapExtensionNode, deviceNumber);
}

int DatabaseStoreBackEnd::FindGroupNode(CXeltReg& store, std::string_view groupNumber) {
  std::lock_guard lock(store.m_csLock);
  return Lookup(store.m_mapGroupNode, groupNumber);
}

int DatabaseStoreBackEnd::FindACDGroupNode(CXeltReg& store, std::string_view acdGroupNumber) {
  std::lock_guard lock(store.m_csLock);
  return Lookup(store.m_mapACDGroupNode, acdGroupNumber);
}

int DatabaseStoreBackEnd::FindTrunkNode(CXeltReg& store, std::string_view trunkNumber,
                                        std::int32_t nTransportSelect, bool bTransportSelected) {
  std::lock_guard lock(store.m_csLock);
  const auto found = store.m_mapTrunk.find(trunkNumber);
  if (found == store.m_mapTrunk.end()) return -1;
  if (bTransportSelected && found->second.iTransport != nTransportSelect) return -1;
  return found->second.nVNodeID;
}

}  // namespace config_db

}  // namespace korvane::provider
