// Questions about one device that the database answers when asked: its device-specific
// record, and the members of a group. Every device number reaches the database as a bound
// value.
#include <mutex>

#include "database_back_end.h"
#include "db_trace.h"
#include "korvane/provider_config/snapshot_text.h"
#include "korvane/provider_config/xelt_reg.h"
#include "korvane/provider_views/acd_group_views.h"
#include "korvane/provider_views/extension_views.h"
#include "korvane/provider_views/group_members_view.h"
#include "korvane/provider_views/group_views.h"
#include "korvane/provider_views/trunk_views.h"
#include "node_row.h"

namespace korvane::provider {

namespace {

constexpr std::size_t kDeviceNumberLength = 12;

// The group's members that are not soft-deleted, with their extensions and the group
// itself, on the group's node; extensions of device type 50 are no members.
constexpr const char* kGroupMembersFilter =
    "ExtensionGroup.sExtensionId = ?"
    " AND ExtensionGroupMember.cntExtensionGroup = ExtensionGroup.cntExtensionGroup"
    " AND ExtensionGroupMember.cntExtension = Extension.cntExtension"
    " AND ExtensionGroupMember.cntBox = ExtensionGroup.cntBox"
    " AND Extension.iDeviceType <> 50"
    " AND ExtensionGroupMember.bFlagDelete = 0 AND Extension.bFlagDelete = 0"
    " AND ExtensionGroup.bFlagDelete = 0";

// Reads the first row of the view (object with its node) by the filter and its one value.
// Without a row the view's members keep their defaults: texts empty, numbers 0.
template <class View>
bool ReadObject(View& view, const char* filter, std::string_view number) {
  view.SetFilter(filter, std::string(number));
  view.Open();
  return !view.IsEOF();
}

void FillObjectFields(_CAPS_DEVSPECIFIC* record, const std::string& name,
                      const std::string& deviceNumber, const std::string& duWaNumber) {
  WriteSnapshotText(record->szName, name);
  WriteSnapshotText(record->szDeviceNumber, deviceNumber);
  WriteSnapshotText(record->szDuWaNumber, duWaNumber);
}

}  // namespace

namespace config_db {

bool DatabaseStoreBackEnd::GetDevSpecificStruct(CXeltReg& store, std::string_view szExtensionId,
                                                _CAPS_DEVSPECIFIC* record) {
  std::lock_guard lock(store.m_csLock);
  store.OpenDatabase();
  configdb::CDatabase* db = store.m_pDatabase.get();

  if (store.FindACDGroupNode(szExtensionId) != -1) {
    configdb::CACDGrpBoxJoinRecordSet view(db);
    if (!ReadObject(view,
                    "sExtensionId = ? AND ACDGroup.cntBox = Box.cntBox AND "
                    "ACDGroup.bFlagDelete = 0",
                    szExtensionId)) {
      config_db::Trace("Xelt_3rd DBA: Error: GetDevSpecificStruct could not find ACD Group!\n");
    }
    config_db::FillNodeFields(config_db::NodeRowOf(view, view.sIP), record);
    FillObjectFields(record, view.sName, view.sExtensionId.value().substr(0, kDeviceNumberLength),
                     "");
  } else if (store.FindGroupNode(szExtensionId) != -1) {
    configdb::CGrpBoxJoinRecordSet view(db);
    if (!ReadObject(view,
                    "sExtensionId = ? AND ExtensionGroup.cntBox = Box.cntBox AND "
                    "ExtensionGroup.bFlagDelete = 0",
                    szExtensionId)) {
      config_db::Trace("Xelt_3rd DBA: Error: GetDevSpecificStruct could not find Group!\n");
    }
    config_db::FillNodeFields(config_db::NodeRowOf(view, view.sIP), record);
    FillObjectFields(record, view.sName, view.sExtensionId.value().substr(0, kDeviceNumberLength),
                     view.sDuwaNumber);
  } else if (store.FindTrunkNode(szExtensionId, 0, false) != -1) {
    configdb::CTrkBoxJoinRecordSet view(db);
    if (!ReadObject(view, "sTrunk = ? AND Trunk.cntBox = Box.cntBox ", szExtensionId)) {
      config_db::Trace("Xelt_3rd DBA: Error: GetDevSpecificStruct could not find Trunk!\n");
    }
    config_db::FillNodeFields(config_db::NodeRowOf(view, view.sIP), record);
    FillObjectFields(record, "", view.sTrunk, "");
  } else {
    configdb::CExtBoxJoinRecordSet view(db);
    if (!ReadObject(view,
                    "sExtensionId = ? AND Extension.cntBox = Box.cntBox AND "
                    "Extension.bFlagDelete = 0",
                    szExtensionId)) {
      config_db::Trace("Xelt_3rd DBA: Error: GetDevSpecificStruct could not find Extension!\n");
      return true;  // the record stays as it was
    }
    config_db::FillNodeFields(config_db::NodeRowOf(view, view.Box_sIP), record);
    FillObjectFields(record, view.sName, view.sExtensionId.value().substr(0, kDeviceNumberLength),
                     view.sDuwaNumber);
  }
  return true;
}

int DatabaseStoreBackEnd::FindAllGroupMembers(CXeltReg& store, std::string_view groupNumber,
                                              std::vector<std::string>* members) {
  // Under the lock: the consistency check closes the connection while provider threads ask.
  std::lock_guard lock(store.m_csLock);
  int count = 0;
  try {
    configdb::CAllMulapGroupMembers view(
        store.m_pDatabase.get());  // its own connection without one
    view.SetFilter(kGroupMembersFilter, std::string(groupNumber));
    view.Open();
    if (view.GetRecordCount() <= 0) return 0;
    for (view.MoveFirst(); !view.IsEOF(); view.MoveNext()) {
      members->push_back(view.Extension_sExtensionId);
      config_db::Trace("Tln: " + view.Extension_sExtensionId.value());
      ++count;
    }
  } catch (const configdb::CDBException& e) {
    config_db::Trace("Xelt_3rd DBA: FindAllGroupMembers: Database Exception:\n" + e.m_strError +
                     "\n");
  } catch (...) {
    config_db::Trace(
        "Xelt_3rd DBA: ERROR, FindAllGroupMembers: Exception other than DBExeption caught\n");
  }
  return count;
}

}  // namespace config_db
}  // namespace korvane::provider
