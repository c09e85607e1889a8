// The system log as the trace's destination: one datagram a line to the system log's socket
// (user facility, debug level), in the form syslog(3) sends.
//
// Whether the socket takes datagrams is found at the first line. Where it does not (no
// /dev/log, as in a container), standard error says so once and every later line is dropped:
// syslog(3) would try to connect again for every line, a socket, a failed connect and a close
// each time. A socket that stops taking datagrams (its daemon restarted) is connected to again
// once; failing that it counts as not there. Not thread-safe: the sink holds its lock around
// every call.
#pragma once

#include <string>
#include <string_view>

namespace korvane::platform {

inline constexpr std::string_view kSystemLogSocket = "/dev/log";

class TraceSystemLog {
 public:
  TraceSystemLog() = default;
  ~TraceSystemLog();
  TraceSystemLog(const TraceSystemLog&) = delete;
  TraceSystemLog& operator=(const TraceSystemLog&) = delete;

  // Sends each of the whole `lines` without its line break.
  void Send(std::string_view lines);
  // Where the socket is; forgets what was found, so the next line looks again.
  void SetSocketPath(std::string path);

 private:
  enum class State { unknown, reachable, unreachable };

  // 0, or the error number of what failed.
  int Connect();
  int SendLine(std::string_view text);
  // Says once on standard error that the lines are dropped from now on.
  void GiveUp(int error);
  void Disconnect();

  std::string path_{kSystemLogSocket};
  State state_ = State::unknown;
  int socket_ = -1;
};

}  // namespace korvane::platform
