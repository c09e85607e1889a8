// The process-wide configuration instance. Each check runs in a child process of its own,
// so that it starts with no instance registered.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

#include "korvane/dispatcher_config/config.h"
#include "korvane/dispatcher_config/qvr_config.h"
#include "korvane/platform/fake_host_addresses.h"
#include "korvane/platform/host_addresses.h"
#include "korvane/platform/trace.h"
#include "qvr_config_fixture.h"

namespace korvane::configdb {
namespace {

// Runs the process-wide instance through three starts: a registered configuration, none
// registered, and the dispatcher's own. The statements inside EXPECT_EXIT run in a child process,
// so what they register never reaches the parent or the next test. An assertion failing in the
// child would not count in the parent, so the child gathers its checks into one condition and
// ExitWith turns that into the exit code the parent compares with 0.
class CountingConfig : public CConfig {
 public:
  bool Load() override {
    ++loads;
    return false;
  }
  int loads = 0;
};

// _Exit leaves without unwinding or exit handlers, so a local configuration that is still
// registered is not destroyed first.
[[noreturn]] void ExitWith(bool ok, const char* what) {
  if (!ok) std::cerr << "failed: " << what << std::endl;
  std::_Exit(ok ? 0 : 1);
}

// Load answers false here, yet bLoaded is set and the count stays at 1, so the second GetInstance
// does not try a failed load again.
TEST(ConfigInstanceDeathTest, LoadsOnceEvenWhenLoadFails) {
  GTEST_FLAG_SET(death_test_style, "fast");  // the child goes on from here
  EXPECT_EXIT(
      {
        CountingConfig config;
        CConfig::RegisterInstance(&config);
        CConfig* first = CConfig::GetInstance();
        CConfig* second = CConfig::GetInstance();
        ExitWith(first == &config && second == &config && config.loads == 1 && config.bLoaded,
                 "one load");
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(ConfigInstanceDeathTest, WithoutRegistrationAPlainConfigIsMade) {
  GTEST_FLAG_SET(death_test_style, "fast");  // the child goes on from here
  EXPECT_EXIT(
      {
        CConfig* instance = CConfig::GetInstance();
        CountingConfig later;
        CConfig::RegisterInstance(&later);  // one is registered already
        ExitWith(instance->GetSectionName() == "General Data" && instance->bLoaded &&
                     CConfig::GetInstance() == instance && later.loads == 0,
                 "plain instance");
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(ConfigInstanceDeathTest, DispatcherConfigurationIsTheInstanceAndIsLoaded) {
  GTEST_FLAG_SET(death_test_style, "fast");  // the child goes on from here
  EXPECT_EXIT(
      {
        platform::FakeHostAddresses host{"dispatcher-pc"};
        host.addresses = {testing::Ip(10, 1, 2, 3)};
        platform::ScopedHostAddressesForTest scope(host);
        platform::TraceCaptureForTest trace;
        CQVRConfig* config = CQVRConfig::GetInstance();
        const bool same = CConfig::GetInstance() == config && CQVRConfig::GetInstance() == config;
        int loads = 0;
        for (const auto& line : trace.Lines()) loads += line == "CConfig:    > Load\n" ? 1 : 0;
        ExitWith(config != nullptr && same && config->bLoaded && config->bDatabaseRead &&
                     loads == 1 && config->dwOwnIPAddress == testing::Ip(10, 1, 2, 3),
                 "dispatcher instance");
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace korvane::configdb
