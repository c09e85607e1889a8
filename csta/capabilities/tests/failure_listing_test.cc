// The decode failure codes of every capability exchange module, as the module compiler numbers
// them, against the tables of the services (failures.expected): same modules, sites and codes.
#include <gtest/gtest.h>

#include "korvane/codec_testing/expect_listing.h"
#include "listing_command.h"

namespace {

using korvane::testing::ArgumentList;
using korvane::testing::ExpectListingMatchesFile;

TEST(CapabilityFailureCodes, CompilerListingMatchesTheServiceTables) {
  ExpectListingMatchesFile(kExpectedListing, kAsn1Compiler, ArgumentList(kListingArguments),
                           7u);
}

}  // namespace
