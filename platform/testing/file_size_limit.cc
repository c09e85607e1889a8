/*
 * Caps the size of files the process writes for the lifetime of one object, then puts back the
 * limit and signal action it saved.
 */
#include "korvane/testing/file_size_limit.h"

#include <stdexcept>

namespace korvane::testing {

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  if (::getrlimit(RLIMIT_FSIZE, &saved_) != 0 ||
      ::sigaction(SIGXFSZ, &ignore, &savedSignal_) != 0) {
    throw std::runtime_error("cannot limit the file size");
  }
  rlimit limited = saved_;
  // Only the soft limit moves; the hard limit stays, so the saved value can be restored.
  limited.rlim_cur = bytes;
  if (::setrlimit(RLIMIT_FSIZE, &limited) != 0)
    throw std::runtime_error("cannot limit the file size");
}

FileSizeLimit::~FileSizeLimit() {
  ::setrlimit(RLIMIT_FSIZE, &saved_);
  ::sigaction(SIGXFSZ, &savedSignal_, nullptr);
}

}  // namespace korvane::testing
