// The controls of the test extension library (libkorvane-test-extension.so and its builds
// that each lack one entry point), which the tests reach through the loaded copy's handle.
#pragma once

#include <string>
#include <vector>

#include "korvane/provider_extension/extension_entry_points.h"

namespace korvane::provider {

// The callbacks the library was handed by its latest line and phone selection.
struct TestExtensionCallbacks {
  fn_xlt_Async_Completion_t lineCompletion = nullptr;
  fn_xlt_EventProc_t lineDevSpecific = nullptr;
  fn_xlt_EventProc_t lineDevSpecificFeature = nullptr;
  fn_xlt_Async_Completion_t phoneCompletion = nullptr;
  fn_xlt_EventProc_t phoneDevSpecific = nullptr;
  fn_xlt_CSTAtoMorva_C3_t send = nullptr;
  fn_xlt_GetMorvaIDForDevice_t deviceLookup = nullptr;
};

extern "C" {
// Every entry point call so far, e.g. "fn_xlt_MonitorClear(3)".
using TestExtensionCallsFunction = void (*)(std::vector<std::string>* calls);
// Runs action(callbacks, context) on a thread of the library's own; the join waits for it.
using TestExtensionAction = void (*)(const TestExtensionCallbacks* callbacks, void* context);
using TestExtensionStartThreadFunction = void (*)(TestExtensionAction action, void* context);
using TestExtensionJoinThreadFunction = void (*)();
}

inline constexpr const char* kTestExtensionCalls = "KorvaneTestExtensionCalls";
inline constexpr const char* kTestExtensionStartThread = "KorvaneTestExtensionStartThread";
inline constexpr const char* kTestExtensionJoinThread = "KorvaneTestExtensionJoinThread";

}  // namespace korvane::provider
