// The trace file the setting KORVANE_TRACE_FILE names, kept open between lines.
//
// Each Append is one write(2) to a descriptor opened with O_APPEND, so a block of whole lines
// lands whole after everything written before it, whoever else appends. Log rotation moves
// the file away (or removes it); the next Append after kTraceFileCheckInterval of the process
// clock compares the path with the open file and reopens it when they differ. The check is a
// stat(2), which costs about as much as the write itself, hence the interval. A file that
// cannot be opened drops the lines until the next check. Not thread-safe: the sink holds its
// lock around every call.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace korvane::platform {

class TraceFile {
 public:
  TraceFile() = default;
  ~TraceFile();
  TraceFile(const TraceFile&) = delete;
  TraceFile& operator=(const TraceFile&) = delete;

  // Appends `lines` (whole lines) to the file at `path`, opening it first when the path is
  // new or the file there is not the one open.
  void Append(std::string_view path, std::string_view lines);
  // Closes the file; the next Append opens it again at once.
  void Close();

 private:
  void CloseDescriptor();
  void Open(std::uint64_t now);
  bool MovedAway() const;

  std::string path_;
  int fd_ = -1;
  dev_t device_ = 0;
  ino_t inode_ = 0;
  std::uint64_t checked_at_ = 0;
};

// Writes all of `text` to `fd`, again after a short write or an interrupted one.
void WriteWhole(int fd, std::string_view text);

}  // namespace korvane::platform
