// The decode failure codes of every capability exchange module, as the module compiler numbers
// them, against the tables of the services (failures.expected): same modules, sites and codes.
#include <gtest/gtest.h>

#include "korvane/testing/expect_listing.h"

namespace {

using korvane::testing::ExpectListingMatchesFile;
using korvane::testing::SplitList;

TEST(CapabilityFailureCodes, CompilerListingMatchesTheServiceTables) {
  ExpectListingMatchesFile(CAPABILITY_EXPECTED_FAILURES, KORVANE_ASN1C,
                           SplitList(CAPABILITY_IMPORTS), SplitList(CAPABILITY_MODULES), 7u);
}

}  // namespace
