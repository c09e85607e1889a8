// Stubs of the store's seams: the database side of CXeltReg, its change listener
// (SetNotifyClient) and EvaluateChangedConfiguration. Each records its call in StoreSeams()
// and answers what the test set there. Link this library only where none of the real
// definitions is linked.
//
// Thread rules: one test thread; the record is not locked.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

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

// The record of the stubs; Reset puts it back to its start.
StoreSeamsRecord& StoreSeams();
void ResetStoreSeams();

}  // namespace korvane::testing
