// The provider's core state in one object: the configuration record and what the provider
// keeps of TAPI's start-up calls, the device tables, the invoke table, the call data list
// and the provider lock. The members keep the names the provider's functions have always
// used; what each one means is told at its type's header (provider_values.h,
// device_tables.h, invoke_table.h, call_data_list.h, provider_lock.h).
//
// One instance serves the loaded provider; Core() gives it. The library's load makes one,
// a test installs a fresh one per case (InstallCoreState) and so starts from the state of a
// fresh load.
#pragma once

#include <atomic>
#include <list>
#include <memory>

#include "korvane/platform/recursive_lock.h"
#include "korvane/provider/call_data_list.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/invoke_table.h"
#include "korvane/provider_config_record/xelt_cfg.h"
#include "korvane/tapi/tspi.h"

namespace korvane::provider {

template <typename Table>
constexpr Table FilledTable(DWORD value) {
  Table table{};
  table.fill(value);
  return table;
}

struct CoreState {
  CoreState();
  CoreState(const CoreState&) = delete;
  CoreState& operator=(const CoreState&) = delete;

  // ---- the configuration and TAPI's start-up values (provider_values.h)
  XELT_CFG_t XeltCfg{};
  tapi::ASYNC_COMPLETION lpfnCompletionProc = nullptr;
  tapi::DWORD dwLineDeviceIDBase = 0;
  tapi::DWORD dwPhoneDeviceIDBase = 0;
  tapi::HPROVIDER hProvider = nullptr;
  tapi::LINEEVENT lpfnLineCreateProc = nullptr;
  tapi::PHONEEVENT lpfnPhoneCreateProc = nullptr;
  bool bExtendedServices = false;
  bool bSkivloLoaded = false;
  std::atomic<bool> bPhase3Csta{true};

  // ---- the lines, phones and calls (device_tables.h, invoke_table.h, call_data_list.h)
  PerStation<std::unique_ptr<LINE_STRUCTURE>> LineTable;
  PerStation<std::unique_ptr<PHONE_STRUCTURE>> PhoneTable;
  PerSwitch<std::unique_ptr<EXT_LINE_STRUCTURE>> ExtLineTable;
  PerSwitch<std::unique_ptr<EXT_PHONE_STRUCTURE>> ExtPhoneTable;
  PerStation<DWORD> LineDeviceID = FilledTable<PerStation<DWORD>>(kNoDevice);
  PerStation<DWORD> PhoneDeviceID = FilledTable<PerStation<DWORD>>(kNoDevice);
  PerSwitch<DWORD> ExtLineDeviceID = FilledTable<PerSwitch<DWORD>>(kNoDevice);
  PerSwitch<DWORD> ExtPhoneDeviceID = FilledTable<PerSwitch<DWORD>>(kNoDevice);
  PerStation<DWORD> StationSwitchID = FilledTable<PerStation<DWORD>>(kNoSwitch);
  PerStation<FixedText<kStationIdSize>> StationGroupNumber;
  PerStation<DWORD> StationSlot = FilledTable<PerStation<DWORD>>(kNoStation);
  PerStation<DWORD> NeutralLineFlags{};
  InvokeIdTable InvokeIDtable;
  std::list<GLOBALCALL_CLIST_ENTRY> globalcall_clist_all_nodes;

  // ---- the provider lock (provider_lock.h)
  platform::RecursiveLock CRITICALSECTIONFORALLTSPIAPI;
};

// The instance in use.
CoreState& Core();
// Makes `state` the instance in use (null: the one made at load); the caller keeps it alive
// while it is installed and installs it before any provider thread runs.
void InstallCoreState(CoreState* state);

}  // namespace korvane::provider
