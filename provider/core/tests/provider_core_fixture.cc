/*
 * Puts the provider-wide state behind Core() back to a known starting point around each test case
 * and records the completions that reach TAPI's callback. The constructor and the destructor run
 * the same reset. Completions go into one function-local static vector because the callback is a
 * plain function pointer and has no fixture object to write to.
 */
#include "provider_core_fixture.h"

#include <cstring>

#include "korvane/provider/call_data_list.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/invoke_table.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider/trace_library.h"

namespace korvane::provider {
namespace {

void RecordCompletion(tapi::DWORD requestId, tapi::LONG result) {
  ProviderCoreTest::Completions().emplace_back(requestId, result);
}

void ResetProviderValues() {
  platform::FlushTrace();
  Skivlo_UnLoad();
  std::memset(&Core().XeltCfg, 0, sizeof Core().XeltCfg);
  Core().XeltCfg.dwTrace = 1;
  for (auto& line : Core().LineTable) line.reset();
  for (auto& phone : Core().PhoneTable) phone.reset();
  for (auto& line : Core().ExtLineTable) line.reset();
  for (auto& phone : Core().ExtPhoneTable) phone.reset();
  Core().LineDeviceID.fill(kNoDevice);
  Core().PhoneDeviceID.fill(kNoDevice);
  Core().StationSwitchID.fill(kNoSwitch);
  for (auto& group : Core().StationGroupNumber) group.Clear();
  Core().InvokeIDtable.Clear();
  Core().globalcall_clist_all_nodes.clear();
  Core().lpfnCompletionProc = &RecordCompletion;
  Core().bExtendedServices = false;
  Core().bSkivloLoaded = false;
  ProviderCoreTest::Completions().clear();
}

}  // namespace

ProviderCoreTest::ProviderCoreTest() { ResetProviderValues(); }

// The body of a destructor runs before the members are destroyed, so this reset still works on the
// state, clock and captures that the case itself used.
ProviderCoreTest::~ProviderCoreTest() { ResetProviderValues(); }

std::vector<std::pair<tapi::DWORD, tapi::LONG>>& ProviderCoreTest::Completions() {
  static std::vector<std::pair<tapi::DWORD, tapi::LONG>> completions;
  return completions;
}

std::string ProviderCoreTest::TraceText() const {
  std::string text;
  for (const std::string& line : traces_.Lines()) text += line;
  return text;
}

void ProviderCoreTest::SetStations(std::initializer_list<const char*> numbers) {
  tapi::DWORD i = 0;
  for (const char* number : numbers) {
    // Copies at most kStationIdSize - 1 characters and relies on the zeroed XeltCfg for the
    // terminator of a number that fills the field.
    std::strncpy(Core().XeltCfg.szStationID[i], number, kStationIdSize - 1);
    ++i;
  }
  Core().XeltCfg.dwNumStations = i;
}

}  // namespace korvane::provider
