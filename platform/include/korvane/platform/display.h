// Whether the programs with windows can reach a window system, asked before Qt is: Qt ends a
// process that finds none with SIGABRT and advice to reinstall it.
//
// Plain functions over the environment; call them before other threads start.
#pragma once

#include <string_view>

namespace korvane::platform {

// The exit status of a program that needs a display and has none.
inline constexpr int kNoDisplayExitStatus = 2;

// True when DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM is set and not empty: an X server, a
// Wayland compositor, or a Qt platform chosen by hand (offscreen needs no server at all).
bool DisplayConfigured();

// True when a display is configured; else writes one line naming the program and what it
// needs to standard error and returns false.
bool CheckDisplay(std::string_view program);

}  // namespace korvane::platform
