// The TUISPIDLLCALLBACK that a host hands to a provider's UI library: it
// passes (object id, object type, bytes) to the running TAPI host, which
// calls the provider's TSPI_providerGenericDialogData and returns its result.
// LINEERR_OPERATIONFAILED when no host answers, LINEERR_INVALPARAM for more
// than kMaxFrameBody bytes or null params with a size. Safe from any thread
// but the host's own loop thread, which answers it.
#pragma once

#include "korvane/tapi/tspi.h"

namespace korvane::tapi::client {

LONG UiCallbackToHost(DWORD_PTR dwObjectID, DWORD dwObjectType, LPVOID lpParams, DWORD dwSize);

}  // namespace korvane::tapi::client
