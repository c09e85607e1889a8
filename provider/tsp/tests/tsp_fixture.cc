/*
 * Brings the provider back to a freshly loaded state around each test and turns TAPI's callbacks
 * into text a test can compare. Tables, link flags and the event list are process-wide, so the
 * constructor and destructor both reset them through ResetLoad. A test usually fills the
 * configuration with ConfigureStations, stores the recording callbacks and starts the provider
 * with InitProvider, then opens devices. Line and phone events all end in RecordTapiEvent, in the
 * order they arrive.
 */
#include "tsp_fixture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "korvane/provider/call_data_list.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_config/xelt_reg.h"
#include "korvane/provider_config_testing/store_seams.h"
#include "korvane/provider_link/dispatch_thread.h"
#include "korvane/provider_link/link_layer_state.h"
#include "korvane/provider_link/thread_timers.h"
#include "korvane/provider_receive/provider_interfaces.h"
#include "korvane/provider_tsp/changed_configuration.h"
#include "korvane/provider_tsp/line_open.h"
#include "korvane/provider_tsp/provider_lifecycle.h"

namespace korvane::provider {

// Declared ahead for the recorders below, and outside the unnamed namespace so that they call the
// function defined further down.
void RecordTapiEvent(const std::string& event);
namespace {

// The store's recorder (installed by the bridge's fixture), but with the provider's own
// evaluation of a changed configuration.
class EvaluatingStoreRecorder final : public testing::StoreRecorder {
 public:
  tapi::BOOL EvaluateChangedConfiguration(XELT_CFG_t* lpNewCfg, tapi::DWORD dwMode) override {
    // The namespace must be named: without it the call would find this member itself and recurse
    // without end.
    return provider::EvaluateChangedConfiguration(lpNewCfg, dwMode);
  }
};

// Lives for the whole run because the sink is installed by address.
EvaluatingStoreRecorder evaluatingRecorder;

std::string Hex(tapi::DWORD_PTR value) {
  char text[24];
  std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(value));
  return text;
}

std::string MessageName(tapi::DWORD message) {
  switch (message) {
    case tapi::LINE_CREATE:
      return "LINE_CREATE";
    case tapi::PHONE_CREATE:
      return "PHONE_CREATE";
    case tapi::LINE_REMOVE:
      return "LINE_REMOVE";
    case tapi::PHONE_REMOVE:
      return "PHONE_REMOVE";
    case tapi::LINE_LINEDEVSTATE:
      return "LINE_LINEDEVSTATE";
    case tapi::PHONE_STATE:
      return "PHONE_STATE";
    case tapi::LINE_ADDRESSSTATE:
      return "LINE_ADDRESSSTATE";
    default:
      return "MESSAGE " + std::to_string(message);
  }
}

void RecordLineEvent(tapi::HTAPILINE line, tapi::HTAPICALL, tapi::DWORD message,
                     tapi::DWORD_PTR param1, tapi::DWORD_PTR param2, tapi::DWORD_PTR) {
  if (line == nullptr) {  // the create procedure
    // A create gives the provider handle in param1 and the device in param2, a remove the device
    // in param1 and 0 in param2. So (0x5A, 5) is recorded as "LINE_CREATE 5" and (7, 0) as
    // "LINE_REMOVE 7".
    RecordTapiEvent(MessageName(message) + " " + std::to_string(param2 == 0 ? param1 : param2));
    return;
  }
  // An address state names the address, then the state.
  const std::string state = message == tapi::LINE_ADDRESSSTATE ? " " + Hex(param2) : "";
  // Handles are the slot plus 1, so that slot 0 does not get a null handle and pass for the create
  // procedure; subtracting 1 gives the slot back.
  RecordTapiEvent(MessageName(message) + " line " +
                  std::to_string(reinterpret_cast<std::uintptr_t>(line) - 1) + " " + Hex(param1) +
                  state);
}

void RecordPhoneEvent(tapi::HTAPIPHONE phone, tapi::DWORD message, tapi::DWORD_PTR param1,
                      tapi::DWORD_PTR param2, tapi::DWORD_PTR) {
  if (phone == nullptr) {
    RecordTapiEvent(MessageName(message) + " " + std::to_string(param2 == 0 ? param1 : param2));
    return;
  }
  RecordTapiEvent(MessageName(message) + " phone " +
                  std::to_string(reinterpret_cast<std::uintptr_t>(phone) - 1) + " " + Hex(param1));
}

void RecordCompletion(tapi::DWORD requestId, tapi::LONG result) {
  ProviderLinkTest::Completions().emplace_back(requestId, result);
}

void ResetLoad() {
  ResetProviderLifecycleForTest();
  // The store is a process-wide singleton: a case's stations and nodes would reach the next
  // case's enumeration.
  CXeltReg::ResetInstancesForTest();
  // The tables are filled with a marker and not with 0, since device IDs count from 0 and an empty
  // slot would pass for device 0.
  Core().LineDeviceID.fill(kNoDevice);
  Core().PhoneDeviceID.fill(kNoDevice);
  Core().ExtLineDeviceID.fill(kNoDevice);
  Core().ExtPhoneDeviceID.fill(kNoDevice);
  Core().StationSlot.fill(kNoStation);
  Core().NeutralLineFlags.fill(0);
  for (auto& number : Core().StationGroupNumber) number.Clear();
  Core().globalcall_clist_all_nodes.clear();
  LinkLayer().bTimerThreadRunning = false;
  LinkLayer().bDispatchThreadRunning = false;
  Core().lpfnLineCreateProc = nullptr;
  Core().lpfnPhoneCreateProc = nullptr;
  Core().hProvider = nullptr;
}

}  // namespace

