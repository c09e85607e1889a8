/*
 * Runs a private X desktop for tests and answers questions about its windows. The constructor
 * checks the programs and the folder, then starts Xvfb, whose display number openbox and xprop
 * need, and then openbox; a step that fails leaves its reason in why_ and ready_ false. Window
 * queries run xprop as a separate process and parse its text, so they show what the X server
 * holds, not Qt's own idea of it. Destruction stops the processes in reverse order, the window
 * manager before its server.
 */
#include "korvane/ui_testing/desktop_session.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "korvane/ui_testing/ui_controls.h"

namespace korvane::testing {
namespace {

bool OnPath(const char* program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    // An empty PATH entry is skipped, not taken as the current directory.
    if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

// In a child: it ends with the test program, however that ends (a crash or an abort runs no
// destructor), and its standard output and error go to a file of its own.
void PrepareChild(const std::filesystem::path& log) {
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // Without a log file the child goes on with the test program's own output.
  if (fd < 0) return;
  dup2(fd, STDOUT_FILENO);
  dup2(fd, STDERR_FILENO);
  close(fd);
}

void Stop(pid_t& pid) {
  // Keeps the -1 of a failed fork or an earlier Stop away from kill, where it would mean every
  // process the user may signal.
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  int status = 0;
  for (int i = 0; i < 200 && waitpid(pid, &status, WNOHANG) == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The loop gives the process about two seconds (200 waits of 10 ms). If it was reaped there,
  // this call returns -1, not 0, so no SIGKILL goes to a pid that may be in use again.
  if (waitpid(pid, &status, WNOHANG) == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  pid = -1;
}

// What a command printed on its standard output.
std::string Output(const std::string& command) {
  std::string text;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
    pclose(pipe);
  }
  return text;
}

// The values after "# " of xprop's "NAME(TYPE): ... # a, b, c" line, or after " = ".
std::vector<std::string> Values(const std::string& line) {
  std::vector<std::string> values;
  std::size_t start = line.find("# ");
  // "_NET_WM_STATE(ATOM) = A, B" has no "# ", so start falls on " = " and then moves three on,
  // giving A and B. A line with neither mark gives an empty list.
  start = start != std::string::npos ? start + 2 : line.find(" = ");
  if (start == std::string::npos) return values;
  if (line.compare(start, 3, " = ") == 0) start += 3;
  std::stringstream items(line.substr(start));
  for (std::string item; std::getline(items, item, ',');) {
    const std::size_t first = item.find_first_not_of(" \n");
    const std::size_t last = item.find_last_not_of(" \n");
    if (first != std::string::npos) values.push_back(item.substr(first, last - first + 1));
  }
  return values;
}

}  // namespace

DesktopSession::DesktopSession(const std::filesystem::path& home) {
  // Checked before any fork: a missing program would otherwise show only as a child that exits and
  // a start that fails.
  for (const char* program : {"Xvfb", "openbox", "xprop"}) {
    if (!OnPath(program)) {
      why_ = std::string(program) + " is not installed";
      return;
    }
  }
  std::error_code error;
  std::filesystem::create_directories(home, error);
  if (!home.is_absolute() || !std::filesystem::is_directory(home)) {
    why_ = "no folder for the desktop's files";
    return;
  }
  ready_ = StartServer(home) && StartWindowManager(home);
}

DesktopSession::~DesktopSession() {
  Stop(windowManager_);
  Stop(server_);
}

// Xvfb chooses a free display itself and writes its number once it takes connections.
bool DesktopSession::StartServer(const std::filesystem::path& home) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) {
    why_ = "no pipe for Xvfb";
    return false;
  }
  server_ = fork();
  if (server_ == 0) {
    close(pipeFds[0]);
    PrepareChild(home / "xvfb.log");
    const std::string fd = std::to_string(pipeFds[1]);
    // The pipe's write end stays open across exec for -displayfd. -noreset keeps the server from
    // resetting when its last client leaves, which a short xprop run can be.
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
           "tcp", "-noreset", static_cast<char*>(nullptr));
    // _exit skips the exit handlers and the unflushed stdio buffers that the child copied from the
    // test program.
    _exit(127);
  }
  // With the parent's write end closed, an Xvfb that dies gives end of file at once instead of a
  // ten-second poll. Reading "99" and a newline makes display_ ":99".
  close(pipeFds[1]);
  std::string number;
  pollfd readable{pipeFds[0], POLLIN, 0};
  while (server_ > 0 && poll(&readable, 1, 10000) > 0) {
    char c = 0;
    if (read(pipeFds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(pipeFds[0]);
  if (number.empty()) {
    why_ = "Xvfb did not start";
    return false;
  }
  display_ = ":" + number;
  return true;
}

// openbox, with its configuration and cache under `home`, ready once it names itself on the
// root window.
bool DesktopSession::StartWindowManager(const std::filesystem::path& home) {
  windowManager_ = fork();
  if (windowManager_ == 0) {
    PrepareChild(home / "openbox.log");
    setenv("DISPLAY", display_.c_str(), 1);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
    _exit(127);
  }
  for (int i = 0; i < 500; ++i) {
    // Both properties must be present, the second being the one Stacking reads. The pauses alone
    // allow ten seconds (500 times 20 ms).
    if (Property("-root", "_NET_SUPPORTING_WM_CHECK").find("window id") != std::string::npos &&
        Property("-root", "_NET_CLIENT_LIST_STACKING").find("(WINDOW)") != std::string::npos) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  why_ = "openbox did not start";
  return false;
}

std::string DesktopSession::Property(const std::string& target, const char* name) const {
  return Output("xprop -display " + display_ + " " + target + " " + name + " 2>/dev/null");
}

std::vector<unsigned long> DesktopSession::Stacking() const {
  std::vector<unsigned long> windows;
  for (const std::string& value : Values(Property("-root", "_NET_CLIENT_LIST_STACKING"))) {
    // Base 0 accepts xprop's hexadecimal: "0x1400007" becomes 20971527.
    windows.push_back(std::strtoul(value.c_str(), nullptr, 0));
  }
  return windows;
}

namespace {

// Where `window` stands in the stacking, from the bottom; -1 while it is not managed.
int Level(const DesktopSession& desktop, QWidget& window) {
  const std::vector<unsigned long> stacking = desktop.Stacking();
  const auto found = std::find(stacking.begin(), stacking.end(), window.winId());
  return found == stacking.end() ? -1 : static_cast<int>(found - stacking.begin());
}

}  // namespace

bool StandsAbove(const DesktopSession& desktop, QWidget& upper, QWidget& lower) {
  const int upperLevel = Level(desktop, upper);
  const int lowerLevel = Level(desktop, lower);
  // An unmanaged window has level -1, so without the range tests a managed window at level 0 would
  // count as above it.
  return upperLevel >= 0 && lowerLevel >= 0 && upperLevel > lowerLevel;
}

bool StaysOnTop(const DesktopSession& desktop, QWidget& window) {
  const auto state = desktop.WindowState(window.winId());
  return std::find(state.begin(), state.end(), "_NET_WM_STATE_ABOVE") != state.end();
}

void SaveScreenOnceDrawn(QWidget& upper, QWidget& lower, const char* name) {
  // Both widgets need a native window of their own by now, since windowHandle() is null without
  // one.
  EXPECT_TRUE(WaitForDesktop(
      [&] { return upper.windowHandle()->isExposed() && lower.windowHandle()->isExposed(); }));
  // repaint paints at once, where update would wait for the event loop and could come after the
  // screenshot.
  lower.repaint();
  upper.repaint();
  EXPECT_FALSE(SaveScreenScreenshot(name).empty());
}

EndsModalOnExit::~EndsModalOnExit() {
  // Only a QDialog is ended; with no modal widget the cast yields null and nothing happens.
  if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->reject();
}

std::vector<std::string> DesktopSession::WindowState(unsigned long window) const {
  return Values(Property("-id " + std::to_string(window), "_NET_WM_STATE"));
}

}  // namespace korvane::testing
