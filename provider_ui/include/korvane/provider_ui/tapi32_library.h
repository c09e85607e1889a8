// The TAPI client library ("tapi32"), loaded for the duration of one entry point: the file
// that HKLM\Software\Korvane\Telephony "Tapi32Library" names, which must be an absolute
// path that the platform's trusted-module check accepts. Functions are found by name; the
// library is closed when the object goes, on every path.
// User-interface thread only.
#pragma once

#include <dlfcn.h>

#include <memory>

#include "korvane/tapi/tapi.h"

namespace korvane::provider_ui {

class Tapi32Library {
 public:
  // None when the setting is missing, not absolute, untrusted, or the file does not load.
  static std::unique_ptr<Tapi32Library> Open();
  ~Tapi32Library();
  Tapi32Library(const Tapi32Library&) = delete;
  Tapi32Library& operator=(const Tapi32Library&) = delete;

  // The function of that name, null when the library has none.
  template <class Function>
  Function* Find(const char* name) const {
    return reinterpret_cast<Function*>(::dlsym(handle_, name));
  }

 private:
  explicit Tapi32Library(void* handle) : handle_(handle) {}
  void* handle_;
};

// The client functions the entry points use, found by name in one library.
struct Tapi32Functions {
  decltype(::lineGetProviderList)* lineGetProviderList = nullptr;
  decltype(::lineInitialize)* lineInitialize = nullptr;
  decltype(::lineNegotiateAPIVersion)* lineNegotiateAPIVersion = nullptr;
  decltype(::lineGetDevCaps)* lineGetDevCaps = nullptr;
  decltype(::lineGetAddressCaps)* lineGetAddressCaps = nullptr;
  decltype(::lineShutdown)* lineShutdown = nullptr;
  decltype(::phoneInitialize)* phoneInitialize = nullptr;
  decltype(::phoneNegotiateAPIVersion)* phoneNegotiateAPIVersion = nullptr;
  decltype(::phoneOpen)* phoneOpen = nullptr;
  decltype(::phoneGetID)* phoneGetID = nullptr;
  decltype(::phoneClose)* phoneClose = nullptr;
  decltype(::phoneShutdown)* phoneShutdown = nullptr;

  explicit Tapi32Functions(const Tapi32Library& library);
};

}  // namespace korvane::provider_ui
