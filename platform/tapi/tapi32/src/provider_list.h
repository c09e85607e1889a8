// The installed providers: HKLM\Software\Korvane\Telephony\Providers with
// NumProviders, NextProviderID and, for n from 0, ProviderID<n> and
// ProviderFilename<n>. Every change and every read is one step under an
// exclusive lock file beside the host's socket, so processes see one list.
// Safe from any thread and any process.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "korvane/tapi/tapi.h"

namespace korvane::tapi::tapi32 {

struct ProviderEntry {
  DWORD id = 0;
  std::string filename;
};

// Results are TAPI codes: LINEERR_INIFILECORRUPT for an unreadable or
// inconsistent list, LINEERR_OPERATIONFAILED when it cannot be written.
LONG AddProvider(std::string_view filename, DWORD* id);
LONG ListProviders(std::vector<ProviderEntry>* entries);
// LINEERR_INVALPARAM when no provider has that id.
LONG RemoveProvider(DWORD id);

}  // namespace korvane::tapi::tapi32
