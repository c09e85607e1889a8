// The fixture of the bridge's tests: the link layer's fixture (provider values, tables, link state,
// fake clock, events and traces captured), the configuration client over the store's recorder
// (ResetStoreSeams) in place of its database back end, and a directory of the test root that the
// registry names as the extension directory, into which a test installs a build of the test
// extension library. The library is unloaded after each case.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "korvane/provider_config/config_client_state.h"
#include "provider_link_fixture.h"
#include "test_extension.h"

namespace korvane::provider {

class ExtensionTest : public ProviderLinkTest {
 protected:
  ExtensionTest();
  ~ExtensionTest() override;

  // Copies a build of the test library ("korvane-test-extension", or
  // "korvane-test-extension-without-<entry point>") as fileName into the directory.
  std::filesystem::path Install(
      const std::string& build, std::string_view fileName,
      std::filesystem::perms permissions = std::filesystem::perms::owner_all);

  // The loaded copy's controls; null while fileName is not loaded.
  void* LoadedHandle(std::string_view fileName) const;
  std::vector<std::string> LibraryCalls(std::string_view fileName) const;
  void StartLibraryThread(std::string_view fileName, TestExtensionAction action,
                          void* context) const;
  void JoinLibraryThread(std::string_view fileName) const;

  // The configuration client of the case alone.
  ScopedState<ConfigClientState, &InstallConfigClientState> config_;
  std::filesystem::path directory_;
};

}  // namespace korvane::provider
