// A recorder of the store's interfaces (store_interfaces.h): its back end, its change
// listener (SetNotifyClient) and the evaluation of a changed configuration. Each records its
// call in StoreSeams() and answers what the test set there. ResetStoreSeams installs it; a
// test that runs a real part derives from StoreRecorder and installs its own.
//
// Thread rules: one test thread; the record is not locked.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "korvane/provider_config/store_interfaces.h"
#include "korvane/provider_config_record/xelt_cfg.h"
#include "korvane/tapi/tapi.h"

namespace korvane::provider {
class CConfigNotificationClient;
}  // namespace korvane::provider

namespace korvane::testing {

struct StoreSeamsRecord {
  // Load: how often, what it answers, or a std::runtime_error instead.
  int loads = 0;
  bool loadResult = true;
  bool loadThrows = false;
  // Save: how often and the last flag; it answers true.
  int saves = 0;
  int lastSaveFlag = -1;
  int databaseCloses = 0;
  int notifications = 0;  // NotifyProvider
  // SetNotifyClient: each client given (null to stop).
  std::vector<provider::CConfigNotificationClient*> notifyClients;
  // The four node finders: each call as "Extension <number>", "ACDGroup <number>",
  // "Group <number>" or "Trunk <number> <select> <selected 0|1>"; the answer is nodeOf that
  // call when it is there, else node.
  std::vector<std::string> finderCalls;
  std::map<std::string, std::int32_t> nodeOf;
  std::int32_t node = -1;
  // EvaluateChangedConfiguration: the modes and the dwSystem of each snapshot.
  std::vector<tapi::DWORD> evaluationModes;
  std::vector<tapi::DWORD> evaluatedSystems;
};

// The record; Reset puts it back to its start and installs the recorder as the stores' back
// end and change sink.
StoreSeamsRecord& StoreSeams();
void ResetStoreSeams();

class StoreRecorder : public provider::StoreBackEnd, public provider::StoreChangeSink {
 public:
  bool Load(provider::CXeltReg& store) override;
  bool Save(provider::CXeltReg& store, int bCloseDatabase) override;
  void OpenDatabase(provider::CXeltReg& store) override;
  void CloseDatabase(provider::CXeltReg& store) override;
  bool GetDevSpecificStruct(provider::CXeltReg& store, std::string_view szExtensionId,
                            provider::_CAPS_DEVSPECIFIC* record) override;
  int FindExtensionNode(provider::CXeltReg& store, std::string_view deviceNumber) override;
  int FindGroupNode(provider::CXeltReg& store, std::string_view groupNumber) override;
  int FindACDGroupNode(provider::CXeltReg& store, std::string_view acdGroupNumber) override;
  int FindTrunkNode(provider::CXeltReg& store, std::string_view trunkNumber,
                    std::int32_t nTransportSelect, bool bTransportSelected) override;
  int FindAllGroupMembers(provider::CXeltReg& store, std::string_view groupNumber,
                          std::vector<std::string>* members) override;
  void NotifyProvider(provider::CXeltReg& store) override;

  void SetNotifyClient(provider::CXeltReg& store,
                       provider::CConfigNotificationClient* client) override;
  tapi::BOOL EvaluateChangedConfiguration(provider::XELT_CFG_t* lpNewCfg,
                                          tapi::DWORD dwMode) override;
};

// The recorder ResetStoreSeams installs.
StoreRecorder& TheStoreRecorder();

}  // namespace korvane::testing
