#include "korvane/platform/install_layout.h"

#include <dlfcn.h>

#include <system_error>

namespace korvane::platform {

InstallLayout InstalledLayout() {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&InstalledLayout), &info) == 0 ||
      info.dli_fname == nullptr) {
    return {};
  }
  std::error_code error;
  const std::filesystem::path library = std::filesystem::canonical(info.dli_fname, error);
  if (error) return {};
  const std::filesystem::path libraries = library.parent_path();
  // The install folders relative to the library folder, as the build installs them.
  return {(libraries / KORVANE_LIBDIR_TO_BINDIR).lexically_normal(), libraries,
          (libraries / KORVANE_LIBDIR_TO_PLUGINDIR).lexically_normal()};
}

}  // namespace korvane::platform
