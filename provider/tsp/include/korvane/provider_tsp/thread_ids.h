// The process and thread ids the provider's start-up events and traces name.
#pragma once

#include "korvane/tapi/tapi.h"

namespace korvane::provider {

tapi::DWORD CurrentProcessId();
tapi::DWORD CurrentThreadId();

}  // namespace korvane::provider
