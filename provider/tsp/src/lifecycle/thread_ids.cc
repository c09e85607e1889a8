/*
 * Reports the calling process's and thread's kernel ids as TAPI DWORDs.
 */
#include "korvane/provider_tsp/thread_ids.h"

#include <unistd.h>

namespace korvane::provider {

tapi::DWORD CurrentProcessId() { return static_cast<tapi::DWORD>(::getpid()); }
tapi::DWORD CurrentThreadId() { return static_cast<tapi::DWORD>(::gettid()); }

}  // namespace korvane::provider
