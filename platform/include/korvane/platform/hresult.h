// HRESULT and the Windows error numbers the layers above pass around.
//
// An HRESULT is a signed 32-bit value: negative means failure. Windows error
// numbers (the thread's last error, registry and service results) are small
// positive values; HRESULT_FROM_WIN32 maps them into the Win32 facility.
// Plain values; no state, safe everywhere.
#pragma once

#include <cstdint>

namespace korvane::platform {

using HRESULT = std::int32_t;
using LSTATUS = std::int32_t;  // a Windows error number (ERROR_SUCCESS = 0)

constexpr HRESULT MakeHresult(std::uint32_t bits) { return static_cast<HRESULT>(bits); }
constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = MakeHresult(0x80004001);
inline constexpr HRESULT E_NOINTERFACE = MakeHresult(0x80004002);
inline constexpr HRESULT E_POINTER = MakeHresult(0x80004003);
inline constexpr HRESULT E_ABORT = MakeHresult(0x80004004);
inline constexpr HRESULT E_FAIL = MakeHresult(0x80004005);
inline constexpr HRESULT E_UNEXPECTED = MakeHresult(0x8000FFFF);
inline constexpr HRESULT E_ACCESSDENIED = MakeHresult(0x80070005);
inline constexpr HRESULT E_OUTOFMEMORY = MakeHresult(0x8007000E);
inline constexpr HRESULT E_INVALIDARG = MakeHresult(0x80070057);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = MakeHresult(0x80040110);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = MakeHresult(0x80040111);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = MakeHresult(0x80040154);
inline constexpr HRESULT REGDB_E_WRITEREGDB = MakeHresult(0x80040151);
inline constexpr HRESULT SELFREG_E_CLASS = MakeHresult(0x80040201);
inline constexpr HRESULT CO_E_DLLNOTFOUND = MakeHresult(0x800401F8);
inline constexpr HRESULT CO_E_ERRORINDLL = MakeHresult(0x800401F9);

// Windows error numbers.
inline constexpr LSTATUS ERROR_SUCCESS = 0;
inline constexpr LSTATUS ERROR_FILE_NOT_FOUND = 2;
inline constexpr LSTATUS ERROR_PATH_NOT_FOUND = 3;
inline constexpr LSTATUS ERROR_ACCESS_DENIED = 5;
inline constexpr LSTATUS ERROR_INVALID_HANDLE = 6;
inline constexpr LSTATUS ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr LSTATUS ERROR_INVALID_DATA = 13;
inline constexpr LSTATUS ERROR_WRITE_FAULT = 29;
inline constexpr LSTATUS ERROR_INVALID_PARAMETER = 87;
inline constexpr LSTATUS ERROR_DISK_FULL = 112;
inline constexpr LSTATUS ERROR_FILE_TOO_LARGE = 223;
inline constexpr LSTATUS ERROR_MORE_DATA = 234;
inline constexpr LSTATUS ERROR_NO_MORE_ITEMS = 259;
inline constexpr LSTATUS ERROR_DIRECTORY_NOT_SUPPORTED = 336;
inline constexpr LSTATUS ERROR_BADDB = 1009;
inline constexpr LSTATUS ERROR_KEY_DELETED = 1018;
inline constexpr LSTATUS ERROR_SERVICE_REQUEST_TIMEOUT = 1053;
inline constexpr LSTATUS ERROR_SERVICE_NO_THREAD = 1054;
inline constexpr LSTATUS ERROR_SERVICE_ALREADY_RUNNING = 1056;
inline constexpr LSTATUS ERROR_SERVICE_DISABLED = 1058;
inline constexpr LSTATUS ERROR_SERVICE_DOES_NOT_EXIST = 1060;
inline constexpr LSTATUS ERROR_SERVICE_CANNOT_ACCEPT_CTRL = 1061;
inline constexpr LSTATUS ERROR_SERVICE_NOT_ACTIVE = 1062;
inline constexpr LSTATUS ERROR_FAILED_SERVICE_CONTROLLER_CONNECT = 1063;
inline constexpr LSTATUS ERROR_SERVICE_EXISTS = 1073;
inline constexpr LSTATUS ERROR_INVALID_SERVICE_CONTROL = 1052;
inline constexpr LSTATUS ERROR_INVALID_NAME = 123;
inline constexpr LSTATUS ERROR_ALREADY_EXISTS = 183;
inline constexpr LSTATUS ERROR_PROCESS_ABORTED = 1067;
inline constexpr LSTATUS ERROR_NONE_MAPPED = 1332;
inline constexpr LSTATUS ERROR_NO_SUCH_PRIVILEGE = 1313;
inline constexpr LSTATUS ERROR_NOT_ALL_ASSIGNED = 1300;

// 0x8007xxxx for a Windows error number; 0 stays S_OK, HRESULTs pass unchanged.
constexpr HRESULT HRESULT_FROM_WIN32(LSTATUS error) {
  if (error <= 0) return error;
  return MakeHresult((static_cast<std::uint32_t>(error) & 0xFFFFu) | 0x80070000u);
}

}  // namespace korvane::platform
