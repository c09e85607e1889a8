// A full disk inside the test's own root: while one of these lives, no regular file of the
// process grows past `bytes` (RLIMIT_FSIZE; SIGXFSZ ignored, so the write fails with
// EFBIG as it fails with ENOSPC on a full disk). Pipes and devices are not limited.
#pragma once

#include <signal.h>
#include <sys/resource.h>

namespace korvane::testing {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  struct sigaction savedSignal_ {};
};

}  // namespace korvane::testing
