// lineAddProvider, lineGetProviderList and lineRemoveProvider with their TAPI
// signatures, over the provider list.
#include <cstring>

#include "korvane/tapi/tapi.h"
#include "provider_list.h"

using namespace korvane::tapi;
using korvane::tapi::tapi32::ProviderEntry;

#define KORVANE_EXPORT __attribute__((visibility("default")))

namespace {

constexpr DWORD kLowestApiVersion = 0x00010004;  // the first version with a provider list
constexpr DWORD kHighestApiVersion = TAPI_CURRENT_VERSION;

// Fixed part always, the entries and their names only when all fit.
void FillProviderList(const std::vector<ProviderEntry>& entries, LPLINEPROVIDERLIST list) {
  // Read before the structure is filled, since it is the one field the caller supplies. The memset
  // below starts just behind it for the same reason.
  const DWORD total = list->dwTotalSize;
  const DWORD entriesSize = static_cast<DWORD>(entries.size() * sizeof(LINEPROVIDERENTRY));
  // Space for the fixed part, one slot per provider and each name with its terminating zero. Names
  // of 8 and 5 characters add 9 + 6 = 15 bytes to the two slots.
  DWORD needed = sizeof(LINEPROVIDERLIST) + entriesSize;
  for (const ProviderEntry& entry : entries)
    needed += static_cast<DWORD>(entry.filename.size() + 1);
  std::memset(reinterpret_cast<std::uint8_t*>(list) + sizeof(DWORD), 0,
              sizeof(LINEPROVIDERLIST) - sizeof(DWORD));
  list->dwNeededSize = needed;
  list->dwUsedSize = sizeof(LINEPROVIDERLIST);
  // A buffer that is too small is still a success: the caller sees dwNeededSize above dwTotalSize,
  // finds zero providers and can call again with a larger one.
  if (needed > total) return;
  auto* base = reinterpret_cast<std::uint8_t*>(list);
  auto* slots = reinterpret_cast<LINEPROVIDERENTRY*>(base + sizeof(LINEPROVIDERLIST));
  // Names start right behind the last slot. In the example above the second name begins 9 bytes
  // after the first, and at ends equal to needed.
  DWORD at = sizeof(LINEPROVIDERLIST) + entriesSize;
  for (std::size_t n = 0; n < entries.size(); ++n) {
    const DWORD size = static_cast<DWORD>(entries[n].filename.size() + 1);
    slots[n] = LINEPROVIDERENTRY{entries[n].id, size, at};
    std::memcpy(base + at, entries[n].filename.c_str(), size);
    at += size;
  }
  list->dwNumProviders = static_cast<DWORD>(entries.size());
  list->dwProviderListSize = entriesSize;
  list->dwProviderListOffset = sizeof(LINEPROVIDERLIST);
  list->dwUsedSize = needed;
}

}  // namespace

extern "C" {

KORVANE_EXPORT LONG lineAddProvider(LPCSTR lpszProviderFilename, HWND,
                                    LPDWORD lpdwPermanentProviderID) {
  if (lpszProviderFilename == nullptr || lpdwPermanentProviderID == nullptr) {
    return LINEERR_INVALPOINTER;
  }
  // An empty name is a bad parameter rather than a bad pointer. The name is not otherwise checked
  // here, so a file that does not exist can be listed.
  if (*lpszProviderFilename == '\0') return LINEERR_INVALPARAM;
  return tapi32::AddProvider(lpszProviderFilename, lpdwPermanentProviderID);
}

KORVANE_EXPORT LONG lineGetProviderList(DWORD dwAPIVersion, LPLINEPROVIDERLIST lpProviderList) {
  if (dwAPIVersion < kLowestApiVersion || dwAPIVersion > kHighestApiVersion) {
    return LINEERR_INCOMPATIBLEAPIVERSION;
  }
  if (lpProviderList == nullptr) return LINEERR_INVALPOINTER;
  // FillProviderList writes the whole fixed part without looking at the size, so anything smaller
  // has to be turned away before it is called.
  if (lpProviderList->dwTotalSize < sizeof(LINEPROVIDERLIST)) return LINEERR_STRUCTURETOOSMALL;
  std::vector<ProviderEntry> entries;
  if (LONG result = tapi32::ListProviders(&entries); result != 0) return result;
  FillProviderList(entries, lpProviderList);
  return 0;
}

KORVANE_EXPORT LONG lineRemoveProvider(DWORD dwPermanentProviderID, HWND) {
  return tapi32::RemoveProvider(dwPermanentProviderID);
}

}  // extern "C"
