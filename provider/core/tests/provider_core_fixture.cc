#include "provider_core_fixture.h"

#include <cstring>

#include "korvane/provider/call_data_list.h"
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
  std::memset(&XeltCfg, 0, sizeof XeltCfg);
  XeltCfg.dwTrace = 1;
  for (auto& line : LineTable) line.reset();
  for (auto& phone : PhoneTable) phone.reset();
  for (auto& line : ExtLineTable) line.reset();
  for (auto& phone : ExtPhoneTable) phone.reset();
  LineDeviceID.fill(kNoDevice);
  PhoneDeviceID.fill(kNoDevice);
  StationSwitchID.fill(kNoSwitch);
  for (auto& group : StationGroupNumber) group.Clear();
  InvokeIDtable.Clear();
  globalcall_clist_all_nodes.clear();
  lpfnCompletionProc = &RecordCompletion;
  bExtendedServices = false;
  bSkivloLoaded = false;
  ProviderCoreTest::Completions().clear();
}

}  // namespace

ProviderCoreTest::ProviderCoreTest() { ResetProviderValues(); }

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
    std::strncpy(XeltCfg.szStationID[i], number, kStationIdSize - 1);
    ++i;
  }
  XeltCfg.dwNumStations = i;
}

}  // namespace korvane::provider
