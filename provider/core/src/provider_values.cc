#include "korvane/provider/provider_values.h"

namespace korvane::provider {

XELT_CFG_t XeltCfg{};

namespace {

// Debug output is on from the load of the library until a configuration is copied in.
[[maybe_unused]] const bool tracingOnAtLoad = (XeltCfg.dwTrace = 1, true);

}  // namespace

tapi::ASYNC_COMPLETION lpfnCompletionProc = nullptr;
tapi::DWORD dwLineDeviceIDBase = 0;
tapi::DWORD dwPhoneDeviceIDBase = 0;
tapi::HPROVIDER hProvider = nullptr;
tapi::LINEEVENT lpfnLineCreateProc = nullptr;
tapi::PHONEEVENT lpfnPhoneCreateProc = nullptr;
bool bExtendedServices = false;
bool bSkivloLoaded = false;
std::atomic<bool> bPhase3Csta{true};

}  // namespace korvane::provider
