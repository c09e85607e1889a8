// The fixture of the provider's entry-point tests: the bridge's fixture (provider values,
// tables, link state, fake clock, events and traces captured, the configuration client over
// the store's stubs, an extension directory) with the provider back at a fresh load around
// each case, and TAPI's create, line and phone callbacks recorded as text:
//   "LINE_CREATE 5", "PHONE_REMOVE 7", "LINE_LINEDEVSTATE line 3 100000", "PHONE_STATE phone 3
//   400000", "LINE_ADDRESSSTATE line 3 0 100"
// (device events name the handle the test gave, the station slot).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "extension_fixture.h"
#include "korvane/provider_config_record/xelt_cfg.h"
#include "korvane/provider_tsp/lifecycle_state.h"
#include "korvane/tapi/tspi.h"

namespace korvane::provider {

class TspTest : public ExtensionTest {
 public:
  static std::vector<std::string>& TapiEvents();
  static std::string TapiEventsText();

 protected:
  TspTest();
  ~TspTest() override;

  // n stations "100", "101", ... named "Station 0", ...; node type 2 over TCP/IP.
  static void ConfigureStations(tapi::DWORD n);
  // providerInit as the host calls it after an enumeration of n devices, bases 0, with the
  // create callbacks stored as enumeration stores them.
  static tapi::LONG InitProvider(tapi::DWORD n);
  // TSPI_lineOpen of the device with handle = slot + 1 (its events are recorded).
  static tapi::LONG OpenLineDevice(tapi::DWORD dwDeviceID, tapi::HDRVLINE* hdLine);
  static tapi::LONG OpenPhoneOfSlot(tapi::DWORD i);
  // The record an open of slot i's line leaves (no threads, link or monitor), its events
  // recorded; handle = slot + 1.
  static void OpenLineOfSlot(tapi::DWORD i);

  // lineGetDevConfig into a buffer of totalSize bytes; the bytes.
  static tapi::LONG GetDevConfig(tapi::DWORD dwDeviceID, const char16_t* deviceClass,
                                 tapi::DWORD totalSize, std::vector<unsigned char>* bytes);

  // The lifecycle of the case alone: each case starts the provider as after a fresh load.
  ScopedState<LifecycleState, &InstallLifecycleState> lifecycle_;
};

}  // namespace korvane::provider
