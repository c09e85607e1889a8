// The dispatch thread: it creates the 64 link objects, so every event of every link object
// arrives on it, and runs its event loop until it is stopped. Handlers run one at a time;
// the stop ends the loop at the next handler boundary and leaves queued events unhandled.
// The first line open starts it, provider shutdown stops it.
//
// Thread rules: CreateDispatchThread and ReleaseDispatchThread are called by one thread at
// a time with the provider lock released (the release waits for the thread).
#pragma once

#include <atomic>
#include <optional>

#include "korvane/tapi/tapi.h"

namespace korvane::provider {

using tapi::BOOL;
using tapi::DWORD;

inline constexpr DWORD kDispatchExitNormal = 0;
inline constexpr DWORD kDispatchExitNoLinkObject = 2;

// Starts the thread; FALSE when it could not be started (or one is already started). The
// caller then waits for it with WaitForDispatchThreadRunning (dwCreateDispatchThreadTimeOut).
BOOL CreateDispatchThread();
// True once all 64 link objects exist, waiting at most `milliseconds` on the clock.
bool WaitForDispatchThreadRunning(DWORD milliseconds);
// Stops the thread, waiting at most dwReleaseDispatchThreadTimeOut ms; the link events it
// still delivers (the link server hands over several per delivery) are dropped unhandled
// from then on. A thread that does not end in time gets warning 2006
// "ReleaseDispatchThread" and is left to itself, its link objects unreleased until it ends.
void ReleaseDispatchThread();

// Set by the thread when it starts, cleared by ReleaseDispatchThread; the line open starts
// a thread only while it is clear.
// member of the link layer state (link_layer_state.h): bDispatchThreadRunning
bool DispatchThreadStarted();

// The load address of the link server's library (libkorvane-asn1.so); 0 when not loaded.
std::uintptr_t LinkServerLoadAddress();

// For tests: the thread's end and its exit code (none while it runs).
bool WaitForDispatchThreadEndForTest(DWORD milliseconds);
std::optional<DWORD> DispatchThreadExitCodeForTest();

}  // namespace korvane::provider
