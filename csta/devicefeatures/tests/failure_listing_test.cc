// The decode failure codes of every device feature module, as the module compiler numbers
// them, against the tables of the services (failures.expected): same modules, sites, codes.
#include <gtest/gtest.h>

#include "korvane/codec_testing/expect_listing.h"
#include "listing_command.h"

namespace {

using korvane::testing::ArgumentList;
using korvane::testing::ExpectListingMatchesFile;

TEST(DeviceFeatureFailureCodes, CompilerListingMatchesTheServiceTables) {
  ExpectListingMatchesFile(kExpectedListing, kAsn1Compiler, ArgumentList(kListingArguments),
                           42u);
}

}  // namespace
