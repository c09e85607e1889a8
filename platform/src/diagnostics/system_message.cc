/*
 * Translates errno values into Windows error numbers and error numbers into their English message
 * texts. The two steps chain: each number the errno mapping returns has an entry in the table, so
 * a failed system call always ends in a readable text. Everything is constant data, so no locking
 * or initialisation is needed.
 */
#include "korvane/platform/system_message.h"

#include <cerrno>
#include <utility>

namespace korvane::platform {
namespace {

// The numbers that file, process, registry and service failures come to; the texts are the
// system's own, word for word.
constexpr std::pair<std::uint32_t, std::string_view> kMessages[] = {
    {0, "The operation completed successfully."},
    {2, "The system cannot find the file specified."},
    {3, "The system cannot find the path specified."},
    {5, "Access is denied."},
    {6, "The handle is invalid."},
    {8, "Not enough memory resources are available to process this command."},
    {13, "The data is invalid."},
    {29, "The system cannot write to the specified device."},
    {31, "A device attached to the system is not functioning."},
    {32, "The process cannot access the file because it is being used by another process."},
    {87, "The parameter is incorrect."},
    {112, "There is not enough space on the disk."},
    {123, "The filename, directory name, or volume label syntax is incorrect."},
    {183, "Cannot create a file when that file already exists."},
    {193, "%1 is not a valid Win32 application."},
    {206, "The filename or extension is too long."},
    {223, "The file size exceeds the limit allowed and cannot be saved."},
    {336, "An operation is not supported on a directory."},
    {1009, "The configuration registry database is corrupt."},
    {1018, "Illegal operation attempted on a registry key that has been marked for deletion."},
    {1056, "An instance of the service is already running."},
    {1058,
     "The service cannot be started, either because it is disabled or because it has no "
     "enabled devices associated with it."},
    {1060, "The specified service does not exist as an installed service."},
    {1062, "The service has not been started."},
    {1117, "The request could not be performed because of an I/O device error."},
    {1300, "Not all privileges or groups referenced are assigned to the caller."},
    {1313, "A specified privilege does not exist."},
};

}  // namespace

// Searches the table from the top. The view points at a string literal and stays valid for the
// whole run. Placeholders are not filled in: the text for 193 still begins with "%1".
std::string_view SystemMessageText(std::uint32_t error) {
  for (const auto& [number, text] : kMessages) {
    if (number == error) return text;
  }
  // A number outside the table, such as 1, gives an empty view, which callers have to handle
  // themselves.
  return {};
}

// Several errno values share one result, so the mapping cannot be reversed.
std::uint32_t WindowsErrorFromErrno(int error) {
  switch (error) {
    case 0:
      return 0;
    // A missing directory in the middle of a path also raises ENOENT and so comes out as 2; 3
    // appears only when a path component exists but is not a directory.
    case ENOENT:
      return 2;  // ERROR_FILE_NOT_FOUND
    case ENOTDIR:
      return 3;  // ERROR_PATH_NOT_FOUND
    case EACCES:
    case EPERM:
    case EROFS:
    // Opening a directory for writing therefore reports 5, not the table's 336.
    case EISDIR:
      return 5;  // ERROR_ACCESS_DENIED
    case ENOMEM:
    // Calls such as fork report EAGAIN when a process or thread limit is reached, so it joins the
    // shortage of memory.
    case EAGAIN:
      return 8;  // ERROR_NOT_ENOUGH_MEMORY
    // Raised, for example, when a running executable is opened for writing.
    case ETXTBSY:
      return 32;  // ERROR_SHARING_VIOLATION
    case ENOSPC:
      return 112;  // ERROR_DISK_FULL
    case EFBIG:
      return 223;  // ERROR_FILE_TOO_LARGE
    case EINVAL:
      return 87;  // ERROR_INVALID_PARAMETER
    case EEXIST:
      return 183;  // ERROR_ALREADY_EXISTS
    case ENOEXEC:
      return 193;  // ERROR_BAD_EXE_FORMAT
    case ENAMETOOLONG:
      return 206;  // ERROR_FILENAME_EXCED_RANGE
    case EIO:
      return 1117;  // ERROR_IO_DEVICE
    // Any other errno becomes the general failure 31, so a non-zero errno never turns into 0, the
    // success number.
    default:
      return 31;  // ERROR_GEN_FAILURE
  }
}

}  // namespace korvane::platform
