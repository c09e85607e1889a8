// CCstaCapiLibrary: the CAPI 2.0 library of an ISDN S0 link, loaded by name at run time,
// with its ten entry points.
//
// The configured name is a bare file name (no '/'). It is looked for first in the CAPI
// directory of the link server's settings (HKLM\Software\Korvane\Asn1, value
// "CapiDirectory", an absolute path whose file must pass the trusted-module check), then
// in the system's library search path. An empty name, and the Windows name "CAPI2032.DLL"
// in any letter case, stand for the Linux CAPI library, libcapi20.so.3.
//
// Thread rules: one owner; Load and Unload are not called concurrently with the entry
// points.
#pragma once

#include <string>
#include <string_view>

#include "capi_abi.h"
#include "korvane/link/hresult.h"

namespace korvane::link {

class CCstaCapiLibrary {
 public:
  static constexpr std::string_view kWindowsName = "CAPI2032.DLL";
  static constexpr std::string_view kLinuxName = "libcapi20.so.3";
  static constexpr std::string_view kSettingsKey = "Software\\Korvane\\Asn1";
  static constexpr std::string_view kDirectoryValue = "CapiDirectory";

  // Windows error numbers of a failed load.
  static constexpr HRESULT kBadName = 123;       // ERROR_INVALID_NAME
  static constexpr HRESULT kNotFound = 126;      // ERROR_MOD_NOT_FOUND
  static constexpr HRESULT kEntryMissing = 127;  // ERROR_PROC_NOT_FOUND

  CCstaCapiLibrary() = default;
  ~CCstaCapiLibrary() { Unload(); }
  CCstaCapiLibrary(const CCstaCapiLibrary&) = delete;
  CCstaCapiLibrary& operator=(const CCstaCapiLibrary&) = delete;

  // The file name the configured name stands for; kBadName for anything but a bare name.
  static HRESULT FileNameFor(std::string_view configured, std::string* fileName);

  // Loads the library and resolves every entry point; on failure nothing stays loaded.
  HRESULT Load(std::string_view configured);
  void Unload();
  bool IsLoaded() const { return handle_ != nullptr; }
  // Where the loaded library was found (the path given to the loader).
  const std::string& LoadedFrom() const { return loadedFrom_; }

  capi::IsInstalledFn isInstalled = nullptr;
  capi::RegisterFn registerApplication = nullptr;
  capi::ReleaseFn release = nullptr;
  capi::PutMessageFn putMessage = nullptr;
  capi::GetMessageFn getMessage = nullptr;
  capi::WaitForMessageFn waitForMessage = nullptr;
  capi::GetManufacturerFn getManufacturer = nullptr;
  capi::GetVersionFn getVersion = nullptr;
  capi::GetSerialNumberFn getSerialNumber = nullptr;
  capi::GetProfileFn getProfile = nullptr;

 private:
  bool ResolveEntryPoints();

  void* handle_ = nullptr;
  std::string loadedFrom_;
};

}  // namespace korvane::link
