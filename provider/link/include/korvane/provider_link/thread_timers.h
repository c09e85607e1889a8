// The provider's second-granular countdown timers and the timer thread that ticks them, and
// TimeOut, the action of each timer, which is also the one place of link-loss handling: the
// connector's disconnect, a send that finds the link closed and the release handlers call it
// with the switch's heartbeat id.
//
// Timer ids: 1 consistency check, 2 link and monitor re-establishment, 7 + dwSwitchID
// (7 .. 70) the heartbeat of each switch.
//
// Thread rules: the table is guarded by the provider lock, which the tick holds while it
// walks the table and leaves around each TimeOut. TimeOut may run on any thread.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>

#include "korvane/tapi/tapi.h"

namespace korvane::provider {

using tapi::BOOL;
using tapi::DWORD;

inline constexpr DWORD TIMERMSG_GARBAGE = 1;
inline constexpr DWORD TIMERMSG_REESTABLISH = 2;
inline constexpr DWORD TIMERMSG_HEARTBEAT = 7;  // plus dwSwitchID
inline constexpr DWORD kThreadTimerCount = 70;

struct THREAD_TIMER_ENTRY {
  DWORD dwTimerID = 0;  // 0 = not armed
  std::int32_t dwSecondsLeft = 0;
};
// Entry n - 1 belongs to timer id n.
// member of the link layer state (link_layer_state.h): ThreadTimerTable

// Timer 1 was armed once after a link came up; later set-ups leave it alone.
// member of the link layer state (link_layer_state.h): bGarbageTimerArmed

// Arms (or re-arms) the timer with milliseconds / 1000 seconds; FALSE for an id outside
// 1 .. 70.
BOOL SetThreadTimer(DWORD id, DWORD milliseconds);
BOOL DeleteThreadTimer(DWORD id);

// One tick: every armed timer counts down one second, in id order; one that reaches 0 or
// less is cleared and its TimeOut runs with the lock left. A timer armed with n seconds
// (n >= 1) runs out at the n-th tick, one armed with less than 1000 ms at the next.
void ThreadTimerTick();

// The action of timer `id`.
void TimeOut(DWORD id);

// ---- the timer thread: a tick 1000 ms (on the platform clock) after the previous one ended.
// Clears the table and starts the thread; FALSE when it could not be started.
BOOL CreateTimerThread();
// True once the thread runs, waiting at most `milliseconds` for it.
bool WaitForTimerThreadRunning(DWORD milliseconds);
// Stops the thread, waiting at most dwReleaseTimerThreadTimeOut ms; a thread that does not
// end in time gets warning 2006 "ReleaseTimerThread" and is left to itself.
void ReleaseTimerThread();
// Set by the thread when it starts, cleared by ReleaseTimerThread.
// member of the link layer state (link_layer_state.h): bTimerThreadRunning
bool TimerThreadStarted();
// The thread's exit code once it ended, none while it runs or when there is none.
std::optional<DWORD> TimerThreadExitCodeForTest();

}  // namespace korvane::provider
