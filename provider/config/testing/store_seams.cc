/*
 * Implements CXeltReg's database-facing methods without a database, for tests. The methods count
 * or log calls in one process-wide StoreSeamsRecord and take configurable answers from it, while a
 * few return fixed values. A test sets up the record, runs the code under test and then reads the
 * record. State carries over between tests until ResetStoreSeams puts back the defaults.
 */
#include "korvane/provider_config_testing/store_seams.h"

#include <stdexcept>
#include <string>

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

namespace {

std::int32_t FinderAnswer(std::string call) {
  // The text is both the log entry and the key into nodeOf, so a test must spell it exactly:
  // FindTrunkNode("801", 2, true) asks for "Trunk 801 2 1". Calls without their own entry share
  // the answer in node.
  StoreSeams().finderCalls.push_back(call);
  const auto answer = StoreSeams().nodeOf.find(call);
  return answer != StoreSeams().nodeOf.end() ? answer->second : StoreSeams().node;
}

}  // namespace

bool CXeltReg::Load() {
  // Counted before the throw, so loads includes attempts that failed.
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

int CXeltReg::FindExtensionNode(std::string_view number) {
  return FinderAnswer("Extension " + std::string(number));
}

int CXeltReg::FindGroupNode(std::string_view number) {
  return FinderAnswer("Group " + std::string(number));
}

int CXeltReg::FindACDGroupNode(std::string_view number) {
  return FinderAnswer("ACDGroup " + std::string(number));
}

int CXeltReg::FindTrunkNode(std::string_view number, std::int32_t nTransportSelect,
                            bool bTransportSelected) {
  return FinderAnswer("Trunk " + std::string(number) + " " + std::to_string(nTransportSelect) +
                      " " + std::to_string(bTransportSelected ? 1 : 0));
}

std::string CXeltReg::GetVirtualGroupMember(std::string_view) { return {}; }

int CXeltReg::FindAllGroupMembers(std::string_view, std::vector<std::string>*) { return 0; }

void CXeltReg::NotifyProvider() { ++StoreSeams().notifications; }

}  // namespace korvane::provider
