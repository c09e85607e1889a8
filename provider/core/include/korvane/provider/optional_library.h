// Loading the provider's optional libraries (the device-specific extension library, the
// trace formatter). A library is looked for by its file name, by absolute path only: first in
// the directory of the provider's own module, then in the absolute directory named by the
// provider key's value "ExtensionDirectory". The first of these files that exists is the
// candidate; it is loaded only when platform::IsTrustedModulePath accepts it (not writable by
// group or others, owned by root or the caller), else the load fails as for a missing file.
// Never a search path. Any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace korvane::provider {

// The places looked at, in order (each an absolute path ending in fileName).
std::vector<std::filesystem::path> OptionalLibraryCandidates(std::string_view fileName);

// dlopen (RTLD_NOW | RTLD_LOCAL) of the candidate; null when there is none, it is not
// trusted or does not load. *loadedFrom, when given, receives the path that was loaded.
void* LoadOptionalLibrary(std::string_view fileName, std::filesystem::path* loadedFrom = nullptr);

// The address the library was loaded at (for the load-address events); 0 for null.
std::uintptr_t LoadAddressOf(void* library);
// That address as the load-address events write it: all hex digits of a pointer and 'H'.
std::string LoadAddressText(void* library);

}  // namespace korvane::provider
