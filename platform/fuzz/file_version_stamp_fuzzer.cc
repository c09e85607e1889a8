// Reads arbitrary bytes as a file that may carry a file-version stamp, through the same
// file reads the Version pages use: it must never crash, hang or read outside the file,
// and a stamp it finds is printable text of bounded length.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "korvane/platform/file_version.h"
#include "korvane/platform/file_version_note.h"

namespace {

int File() {
  static const int fd = ::memfd_create("stamp", MFD_CLOEXEC);
  if (fd < 0) std::abort();
  return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const int fd = File();
  if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) {
    std::abort();
  }
  const std::string text =
      korvane::platform::ReadFileVersionStamp("/proc/self/fd/" + std::to_string(fd));
  if (text.size() > KORVANE_FILE_VERSION_MAX_TEXT) std::abort();
  for (const char c : text) {
    if (c < 0x20 || c > 0x7e) std::abort();
  }
  return 0;
}
