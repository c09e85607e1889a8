/*
 * Appends blocks of lines to a file whose descriptor stays open between calls. Append compares
 * path and clock with the remembered state, reopens the file when needed and then writes. The
 * device and inode noted at opening tell whether the path still leads to the same file.
 */
#include "trace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "korvane/platform/clock.h"
#include "korvane/platform/trace.h"

namespace korvane::platform {

TraceFile::~TraceFile() { CloseDescriptor(); }

void TraceFile::Append(std::string_view path, std::string_view lines) {
  const std::uint64_t now = CurrentClock().SteadyMilliseconds();
  if (path != path_) {
    CloseDescriptor();
    path_.assign(path);
    Open(now);
  } else if (now < checked_at_ ||  // a test replaced the clock
             now - checked_at_ >= static_cast<std::uint64_t>(kTraceFileCheckInterval.count())) {
    if (fd_ < 0 || MovedAway()) {
      CloseDescriptor();
      Open(now);
    } else {
      checked_at_ = now;
    }
  }
  if (fd_ >= 0) WriteWhole(fd_, lines);
}

void TraceFile::Close() {
  CloseDescriptor();
  // With the path forgotten, the next Append sees a different one and opens without waiting for
  // the interval.
  path_.clear();
}

void TraceFile::CloseDescriptor() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void TraceFile::Open(std::uint64_t now) {
  // Set before the attempt, so a failed open also waits a full interval before the next try.
  checked_at_ = now;
  fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  struct stat opened {};
  if (fd_ < 0 || ::fstat(fd_, &opened) != 0) {
    CloseDescriptor();
    return;
  }
  device_ = opened.st_dev;
  inode_ = opened.st_ino;
}

bool TraceFile::MovedAway() const {
  struct stat there {};
  // Any failure of stat counts as moved, which makes Append open, and if need be create, the file
  // again.
  if (::stat(path_.c_str(), &there) != 0) return true;
  return there.st_dev != device_ || there.st_ino != inode_;
}

void WriteWhole(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text.remove_prefix(static_cast<size_t>(n));
  }
}

}  // namespace korvane::platform
