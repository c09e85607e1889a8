// Provider-wide values: the configuration record every provider function reads, and what the
// provider keeps of TAPI's start-up calls. Members of the core state (core_state.h), read and
// written under the provider lock (provider_lock.h).
//
// Other names: the extension library is loaded (bExtensionLibraryLoaded) is bExtendedServices;
// the trace library is loaded (bSkivloSupported) is bSkivloLoaded.
#pragma once

#include "korvane/provider/core_state.h"

namespace korvane::provider {

// The provider's copy of the configuration. Debug output is on (dwTrace 1) from the load of
// the library until a configuration is copied in.
//   XeltCfg

// Stored by TSPI_providerInit; the only way to complete a TAPI request (asyncCompletion).
//   lpfnCompletionProc
//   dwLineDeviceIDBase
//   dwPhoneDeviceIDBase

// Stored by TSPI_providerEnumDevices; LINE_CREATE, PHONE_CREATE, LINE_REMOVE and PHONE_REMOVE
// go through them.
//   hProvider
//   lpfnLineCreateProc
//   lpfnPhoneCreateProc

// The device-specific extension library was loaded at enumeration; without it there are no
// extended-services devices.
//   bExtendedServices
// The trace formatter library was loaded at enumeration (trace_library.h).
//   bSkivloLoaded

// The configured node type speaks CSTA phase III (every type but 1 and 4). Set when the
// configuration is copied into the provider; read without the lock by the link threads.
//   bPhase3Csta

}  // namespace korvane::provider
