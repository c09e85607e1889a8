// The configuration file import on arbitrary contents, in both modes: the first byte picks
// the mode, the rest is the file. Whatever the file holds, the import answers 1, -1 or -2,
// and on -2 names a line of the file or the one after its last.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "korvane/platform/registry.h"
#include "korvane/provider_ui/settings.h"

namespace {

using korvane::platform::HKEY_LOCAL_MACHINE;
using korvane::platform::RegKey;

void SetRegistryMode(bool registryMode) {
  RegKey key;
  if (RegKey::Create(HKEY_LOCAL_MACHINE, "Software\\Korvane\\Xelt_3rd", &key) == 0) {
    key.SetString("PalvexQuarn", registryMode ? "No" : "Yes");
  }
}

struct Fixture {
  Fixture() {
    char root[] = "/tmp/korvane-config-file-fuzz-XXXXXX";
    if (::mkdtemp(root) == nullptr) std::abort();
    ::setenv("KORVANE_ROOT", root, 1);
    file = std::filesystem::path(root) / "config.txt";
    SetRegistryMode(true);
    settings = korvane::provider_ui::CSettings::GetInstance();
  }
  ~Fixture() {
    std::error_code ignored;
    std::filesystem::remove_all(file.parent_path(), ignored);
  }
  std::filesystem::path file;
  korvane::provider_ui::CSettings* settings = nullptr;
  int mode = 1;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Fixture fixture;
  if (size == 0) return 0;
  const int mode = data[0] & 1;
  if (mode != fixture.mode) {
    SetRegistryMode(mode == 1);
    fixture.mode = mode;
  }
  std::ofstream(fixture.file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  int line = 0;
  const int result = fixture.settings->importConfig(fixture.file.string(), &line);
  if (result != 1 && result != -2) std::abort();
  if (result == -2 && (line < 1 || static_cast<std::size_t>(line) > size)) std::abort();
  return 0;
}
