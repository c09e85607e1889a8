// The Control Panel applet interface: the entry point every applet exports, its messages
// and the record CPL_INQUIRE fills. The launcher (korvane-control) and the applets share it.
#pragma once

#include <cstdint>

namespace korvane::applet {

using HWND = void*;  // the launcher's window, null when it has none
using UINT = std::uint32_t;
using LPARAM = std::intptr_t;
using LONG = std::int32_t;

inline constexpr UINT CPL_INIT = 1;
inline constexpr UINT CPL_GETCOUNT = 2;
inline constexpr UINT CPL_INQUIRE = 3;
inline constexpr UINT CPL_SELECT = 4;
inline constexpr UINT CPL_DBLCLK = 5;
inline constexpr UINT CPL_STOP = 6;
inline constexpr UINT CPL_EXIT = 7;
inline constexpr UINT CPL_NEWINQUIRE = 8;
inline constexpr UINT CPL_STARTWPARMS = 9;

// What CPL_INQUIRE writes for one applet: resource ids of its icon, name and description.
struct CPLINFO {
  int idIcon;
  int idName;
  int idInfo;
  LPARAM lData;
};

using APPLET_PROC = LONG (*)(HWND hwndCPl, UINT uMsg, LPARAM lParam1, LPARAM lParam2);

// The name of the entry point.
inline constexpr const char* kAppletEntryName = "CPlApplet";

// The applet's numbered texts, which CPL_INQUIRE's ids name (a resource string load): copies
// the UTF-8 text of `id`, cut to size - 1 bytes and ended by a NUL, and returns its length;
// 0 when there is no such text.
using LOADSTRING_PROC = int (*)(UINT id, char* buffer, int size);
inline constexpr const char* kAppletStringsEntryName = "CPlLoadString";

}  // namespace korvane::applet
