// The decode failure codes of every call control module, as the module compiler numbers them,
// against the table of the services (failures.expected): same modules, same sites, same codes.
#include <gtest/gtest.h>

#include "korvane/codec_testing/expect_listing.h"
#include "listing_command.h"

namespace {

using korvane::testing::ArgumentList;
using korvane::testing::ExpectListingMatchesFile;

TEST(CallControlFailureCodes, CompilerListingMatchesTheServiceTables) {
  ExpectListingMatchesFile(kExpectedListing, kAsn1Compiler, ArgumentList(kListingArguments),
                           41u);
}

}  // namespace
