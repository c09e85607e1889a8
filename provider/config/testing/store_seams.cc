#include "korvane/provider_config_testing/store_seams.h"

#include <stdexcept>

#include "korvane/provider_config/changed_configuration.h"
#include "korvane/provider_config/xelt_reg.h"

namespace korvane::testing {

StoreSeamsRecord& StoreSeams() {
  static StoreSeamsRecord record;
  return record;
}

void ResetStoreSeams() { StoreSeams() = StoreSeamsRecord{}; }

}  // namespace korvane::testing

namespace korvane::provider {

using testing::StoreSeams;

bool CXeltReg::Load() {
  ++StoreSeams().loads;
  if (StoreSeams().loadThrows) throw std::runtime_error("the database went away");
  return StoreSeams().loadResult;
}

bool CXeltReg::Save(int bCloseDatabase) {
  ++StoreSeams().saves;
  StoreSeams().lastSaveFlag = bCloseDatabase;
  return true;
}

void CXeltReg::OpenDatabase() {}

void CXeltReg::CloseDatabase() { ++StoreSeams().databaseCloses; }

bool CXeltReg::GetDevSpecificStruct(std::string_view, _CAPS_DEVSPECIFIC*) { return true; }

int CXeltReg::FindExtensionNode(std::string_view) { return StoreSeams().node; }

int CXeltReg::FindGroupNode(std::string_view) { return StoreSeams().node; }

int CXeltReg::FindACDGroupNode(std::string_view) { return StoreSeams().node; }

int CXeltReg::FindTrunkNode(std::string_view, std::int32_t, bool) { return StoreSeams().node; }

std::string CXeltReg::GetVirtualGroupMember(std::string_view) { return {}; }

int CXeltReg::FindAllGroupMembers(std::string_view, std::vector<std::string>*) { return 0; }

void CXeltReg::NotifyProvider() { ++StoreSeams().notifications; }

void CXeltReg::SetNotifyClient(CConfigNotificationClient* client) {
  StoreSeams().notifyClients.push_back(client);
}

tapi::BOOL EvaluateChangedConfiguration(XELT_CFG_t* lpNewCfg, tapi::DWORD dwMode) {
  StoreSeams().evaluationModes.push_back(dwMode);
  StoreSeams().evaluatedSystems.push_back(lpNewCfg->dwSystem);
  return 1;
}

}  // namespace korvane::provider
