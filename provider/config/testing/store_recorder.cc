/*
 * Stands in for the stores' back end and change sink in tests. Calls that reach the recorder are
 * mostly noted in one shared record, and some answers come from fields the test has set there. A
 * test calls ResetStoreSeams first, which clears the record and installs the recorder, then sets
 * its answers and runs the code under test.
 */
#include <stdexcept>
#include <string>

#include "korvane/provider_config/xelt_reg.h"
#include "korvane/provider_config_testing/store_seams.h"

namespace korvane::testing {
namespace {

// The call text is both the log entry and the lookup key. With nodeOf["Extension 200"] set to 3,
// that call answers 3, and a call without an entry answers node, which is -1 after a reset.
std::int32_t FinderAnswer(std::string call) {
  StoreSeams().finderCalls.push_back(call);
  const auto answer = StoreSeams().nodeOf.find(call);
  return answer != StoreSeams().nodeOf.end() ? answer->second : StoreSeams().node;
}

}  // namespace

StoreSeamsRecord& StoreSeams() {
  static StoreSeamsRecord record;
  return record;
}

StoreRecorder& TheStoreRecorder() {
  static StoreRecorder recorder;
  return recorder;
}

void ResetStoreSeams() {
  // The record is assigned over, not replaced, so references to it stay valid, but answers set
  // before the reset are lost.
  StoreSeams() = StoreSeamsRecord{};
  provider::InstallStoreBackEnd(&TheStoreRecorder());
  provider::InstallStoreChangeSink(&TheStoreRecorder());
}

bool StoreRecorder::Load(provider::CXeltReg&) {
  // Counting comes before the throw, so failed loads are counted too. After a throw or a false
  // result GetInstance loads again on its next call, which shows up here as a higher count.
  ++StoreSeams().loads;
  if (StoreSeams().loadThrows) throw std::runtime_error("the database went away");
  return StoreSeams().loadResult;
}

bool StoreRecorder::Save(provider::CXeltReg&, int bCloseDatabase) {
  ++StoreSeams().saves;
  StoreSeams().lastSaveFlag = bCloseDatabase;
  return true;
}

void StoreRecorder::OpenDatabase(provider::CXeltReg&) {}

void StoreRecorder::CloseDatabase(provider::CXeltReg&) { ++StoreSeams().databaseCloses; }

// Answers true without writing the record, so the caller sees whatever it held before.
bool StoreRecorder::GetDevSpecificStruct(provider::CXeltReg&, std::string_view,
                                         provider::_CAPS_DEVSPECIFIC*) {
  return true;
}

int StoreRecorder::FindExtensionNode(provider::CXeltReg&, std::string_view number) {
  return FinderAnswer("Extension " + std::string(number));
}

int StoreRecorder::FindGroupNode(provider::CXeltReg&, std::string_view number) {
  return FinderAnswer("Group " + std::string(number));
}

int StoreRecorder::FindACDGroupNode(provider::CXeltReg&, std::string_view number) {
  return FinderAnswer("ACDGroup " + std::string(number));
}

// Number 801 with select 2 and a selected transport becomes "Trunk 801 2 1"; keys in nodeOf must
// match this spelling exactly.
int StoreRecorder::FindTrunkNode(provider::CXeltReg&, std::string_view number,
                                 std::int32_t nTransportSelect, bool bTransportSelected) {
  return FinderAnswer("Trunk " + std::string(number) + " " + std::to_string(nTransportSelect) +
                      " " + std::to_string(bTransportSelected ? 1 : 0));
}

int StoreRecorder::FindAllGroupMembers(provider::CXeltReg&, std::string_view,
                                       std::vector<std::string>*) {
  return 0;
}

void StoreRecorder::NotifyProvider(provider::CXeltReg&) { ++StoreSeams().notifications; }

void StoreRecorder::SetNotifyClient(provider::CXeltReg&,
                                    provider::CConfigNotificationClient* client) {
  // A null client is recorded as well, so a test can see the request to stop.
  StoreSeams().notifyClients.push_back(client);
}

tapi::BOOL StoreRecorder::EvaluateChangedConfiguration(provider::XELT_CFG_t* lpNewCfg,
                                                       tapi::DWORD dwMode) {
  // Both lists grow together, so the same index in each belongs to one call. The snapshot must not
  // be null, as its dwSystem is read.
  StoreSeams().evaluationModes.push_back(dwMode);
  StoreSeams().evaluatedSystems.push_back(lpNewCfg->dwSystem);
  return 1;
}

}  // namespace korvane::testing
