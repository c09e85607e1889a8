// Sockets of ours are not inherited by programs this process starts, so that a
// child never keeps a listener's port or a peer's connection open.
#pragma once

#include <fcntl.h>

namespace korvane::platform {

template <class Socket>
void KeepFromChildProcesses(Socket& socket) {
  if (!socket.is_open()) return;
  int flags = ::fcntl(socket.native_handle(), F_GETFD);
  if (flags >= 0) ::fcntl(socket.native_handle(), F_SETFD, flags | FD_CLOEXEC);
}

}  // namespace korvane::platform
