// How the dispatcher is known to the registry and the service layer.
#pragma once

#include <string_view>

namespace korvane::dispatcher {

inline constexpr std::string_view kServiceName = "QVRService";
inline constexpr std::string_view kServiceDescription = "QVR Relay Service";
// The application id: HKCR\AppID\<kAppId> and HKCR\AppID\<kAppIdExecutable>.
inline constexpr std::string_view kAppId = "{78F5EA2D-D2E2-4FC5-8DEE-66941C14A25E}";
inline constexpr std::string_view kAppIdExecutable = "QVRService.EXE";
// Registry value under the application id whose presence makes a plain start a service.
inline constexpr std::string_view kLocalServiceValue = "LocalService";

}  // namespace korvane::dispatcher
