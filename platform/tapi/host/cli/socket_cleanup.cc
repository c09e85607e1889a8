/*
 * Keeps the socket path in a static buffer and removes that file from a signal handler before the
 * signal ends the process.
 */
#include "socket_cleanup.h"

#include <signal.h>
#include <unistd.h>

#include <cstring>

namespace korvane::tapi::host {
namespace {

// Filled before the handlers are installed and never changed: a handler may read it.
char socketPath[4096];

constexpr int kFatalSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT};

// Makes only calls that POSIX allows in a handler. The signal is blocked while its handler runs,
// so the raised one takes effect on return, now with the default action.
void RemoveSocketAndEnd(int signal) {
  ::unlink(socketPath);
  struct sigaction usual {};
  usual.sa_handler = SIG_DFL;
  ::sigaction(signal, &usual, nullptr);
  ::raise(signal);
}

}  // namespace

void RemoveSocketOnFatalSignals(const std::filesystem::path& socket) {
  const std::string& path = socket.native();
  // The size must leave room for the terminator. An empty or longer path installs no handlers.
  if (path.empty() || path.size() >= sizeof socketPath) return;
  std::memcpy(socketPath, path.c_str(), path.size() + 1);
  struct sigaction handler {};
  handler.sa_handler = &RemoveSocketAndEnd;
  sigemptyset(&handler.sa_mask);
  for (int signal : kFatalSignals) ::sigaction(signal, &handler, nullptr);
}

}  // namespace korvane::tapi::host
