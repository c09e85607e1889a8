// The names by which the Version displays ask for the versions of the system's files
// (platform/file_version.h finds the installed file of each, without regard to case).
#pragma once

#include <string_view>

namespace korvane::provider_ui {

// The provider module, libkorvane-xelt3rd.so ("Xelt_3rd.tsp" would look for xelt_3rd).
inline constexpr std::string_view kProviderFile = "Xelt3rd.tsp";
// This library, libkorvane-xelt3rd-ui.so.
inline constexpr std::string_view kUiLibraryFile = "Xelt3rd-UI.dll";
inline constexpr std::string_view kLinkServerFile = "Asn1.dll";
inline constexpr std::string_view kKavex3File = "Kavex3.dll";
inline constexpr std::string_view kKavexVFile = "KavexV.dll";
inline constexpr std::string_view kQadrelServiceFile = "QadrelService.exe";

}  // namespace korvane::provider_ui
