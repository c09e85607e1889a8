// The applet's entry points: CPlApplet, and the texts of its string table that CPL_INQUIRE
// names by number. No exception leaves them: the host is C.
#include <algorithm>
#include <cstring>

#include "korvane/applet/applet_strings.h"
#include "korvane/applet/qvrui_app.h"
#include "korvane/cpl/cpl.h"
#include "korvane/platform/file_version_note.h"
#include "korvane/platform/trace.h"

KORVANE_APPLET_NOTE();

using korvane::applet::HWND;
using korvane::applet::LONG;
using korvane::applet::LPARAM;
using korvane::applet::UINT;

// Both handlers only write a trace line and fall through to the final return, so the host gets 0
// after a failure. A new entry point needs the same two handlers, because an exception must not
// unwind into a C host.
extern "C" __attribute__((visibility("default"))) LONG CPlApplet(HWND hwndCPl, UINT uMsg,
                                                                 LPARAM lParam1, LPARAM lParam2) {
  try {
    return korvane::applet::CQVRUIApp::Instance().CPlApplet(hwndCPl, uMsg, lParam1, lParam2);
  } catch (const std::exception& e) {
    korvane::platform::OutputDebugString(std::string("CQVRUIApp::CPlApplet(): ") + e.what() + "\n");
  } catch (...) {
    korvane::platform::OutputDebugString("CQVRUIApp::CPlApplet(): unknown exception\n");
  }
  return 0;
}

extern "C" __attribute__((visibility("default"))) int CPlLoadString(UINT id, char* buffer,
                                                                    int size) {
  // Past this check there is room for at least the terminator, which the catch handler below
  // relies on when it writes buffer[0].
  if (buffer == nullptr || size <= 0) return 0;
  try {
    const QByteArray text = korvane::applet::AppletStringTable()
                                .Load(id, korvane::widgets::CurrentUiLanguage())
                                .toUtf8();
    // Lengths count UTF-8 bytes, with one byte kept for the terminator: a 12-byte text in a buffer
    // of 8 gives min(12, 7), so 7 bytes are copied, buffer[7] ends them and 7 is returned.
    const int length = std::min(static_cast<int>(text.size()), size - 1);
    std::memcpy(buffer, text.constData(), static_cast<std::size_t>(length));
    buffer[length] = '\0';
    return length;
  } catch (...) {
    buffer[0] = '\0';
    return 0;
  }
}
