// The decode failure codes of every call control module, as the module compiler numbers them,
// against the table of the services (failures.expected): same modules, same sites, same codes.
#include <gtest/gtest.h>

#include "korvane/testing/expect_listing.h"

namespace {

using korvane::testing::ExpectListingMatchesFile;
using korvane::testing::SplitList;

TEST(CallControlFailureCodes, CompilerListingMatchesTheServiceTables) {
  ExpectListingMatchesFile(CALLCONTROL_EXPECTED_FAILURES, KORVANE_ASN1C,
                           SplitList(CALLCONTROL_IMPORTS),
                           SplitList(CALLCONTROL_MODULES), 41u);
}

}  // namespace
