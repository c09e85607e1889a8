// tapihost reaches every TSPI function the provider module exports: each export has a
// command (or the host calls it itself), and verbs the provider refuses in this setting
// still reach their function, as tapihost with the provider and no node shows.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "cli/script_runner.h"
#include "korvane/process_testing/child_process.h"
#include "korvane/tapi/host/provider_library.h"
#include "korvane/testing/temp_root.h"
#include "trace_to.h"

namespace korvane::testing {
namespace {

// Every row of the host's table of entry points, without "TSPI_".
const std::vector<std::string> kTspiFunctions = {
#define KORVANE_TSPI(name, kind) #name,
#include "korvane/tapi/host/tspi_functions.inc"
#undef KORVANE_TSPI
};

TEST(TapihostVerbs, EveryTspiFunctionTheProviderExportsHasACommand) {
  tapi::host::ProviderLibrary provider;
  std::string error;
  ASSERT_EQ(tapi::host::LoadProvider(KORVANE_XELT3RD_MODULE, &provider, &error), 0) << error;
  int exported = 0;
  for (const std::string& function : kTspiFunctions) {
    if (!provider.Has("TSPI_" + function)) continue;
    ++exported;
    EXPECT_FALSE(tapi::host::CommandsCalling(function).empty())
        << "TSPI_" << function << " is exported but no command calls it";
  }
  EXPECT_EQ(exported, static_cast<int>(kTspiFunctions.size())) << "the provider exports them all";
}

struct Refusal {
  const char* script;
  const char* error;  // what tapihost ends with
  const char* function;
};

// Verbs the provider refuses without a configured station; each still reaches its function.
class RefusedVerbTest : public ::testing::TestWithParam<Refusal> {};

TEST_P(RefusedVerbTest, ReachesItsFunctionAndEndsWithTheProvidersError) {
  const Refusal& refusal = GetParam();
  const auto root = CurrentTestRoot();
  std::ofstream(root / "script.tapi") << refusal.script << "\n";
  ProgramRun run;
  {
    const TraceTo trace(root / "provider.trace");
    ChildProcess host({KORVANE_TAPIHOST, "--provider", KORVANE_XELT3RD_MODULE, "--script",
                       (root / "script.tapi").string()},
                      root / "tapihost.out", root / "tapihost.err");
    run.status = host.Wait();
  }
  run.err = ReadWholeFile(root / "tapihost.err");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find(refusal.error), std::string::npos) << run.err;
  EXPECT_NE(ReadWholeFile(root / "provider.trace").find(std::string("> TSPI_") + refusal.function),
            std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Verbs, RefusedVerbTest,
    ::testing::Values(Refusal{"phonedevspecific 0 00",
                              "phonedevspecific: PHONEERR_INVALPHONEHANDLE", "phoneDevSpecific"},
                      Refusal{"dialogdata provider 1 00", "dialogdata: LINEERR_INVALPARAM",
                              "providerGenericDialogData"},
                      Refusal{"devfeature 0 0 01000000", "devfeature: LINEERR_INVALLINEHANDLE",
                              "lineDevSpecificFeature"},
                      Refusal{"extversion 0 0x18000", "extversion: LINEERR_INVALLINEHANDLE",
                              "lineSelectExtVersion"}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.function); });

}  // namespace
}  // namespace korvane::testing
