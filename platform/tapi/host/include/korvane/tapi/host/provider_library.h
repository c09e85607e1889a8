// A TAPI service provider loaded by the host, and its table of entry points.
//
// The provider is loaded with dlopen from an absolute path that
// IsTrustedModulePath accepts, and stays loaded for the life of the process
// (its threads may still call back after shutdown). Every entry of the table
// is callable: an export the provider lacks is answered by a stub with
// LINEERR_OPERATIONUNAVAIL (PHONEERR_OPERATIONUNAVAIL for phone functions); a
// missing mandatory export refuses the provider. Loading is safe from any
// thread; the same path loaded twice gives the same library.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "korvane/tapi/tspi.h"

namespace korvane::tapi::host {

struct TspiTable {
#define KORVANE_TSPI(name, kind) decltype(&::TSPI_##name) name = nullptr;
#include "korvane/tapi/host/tspi_functions.inc"
#undef KORVANE_TSPI
};

struct ProviderLibrary {
  std::filesystem::path path;
  void* handle = nullptr;
  TspiTable tspi;
  std::vector<std::string> missing;  // exports answered by the stubs, "TSPI_..." names

  bool Has(const std::string& exportName) const;
};

// LINEERR_NODRIVER with a text in *error for an untrusted path, a library that
// cannot be loaded or a missing mandatory export; else 0.
LONG LoadProvider(const std::filesystem::path& path, ProviderLibrary* library, std::string* error);

// dlopen of a trusted absolute path (never unloaded); null with a text in
// *error otherwise. Also for the UI library and the tapi32 stand-in.
void* LoadTrustedLibrary(const std::filesystem::path& path, std::string* error);

}  // namespace korvane::tapi::host
