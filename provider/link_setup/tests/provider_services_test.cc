// Starting the call distribution and dispatcher services through the service layer.
#include "korvane/provider_link_setup/provider_services.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "korvane/platform/service.h"
#include "korvane/testing/case_name.h"
#include "provider_link_fixture.h"
#include "setup_link_callbacks.h"

namespace korvane::provider {
namespace {

using Lines = std::vector<std::string>;

// The image is a program that exits at once with success, so a start has something real to run.
// The assertion leaves only this helper when it fails; the calling test goes on.
void Install(std::string_view name, std::uint32_t startType) {
  platform::ServiceConfig config;
  config.name = std::string(name);
  config.display_name = config.name;
  config.image_path = "/bin/true";
  config.start_type = startType;
  ASSERT_EQ(platform::InstallService(config), platform::ERROR_SUCCESS);
}

struct ServiceCase {
  const char* name;
  bool (*start)();
  std::string_view service;
  std::uint32_t startType;  // 0: not installed
  bool result;
  Lines events;
};

// The call distribution start reads the status (4046), then the start type (4047), and goes on to
// a start (4048) only for an automatic service. The dispatcher start logs no start type and starts
// a stopped service even when it is set to manual. A missing service ends both with a single error
// event.
const ServiceCase kServiceCases[] = {
    {"ManualCallDistributionIsNotStarted",
     &StartDraskservice,
     kCallDistributionService,
     platform::SERVICE_DEMAND_START,
     false,
     {"4046 SERVICE_STOPPED", "4047 SERVICE_DEMAND_START"}},
    {"AutomaticCallDistributionIsStarted",
     &StartDraskservice,
     kCallDistributionService,
     platform::SERVICE_AUTO_START,
     true,
     {"4046 SERVICE_STOPPED", "4047 SERVICE_AUTO_START", "4048 success"}},
    {"MissingCallDistribution",
     &StartDraskservice,
     kCallDistributionService,
     0,
     false,
     {"1037 The specified service does not exist as an installed service."}},
    {"StoppedDispatcherIsStartedWhateverItsStartType",
     &StartQVRservice,
     kDispatcherService,
     platform::SERVICE_DEMAND_START,
     true,
     {"4041 SERVICE_STOPPED", "4042 success"}},
    {"MissingDispatcher",
     &StartQVRservice,
     kDispatcherService,
     0,
     false,
     {"1029 The specified service does not exist as an installed service."}},
};

class ServiceTest : public ProviderLinkTest, public ::testing::WithParamInterface<ServiceCase> {
 protected:
  ServiceTest() { SetupLinkCallbacks::Install(); }
};

TEST_P(ServiceTest, StartsOnlyWhatItShould) {
  const ServiceCase& c = GetParam();
  if (c.startType != 0) Install(c.service, c.startType);
  EXPECT_EQ(c.start(), c.result);
  EXPECT_EQ(EventLines(), c.events);
  const std::vector<platform::EventRecord> records = events_.Records();
  ASSERT_FALSE(records.empty());
  // Only an installed service has a status to attach. It is seven 32-bit fields, hence 28 octets.
  if (c.startType != 0) {
    // SERVICE_STATUS: type 0x10, state stopped, ...
    EXPECT_EQ(records[0].data.size(), 28u);
    // Fields are stored low octet first, so octet 0 begins the service type and octet 4 the
    // current state, where 1 means stopped.
    EXPECT_EQ(records[0].data[0], 0x10);
    EXPECT_EQ(records[0].data[4], 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Services, ServiceTest, ::testing::ValuesIn(kServiceCases),
                         testing::CaseNames());

}  // namespace
}  // namespace korvane::provider
