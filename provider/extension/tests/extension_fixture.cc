/*
 * Builds and removes the environment for the extension bridge's tests and reaches into the test
 * library through its exported control functions. The constructor installs the callbacks and
 * lookups, starts the configuration client and names the extension directory in the registry; a
 * test then copies a library there with Install before it calls PlimBox_Load. The control methods
 * find the loaded copy through LoadedHandle, so they have an effect only between load and unload.
 */
#include "extension_fixture.h"

#include <dlfcn.h>

#include "korvane/platform/registry.h"
#include "korvane/provider/provider_key.h"
#include "korvane/provider_config/config_client_state.h"
#include "korvane/provider_config/config_notification_client.h"
#include "korvane/provider_config_testing/store_seams.h"
#include "korvane/provider_extension/configuration_switch_lookups.h"
#include "korvane/provider_extension/extension_library.h"
#include "korvane/testing/temp_root.h"
#include "link_seams_recorder.h"

namespace korvane::provider {

namespace fs = std::filesystem;

namespace {

template <typename Function>
Function ControlOf(void* handle, const char* name) {
  // On Linux a null handle is RTLD_DEFAULT, with which dlsym would search the whole process
  // instead of finding nothing.
  return handle != nullptr ? reinterpret_cast<Function>(::dlsym(handle, name)) : nullptr;
}

// The link callbacks recorded but the monitor clear, which the bridge runs for real.
class BridgeLinkCallbacks final : public RecordingLinkCallbacks {
 public:
  void ClearMonitors(tapi::DWORD s) override { fn_xlt_MonitorClear(s); }
};

}  // namespace

ExtensionTest::ExtensionTest() : directory_(korvane::testing::CurrentTestRoot() / "extensions") {
  // Static because only its address is installed, and that pointer must outlive the single fixture
  // object.
  static BridgeLinkCallbacks callbacks;
  InstallLinkCallbacks(&callbacks);
  InstallSwitchLookups(&ConfigurationSwitchLookups());
  // Comes before GetInstance, so that the client starts on a fresh store recorder.
  korvane::testing::ResetStoreSeams();
  EXPECT_TRUE(ConfigClient().ConfigNotificationClient.GetInstance());
  fs::create_directory(directory_);
  // Set explicitly, since create_directory leaves the mode to the process's umask.
  fs::permissions(directory_, fs::perms::owner_all);
  platform::RegKey key;
  EXPECT_EQ(platform::RegKey::Create(platform::HKEY_LOCAL_MACHINE, kProviderRegistryKey, &key),
            platform::ERROR_SUCCESS);
  EXPECT_EQ(key.SetString(kExtensionDirectoryValue, directory_.string()), platform::ERROR_SUCCESS);
}

ExtensionTest::~ExtensionTest() {
  // Also true when the case loaded nothing or has unloaded already. It runs before the members and
  // the base fixture are destroyed, so the provider state is still there.
  EXPECT_TRUE(PlimBox_UnLoad());
  ConfigClient().ConfigNotificationClient.RemoveInstance();
  korvane::testing::ResetStoreSeams();
}

fs::path ExtensionTest::Install(const std::string& build, std::string_view fileName,
                                fs::perms permissions) {
  const fs::path target = directory_ / fileName;
  fs::copy_file(fs::path(KORVANE_TEST_EXTENSION_DIR) / ("lib" + build + ".so"), target,
                fs::copy_options::overwrite_existing);
  // Done after the copy, so that the mode is the requested one whatever the source file had.
  fs::permissions(target, permissions);
  return target;
}

void* ExtensionTest::LoadedHandle(std::string_view fileName) const {
  // RTLD_NOLOAD returns a handle only for a library that is already loaded, so the query itself
  // never loads one.
  void* handle = ::dlopen((directory_ / fileName).c_str(), RTLD_NOW | RTLD_NOLOAD);
  // The provider's own reference keeps the library loaded.
  if (handle != nullptr) ::dlclose(handle);
  return handle;
}

std::vector<std::string> ExtensionTest::LibraryCalls(std::string_view fileName) const {
  std::vector<std::string> calls;
  if (auto get =
          ControlOf<TestExtensionCallsFunction>(LoadedHandle(fileName), kTestExtensionCalls)) {
    get(&calls);
  }
  return calls;
}

void ExtensionTest::StartLibraryThread(std::string_view fileName, TestExtensionAction action,
                                       void* context) const {
  auto start = ControlOf<TestExtensionStartThreadFunction>(LoadedHandle(fileName),
                                                           kTestExtensionStartThread);
  // Leaves only this function on failure; the calling test runs on.
  ASSERT_NE(start, nullptr);
  start(action, context);
}

void ExtensionTest::JoinLibraryThread(std::string_view fileName) const {
  auto join =
      ControlOf<TestExtensionJoinThreadFunction>(LoadedHandle(fileName), kTestExtensionJoinThread);
  ASSERT_NE(join, nullptr);
  join();
}

}  // namespace korvane::provider
