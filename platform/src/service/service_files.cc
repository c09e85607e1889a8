#include "service_files.h"

#include <mutex>
#include <sstream>

#include "korvane/platform/locations.h"
#include "registry/registry_store.h"

namespace korvane::platform {

bool IsValidServiceName(std::string_view name) {
  if (name.empty() || name.size() > 200 || name.front() == '.') return false;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '.' || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

std::filesystem::path ServiceDirectory() { return WindowsDirectory() / "services"; }

std::filesystem::path StatusFileOf(std::string_view name) {
  return ServiceDirectory() / (std::string(name) + ".status");
}

std::filesystem::path ControlFifoOf(std::string_view name) {
  return ServiceDirectory() / (std::string(name) + ".control");
}

std::string FormatStatus(const ServiceStatus& s) {
  std::ostringstream out;
  out << s.dwCurrentState << ' ' << s.dwProcessId << ' ' << s.dwControlsAccepted << ' '
      << s.dwWin32ExitCode << ' ' << s.dwServiceSpecificExitCode << ' ' << s.dwCheckPoint << ' '
      << s.dwWaitHint << '\n';
  return out.str();
}

bool ParseStatus(const std::string& text, ServiceStatus* s) {
  std::istringstream in(text);
  ServiceStatus parsed;
  if (!(in >> parsed.dwCurrentState >> parsed.dwProcessId)) return false;
  in >> parsed.dwControlsAccepted >> parsed.dwWin32ExitCode >> parsed.dwServiceSpecificExitCode >>
      parsed.dwCheckPoint >> parsed.dwWaitHint;
  if (parsed.dwCurrentState < SERVICE_STOPPED || parsed.dwCurrentState > 7) return false;
  *s = parsed;
  return true;
}

LSTATUS WriteStatusFile(std::string_view name, const ServiceStatus& status) {
  // One writer at a time: all of them go through the same temporary file, and a
  // second writer truncating it before the first one's rename would leave an
  // empty status (read as stopped) and its own rename failing.
  static std::mutex writers;
  std::lock_guard lock(writers);
  const std::error_code error = CreateDirectories(ServiceDirectory());
  if (error) return ErrorFromErrno(error.value());
  return WriteFileAtomically(StatusFileOf(name), FormatStatus(status), false);
}

}  // namespace korvane::platform
