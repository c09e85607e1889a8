/*
 * Sends trace lines to the system log over a Unix datagram socket. The first Send connects and
 * settles whether the log is reachable; from then on each line gets a syslog-style head and goes
 * out as one datagram. A failed send leads to one reconnect and one repeat, and a second failure
 * ends sending until SetSocketPath resets the state.
 */
#include "trace_system_log.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "trace_file.h"

namespace korvane::platform {
namespace {

// "<15>Dec 27 22:47:50 qvrservice[4711]: ", as syslog(3) begins each message.
std::string MessageHead() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char stamp[32];
  const size_t length = std::strftime(stamp, sizeof stamp, "%h %e %T ", &local);
  return '<' + std::to_string(LOG_USER | LOG_DEBUG) + '>' + std::string(stamp, length) +
         program_invocation_short_name + '[' + std::to_string(::getpid()) + "]: ";
}

}  // namespace

TraceSystemLog::~TraceSystemLog() { Disconnect(); }

void TraceSystemLog::Send(std::string_view lines) {
  if (state_ == State::unknown) {
    if (const int error = Connect(); error != 0) return GiveUp(error);
    state_ = State::reachable;
  }
  // The state is tested for each line because GiveUp inside the loop ends the sending and drops
  // the rest.
  while (state_ == State::reachable && !lines.empty()) {
    const size_t end = lines.find('\n');
    const std::string_view text = lines.substr(0, end);
    lines.remove_prefix(end == std::string_view::npos ? lines.size() : end + 1);
    int error = SendLine(text);
    if (error != 0) {
      Disconnect();
      error = Connect();
      // The line that failed is sent again on the new socket, so a restart of the log daemon need
      // not lose it.
      if (error == 0) error = SendLine(text);
    }
    if (error != 0) GiveUp(error);
  }
}

void TraceSystemLog::SetSocketPath(std::string path) {
  Disconnect();
  path_ = std::move(path);
  state_ = State::unknown;
}

int TraceSystemLog::Connect() {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Leaves room for the terminating zero, which the zeroed address already supplies behind the
  // copied path.
  if (path_.size() >= sizeof address.sun_path) return ENAMETOOLONG;
  std::memcpy(address.sun_path, path_.data(), path_.size());
  socket_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (socket_ < 0) return errno;
  if (::connect(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    const int error = errno;
    Disconnect();
    return error;
  }
  return 0;
}

int TraceSystemLog::SendLine(std::string_view text) {
  const std::string message = MessageHead().append(text);
  for (;;) {
    // MSG_NOSIGNAL turns a broken connection into an error code where SIGPIPE could end the
    // process.
    if (::send(socket_, message.data(), message.size(), MSG_NOSIGNAL) >= 0) return 0;
    if (errno == EINTR) continue;
    // Too long for one datagram: this line is lost, the socket is still good.
    return errno == EMSGSIZE ? 0 : errno;
  }
}

void TraceSystemLog::GiveUp(int error) {
  Disconnect();
  state_ = State::unreachable;
  const std::string said = "Trace: the system log cannot be reached at " + path_ + " (" +
                           std::strerror(error) +
                           "); trace lines are dropped unless KORVANE_TRACE_FILE names a file\n";
  // Goes directly to standard error: the sink's lock is held here, and tracing the message would
  // need it again.
  WriteWhole(STDERR_FILENO, said);
}

void TraceSystemLog::Disconnect() {
  if (socket_ >= 0) ::close(socket_);
  // Resetting to -1 makes repeated calls harmless, as when GiveUp follows a Connect that has
  // already cleaned up.
  socket_ = -1;
}

}  // namespace korvane::platform
