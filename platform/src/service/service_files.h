// Where a service's status and control FIFO live, and the status file format:
// one line "state pid controls win32-exit specific-exit check-point wait-hint".
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "korvane/platform/service.h"

namespace korvane::platform {

inline constexpr std::uint32_t kQuitDispatcherControl = 0xFFFFFFFFu;
inline constexpr const char* kServiceNameVariable = "KORVANE_SERVICE_NAME";

bool IsValidServiceName(std::string_view name);
std::filesystem::path ServiceDirectory();
std::filesystem::path StatusFileOf(std::string_view name);
std::filesystem::path ControlFifoOf(std::string_view name);

std::string FormatStatus(const ServiceStatus& status);
bool ParseStatus(const std::string& text, ServiceStatus* status);
LSTATUS WriteStatusFile(std::string_view name, const ServiceStatus& status);

}  // namespace korvane::platform
