#include "korvane/provider/provider_values.h"

namespace korvane::provider {

namespace {

constexpr XELT_CFG_t TracingOn() {
  XELT_CFG_t cfg{};
  cfg.dwTrace = 1;
  return cfg;
}

}  // namespace

// Constant-initialised: the record is usable (and traces are on) before any constructor runs.
constinit XELT_CFG_t XeltCfg = TracingOn();

tapi::ASYNC_COMPLETION lpfnCompletionProc = nullptr;
tapi::DWORD dwLineDeviceIDBase = 0;
tapi::DWORD dwPhoneDeviceIDBase = 0;
tapi::HPROVIDER hProvider = nullptr;
tapi::LINEEVENT lpfnLineCreateProc = nullptr;
tapi::PHONEEVENT lpfnPhoneCreateProc = nullptr;
bool bExtendedServices = false;
bool bSkivloLoaded = false;

}  // namespace korvane::provider
