// A device-specific extension library for the tests: it records each entry point call, keeps
// the callbacks of the latest selections and runs a test's action on a thread of its own.
// Built once with every entry point and once without each (KORVANE_TEST_EXTENSION_WITHOUT,
// the entry's index).
#include "test_extension.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#ifndef KORVANE_TEST_EXTENSION_WITHOUT
// No entry has index -1, so this default keeps all the entry points and also turns on the type
// checks at the end. A build with 7, for example, lacks only fn_xlt_MonitorStop.
#define KORVANE_TEST_EXTENSION_WITHOUT -1
#endif

namespace korvane::provider {
namespace {

using tapi::BOOL;
using tapi::DWORD;
using tapi::LONG;

// Guards calls and callbacks, but not ownThread. It is not recursive, so no function may call
// Record while holding it.
std::mutex mutex;
// Grows for as long as the library stays loaded; nothing here empties it.
std::vector<std::string> calls;
TestExtensionCallbacks callbacks;
// Must be joined before another start and before the library's statics are destroyed: std::thread
// terminates the program when a joinable thread is overwritten or destroyed.
std::thread ownThread;

void Record(std::string call) {
  std::lock_guard guard(mutex);
  calls.push_back(std::move(call));
}

// Joins the values with commas, so {"3", "A"} gives "3,A". An empty last value still leaves its
// comma.
std::string Arguments(std::initializer_list<std::string> values) {
  std::string text;
  for (const std::string& value : values) text += (text.empty() ? "" : ",") + value;
  return text;
}

// Upper case without prefix or leading zeros: 10 gives "A". A 32-bit value needs at most 8 digits
// and the terminator.
std::string Hex(DWORD value) {
  char text[16];
  std::snprintf(text, sizeof text, "%X", value);
  return text;
}

}  // namespace

extern "C" {

#if KORVANE_TEST_EXTENSION_WITHOUT != 0
// Logs the version in hexadecimal and only whether a lookup was given: switch 3, version 0x10 and
// a null lookup read "fn_xlt_phoneOpenAndSelectExtVersion(3,10,no lookup)".
BOOL fn_xlt_phoneOpenAndSelectExtVersion(DWORD s, DWORD version,
                                         fn_xlt_Async_Completion_t completion,
                                         fn_xlt_EventProc_t event, fn_xlt_CSTAtoMorva_C3_t send,
                                         fn_xlt_GetMorvaIDForDevice_t lookup) {
  Record("fn_xlt_phoneOpenAndSelectExtVersion(" +
         Arguments({std::to_string(s), Hex(version), lookup ? "lookup" : "no lookup"}) + ")");
  // Taken only after Record has released it. One lock spans all the assignments, so a starting
  // thread never copies a half-written set.
  std::lock_guard guard(mutex);
  callbacks.phoneCompletion = completion;
  callbacks.phoneDevSpecific = event;
  callbacks.send = send;
  callbacks.deviceLookup = lookup;
  return 1;
}
#endif

#if KORVANE_TEST_EXTENSION_WITHOUT != 1
// Hands the request id back as the result and calls no completion itself; a test's action can do
// that through the kept callbacks.
LONG fn_xlt_phoneDevSpecific(DWORD s, DWORD requestId, void*, DWORD size) {
  Record("fn_xlt_phoneDevSpecific(" +
         Arguments({std::to_string(s), std::to_string(requestId), std::to_string(size)}) + ")");
  return static_cast<LONG>(requestId);
}
#endif

#if KORVANE_TEST_EXTENSION_WITHOUT != 2
BOOL fn_xlt_lineOpenAndSelectExtVersion(DWORD s, DWORD version,
                                        fn_xlt_Async_Completion_t completion,
                                        fn_xlt_EventProc_t event, fn_xlt_EventProc_t feature,
                                        fn_xlt_CSTAtoMorva_C3_t send,
                                        fn_xlt_GetMorvaIDForDevice_t lookup) {
  Record("fn_xlt_lineOpenAndSelectExtVersion(" +
         Arguments({std::to_string(s), Hex(version), lookup ? "lookup" : "no lookup"}) + ")");
  std::lock_guard guard(mutex);
  callbacks.lineCompletion = completion;
  callbacks.lineDevSpecific = event;
  callbacks.lineDevSpecificFeature = feature;
  // The send and lookup fields are shared with the phone selection, so whichever selection came
  // last supplies them.
  callbacks.send = send;
  callbacks.deviceLookup = lookup;
  return 1;
}
#endif

#if KORVANE_TEST_EXTENSION_WITHOUT != 3
LONG fn_xlt_lineDevSpecific(DWORD s, DWORD requestId, void*, DWORD size) {
  Record("fn_xlt_lineDevSpecific(" +
         Arguments({std::to_string(s), std::to_string(requestId), std::to_string(size)}) + ")");
  return static_cast<LONG>(requestId);
}
#endif

#if KORVANE_TEST_EXTENSION_WITHOUT != 4
// The feature is logged in decimal, between the request id and the size, unlike the versions of
// the selections.
LONG fn_xlt_lineDevSpecificFeature(DWORD s, DWORD requestId, DWORD feature, void*, DWORD size) {
  Record("fn_xlt_lineDevSpecificFeature(" +
         Arguments({std::to_string(s), std::to_string(requestId), std::to_string(feature),
                    std::to_string(size)}) +
         ")");
  return static_cast<LONG>(requestId);
}
#endif

#if KORVANE_TEST_EXTENSION_WITHOUT != 5
// Looks only at whether the pointer is null and never reads or keeps the message.
BOOL fn_xlt_CSTAfromMorva(DWORD s, const codec::CSTAMsg* message) {
  Record("fn_xlt_CSTAfromMorva(" + Arguments({std::to_string(s), message ? "message" : "null"}) +
         ")");
  return 1;
}
#endif

#if KORVANE_TEST_EXTENSION_WITHOUT != 6
// The device must not be null, since it becomes a std::string.
BOOL fn_xlt_MonitorStart(DWORD s, const char* device, const unsigned char* crossRef, DWORD length) {
  std::string octets;
  // Octets are not padded: 0x0A, 0x1B are logged as "A1B". With length 0 crossRef is not read and
  // the text ends in a comma, as in "fn_xlt_MonitorStart(3,801,)".
  for (DWORD i = 0; i < length; ++i) octets += Hex(crossRef[i]);
  Record("fn_xlt_MonitorStart(" + Arguments({std::to_string(s), device, octets}) + ")");
  return 1;
}
#endif

#if KORVANE_TEST_EXTENSION_WITHOUT != 7
BOOL fn_xlt_MonitorStop(DWORD s, const char* device) {
  Record("fn_xlt_MonitorStop(" + Arguments({std::to_string(s), device}) + ")");
  return 1;
}
#endif

#if KORVANE_TEST_EXTENSION_WITHOUT != 8
BOOL fn_xlt_MonitorClear(DWORD s) {
  Record("fn_xlt_MonitorClear(" + std::to_string(s) + ")");
  return 1;
}
#endif

// Replaces the caller's vector with a copy, so later calls do not change what the test holds.
void KorvaneTestExtensionCalls(std::vector<std::string>* out) {
  std::lock_guard guard(mutex);
  *out = calls;
}

// The thread gets its own copy of the callbacks, so a later selection does not affect a running
// action. That copy lasts only as long as the thread's function, while the context is passed as it
// is and must outlive the action.
void KorvaneTestExtensionStartThread(TestExtensionAction action, void* context) {
  TestExtensionCallbacks given;
  {
    // Released before the thread starts, so the action can cause entry point calls that take the
    // same mutex.
    std::lock_guard guard(mutex);
    given = callbacks;
  }
  ownThread = std::thread([action, context, given] { action(&given, context); });
}

void KorvaneTestExtensionJoinThread() {
  // Returns at once when no thread was started or it was already joined. The mutex is not held
  // during the wait, so the action can still reach Record.
  if (ownThread.joinable()) ownThread.join();
}

}  // extern "C"

// The exports have the contract's types.
static_assert(std::is_same_v<decltype(&KorvaneTestExtensionCalls), TestExtensionCallsFunction>);
#if KORVANE_TEST_EXTENSION_WITHOUT == -1
// Checked only in the full build, because naming an entry point that was left out would not
// compile.
static_assert(std::is_same_v<decltype(&fn_xlt_phoneOpenAndSelectExtVersion),
                             fn_xlt_phoneOpenAndSelectExtVersion_t>);
static_assert(std::is_same_v<decltype(&fn_xlt_phoneDevSpecific), fn_xlt_phoneDevSpecific_t>);
static_assert(std::is_same_v<decltype(&fn_xlt_lineOpenAndSelectExtVersion),
                             fn_xlt_lineOpenAndSelectExtVersion_t>);
static_assert(std::is_same_v<decltype(&fn_xlt_lineDevSpecific), fn_xlt_lineDevSpecific_t>);
static_assert(
    std::is_same_v<decltype(&fn_xlt_lineDevSpecificFeature), fn_xlt_lineDevSpecificFeature_t>);
static_assert(std::is_same_v<decltype(&fn_xlt_CSTAfromMorva), fn_xlt_CSTAfromMorva_t>);
static_assert(std::is_same_v<decltype(&fn_xlt_MonitorStart), fn_xlt_MonitorStart_t>);
static_assert(std::is_same_v<decltype(&fn_xlt_MonitorStop), fn_xlt_MonitorStop_t>);
static_assert(std::is_same_v<decltype(&fn_xlt_MonitorClear), fn_xlt_MonitorClear_t>);
#endif

}  // namespace korvane::provider