void RecordTapiEvent(const std::string& event) { TspTest::TapiEvents().push_back(event); }

TspTest::TspTest() {
  InstallProviderInterfaces();
  InstallStoreChangeSink(&evaluatingRecorder);
  ResetLoad();
  // Comes last, so that whatever the set-up itself records does not reach the test.
  TapiEvents().clear();
}

TspTest::~TspTest() {
  // The tables own the open records; resetting them frees what a case opened, so the next one does
  // not find a line or phone still open.
  for (auto& line : Core().LineTable) line.reset();
  for (auto& phone : Core().PhoneTable) phone.reset();
  ResetLoad();
}

std::vector<std::string>& TspTest::TapiEvents() {
  static std::vector<std::string> events;
  return events;
}

// Joins the events with "; " between them, as in "LINE_CREATE 5; PHONE_REMOVE 7"; no events give
// an empty string.
std::string TspTest::TapiEventsText() {
  std::string text;
  for (const std::string& event : TapiEvents()) text += (text.empty() ? "" : "; ") + event;
  return text;
}

// The caller must keep n within the station arrays. Slot 2 becomes station "102", named "Station
// 2".
void TspTest::ConfigureStations(tapi::DWORD n) {
  Core().XeltCfg.dwSystem = 2;
  Core().XeltCfg.dwPort = 9;
  Core().XeltCfg.dwNumStations = n;
  Core().XeltCfg.dwAsn1QueueMaxInvokePercentage = 80;
  for (tapi::DWORD i = 0; i < n; ++i) {
    std::snprintf(Core().XeltCfg.szStationID[i], kStationIdSize, "%u", 100 + i);
    std::snprintf(Core().XeltCfg.szStationName[i], kStationNameSize, "Station %u", i);
  }
}

tapi::LONG TspTest::InitProvider(tapi::DWORD n) {
  // The callbacks have to be in place before TSPI_providerInit, so that device events raised
  // during the start are recorded too.
  Core().lpfnLineCreateProc = &RecordLineEvent;
  Core().lpfnPhoneCreateProc = &RecordPhoneEvent;
  Core().hProvider = reinterpret_cast<tapi::HPROVIDER>(0x5A);
  return TSPI_providerInit(0x00020002, 1, 0, 0, n, n, &RecordCompletion, nullptr);
}

tapi::LONG TspTest::OpenLineDevice(tapi::DWORD dwDeviceID, tapi::HDRVLINE* hdLine) {
  // An unknown device ends the search at kMaxStations and the open is still tried, so a test can
  // check how the entry point answers it.
  tapi::DWORD slot = 0;
  while (slot < kMaxStations && Core().LineDeviceID[slot] != dwDeviceID) ++slot;
  return TSPI_lineOpen(dwDeviceID, reinterpret_cast<tapi::HTAPILINE>(std::uintptr_t{slot} + 1),
                       hdLine, 0x00020002, &RecordLineEvent);
}

tapi::LONG TspTest::OpenPhoneOfSlot(tapi::DWORD i) {
  auto phone = std::make_unique<PHONE_STRUCTURE>();
  InitPhoneStructure(*phone);
  phone->htPhone = reinterpret_cast<tapi::HTAPIPHONE>(std::uintptr_t{i} + 1);
  phone->lpfnEventProc = &RecordPhoneEvent;
  // Puts the record straight into the table without the phone's open request, and frees any record
  // the slot held before.
  Core().PhoneTable[i] = std::move(phone);
  return 0;
}

void TspTest::OpenLineOfSlot(tapi::DWORD i) {
  auto line = std::make_unique<LINE_STRUCTURE>();
  InitLineStructure(*line, i);
  line->htLine = reinterpret_cast<tapi::HTAPILINE>(std::uintptr_t{i} + 1);
  line->lpfnEventProc = &RecordLineEvent;
  Core().LineTable[i] = std::move(line);
}

tapi::LONG TspTest::GetDevConfig(tapi::DWORD dwDeviceID, const char16_t* deviceClass,
                                 tapi::DWORD totalSize, std::vector<unsigned char>* bytes) {
  // The buffer holds at least a whole VARSTRING even when totalSize is smaller, so the header can
  // be written. With totalSize 4 it has 24 bytes, while dwTotalSize still tells the provider 4.
  bytes->assign(std::max<tapi::DWORD>(totalSize, sizeof(tapi::VARSTRING)), 0);
  auto* config = reinterpret_cast<tapi::VARSTRING*>(bytes->data());
  config->dwTotalSize = totalSize;
  return TSPI_lineGetDevConfig(dwDeviceID, config, deviceClass);
}

}  // namespace korvane::provider
