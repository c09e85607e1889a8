// The decode failure codes of every device feature module, as the module compiler numbers
// them, against the tables of the services (failures.expected): same modules, sites, codes.
#include <gtest/gtest.h>

#include "korvane/testing/expect_listing.h"

namespace {

using korvane::testing::ExpectListingMatchesFile;
using korvane::testing::SplitList;

TEST(DeviceFeatureFailureCodes, CompilerListingMatchesTheServiceTables) {
  ExpectListingMatchesFile(DEVICEFEATURES_EXPECTED_FAILURES, KORVANE_ASN1C,
                           SplitList(DEVICEFEATURES_IMPORTS),
                           SplitList(DEVICEFEATURES_MODULES), 42u);
}

}  // namespace
