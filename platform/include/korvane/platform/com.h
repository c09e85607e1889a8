// Creating COM-like objects by class id, and registering in-process servers.
//
// Only in-process classes exist. A class is registered under
// HKEY_CLASSES_ROOT\CLSID\{clsid}\InprocServer32, whose default value names a
// shared library by absolute path. Creation loads it with dlopen (kept loaded
// for the life of the process), asks its exported
//   extern "C" HRESULT DllGetClassObject(const CLSID&, const IID&, void**)
// for the class factory and lets the factory create the object. Nothing is
// loaded from a path that is relative, not a regular file, or writable by
// group or others (the file or its directory), or owned by another user than
// root or the caller.
//
// Thread rules: every function is safe from any thread.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "korvane/platform/unknown.h"

namespace korvane::platform {

// REGDB_E_CLASSNOTREG when the class is not registered, E_ACCESSDENIED for an
// untrusted library path, CO_E_DLLNOTFOUND when it cannot be loaded,
// CO_E_ERRORINDLL when it lacks DllGetClassObject, else the factory's result.
HRESULT CoGetClassObject(const CLSID& clsid, const IID& iid, void** object);
HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, const IID& iid, void** object);

// What DllRegisterServer writes for one class; empty texts are left out.
struct InprocServerRegistration {
  CLSID clsid;
  std::string description;                  // default value of the class and ProgID keys
  std::string prog_id;                      // e.g. "Asn1.Asn1Connection.1"
  std::string version_independent_prog_id;  // e.g. "Asn1.Asn1Connection"
  std::string threading_model = "Both";
  std::optional<GUID> type_library;
  bool programmable = false;     // writes the empty key Programmable
  std::filesystem::path module;  // absolute path of the shared library
};

// Writes HKCR\<ProgID> (default, CLSID), HKCR\<VersionIndependentProgID>
// (default, CLSID, CurVer) and HKCR\CLSID\{clsid}, which is removed and
// written anew. SELFREG_E_CLASS when a registry write fails.
HRESULT RegisterInprocServer(const InprocServerRegistration& registration);
// Removes the two ProgID keys and HKCR\CLSID\{clsid}; HKCR\CLSID stays.
HRESULT UnregisterInprocServer(const InprocServerRegistration& registration);

// The absolute path of the shared library (or program) that contains `address`.
std::filesystem::path ModulePathOf(const void* address);
// True when a library at `path` may be loaded (see above).
bool IsTrustedModulePath(const std::filesystem::path& path);

}  // namespace korvane::platform
