// A desktop of a test program's own: an Xvfb server on a free display and openbox as its
// window manager, for what only a real window manager shows (which window stands above
// which). Both end with the object. The X server's view is read with xprop (x11-utils).
#pragma once

#include <sys/types.h>

#include <QTest>
#include <QWidget>
#include <filesystem>
#include <string>
#include <vector>

namespace korvane::testing {

class DesktopSession {
 public:
  // Starts Xvfb and openbox, their files and logs under `home` (an absolute path); ready()
  // tells whether both run.
  explicit DesktopSession(const std::filesystem::path& home);
  ~DesktopSession();
  DesktopSession(const DesktopSession&) = delete;
  DesktopSession& operator=(const DesktopSession&) = delete;

  bool ready() const { return ready_; }
  // Why the desktop is not ready ("Xvfb is not installed", ...).
  const std::string& why() const { return why_; }
  // ":<n>", for DISPLAY.
  const std::string& display() const { return display_; }

  // The managed client windows from the bottom up (_NET_CLIENT_LIST_STACKING).
  std::vector<unsigned long> Stacking() const;
  // The atoms of a window's _NET_WM_STATE ("_NET_WM_STATE_ABOVE", ...).
  std::vector<std::string> WindowState(unsigned long window) const;

 private:
  bool StartServer(const std::filesystem::path& home);
  bool StartWindowManager(const std::filesystem::path& home);
  std::string Property(const std::string& target, const char* name) const;

  pid_t server_ = -1;
  pid_t windowManager_ = -1;
  bool ready_ = false;
  std::string why_;
  std::string display_;
};

// True once `condition` holds, with Qt's events delivered meanwhile; false after `ms`
// milliseconds of real time (the X server and the window manager are processes of their
// own, which the platform clock does not drive).
template <class Condition>
bool WaitForDesktop(Condition condition, int ms = 10000) {
  return QTest::qWaitFor(condition, ms);
}

// Whether the window manager stacks `upper` above `lower` (both managed).
bool StandsAbove(const DesktopSession& desktop, QWidget& upper, QWidget& lower);
// Whether the window carries _NET_WM_STATE_ABOVE.
bool StaysOnTop(const DesktopSession& desktop, QWidget& window);
// The screen (SaveScreenScreenshot) once both windows are drawn: a window is drawn only
// when it is exposed, and a screenshot taken before shows it black.
void SaveScreenOnceDrawn(QWidget& upper, QWidget& lower, const char* name);

// Ends the modal window that runs when it goes, so that a failed expectation in a step of a
// real modal run never leaves the test waiting for a user.
struct EndsModalOnExit {
  ~EndsModalOnExit();
};

// The desktop of a program built on the desktop test main; null when none could be started,
// and why not.
DesktopSession* TestDesktop();
const std::string& NoTestDesktopReason();

}  // namespace korvane::testing

// In a test case: the desktop, or the case skips saying why there is none.
#define KORVANE_DESKTOP_OR_SKIP(desktop)                                           \
  ::korvane::testing::DesktopSession* desktop = ::korvane::testing::TestDesktop(); \
  if (desktop == nullptr)                                                          \
  GTEST_SKIP() << "no desktop: " << ::korvane::testing::NoTestDesktopReason()
