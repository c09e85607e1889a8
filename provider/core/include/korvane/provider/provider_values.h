// Provider-wide values: the configuration record every provider function reads, and what the
// provider keeps of TAPI's start-up calls. One instance each, read and written under the
// provider lock (provider_lock.h).
//
// Other names: the extension library is loaded (bExtensionLibraryLoaded) is bExtendedServices;
// the trace library is loaded (bSkivloSupported) is bSkivloLoaded.
#pragma once

#include <atomic>

#include "korvane/provider_config_record/xelt_cfg.h"
#include "korvane/tapi/tspi.h"

namespace korvane::provider {

// The provider's copy of the configuration. Debug output is on (dwTrace 1) from the load of
// the library until a configuration is copied in.
extern XELT_CFG_t XeltCfg;

// Stored by TSPI_providerInit; the only way to complete a TAPI request (asyncCompletion).
extern tapi::ASYNC_COMPLETION lpfnCompletionProc;
extern tapi::DWORD dwLineDeviceIDBase;
extern tapi::DWORD dwPhoneDeviceIDBase;

// Stored by TSPI_providerEnumDevices; LINE_CREATE, PHONE_CREATE, LINE_REMOVE and PHONE_REMOVE
// go through them.
extern tapi::HPROVIDER hProvider;
extern tapi::LINEEVENT lpfnLineCreateProc;
extern tapi::PHONEEVENT lpfnPhoneCreateProc;

// The device-specific extension library was loaded at enumeration; without it there are no
// extended-services devices.
extern bool bExtendedServices;
// The trace formatter library was loaded at enumeration (trace_library.h).
extern bool bSkivloLoaded;

// The configured node type speaks CSTA phase III (every type but 1 and 4). Set when the
// configuration is copied into the provider; read without the lock by the link threads.
extern std::atomic<bool> bPhase3Csta;

}  // namespace korvane::provider
