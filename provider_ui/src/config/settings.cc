#include "korvane/provider_ui/settings.h"

#include <memory>

#include "korvane/provider_config_db/database_back_end.h"

namespace korvane::provider_ui {
namespace {

// Destroyed at process exit, after the last user-interface call.
std::unique_ptr<CSettings>& TheSettings() {
  static std::unique_ptr<CSettings> settings;
  return settings;
}

}  // namespace

CSettings* CSettings::GetInstance() {
  auto& settings = TheSettings();
  if (!settings) settings.reset(new CSettings);
  if (settings->m_bStoreBound == 0) {
    // The database back end, and no change sink: the user interface hands its snapshots to
    // the running provider through TAPI and runs neither listener nor evaluation.
    provider::InstallDatabaseBackEnd();
    settings->store_ = provider::CXeltReg::GetInstance();
    settings->m_bStoreBound = 1;
  }
  return settings.get();
}

void CSettings::ResetInstanceForTest() {
  TheSettings().reset();
  provider::CXeltReg::ResetInstancesForTest();
}

int CSettings::FindLine(std::string_view callNumber) const {
  const int highest = store_->m_nNumStations;
  for (int index = 1; index <= highest; ++index) {
    if (store_->GetStationID(index) == callNumber) return index;
  }
  return -1;
}

void CSettings::RemoveLine(std::string_view callNumber) {
  const int index = FindLine(callNumber);
  if (index != -1) store_->RemoveStation(index);
}

int CSettings::FindNodeIndex(std::int32_t nodeId) const {
  const int count = store_->m_nNumNodes;
  for (int index = 0; index < count; ++index) {
    if (store_->GetNodeID(index) == nodeId) return index;
  }
  return -1;
}

void CSettings::FillConfigStruct(provider::XELT_CFG_t* cfg) const { store_->FillConfigStruct(cfg); }

}  // namespace korvane::provider_ui
