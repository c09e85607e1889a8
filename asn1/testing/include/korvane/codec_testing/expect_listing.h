// The check of a library's failure listing against its expected listing file.
//
// Thread rules: none.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "korvane/codec_testing/failure_listing.h"

namespace korvane::testing {

// The compiler's listing (its arguments: the module files and their imports) equals the
// expected listing file: the same modules (expectedModules of them), each with the same
// sites in the same order.
inline void ExpectListingMatchesFile(const std::string& expectedFile, const std::string& compiler,
                                     const std::vector<std::string>& arguments,
                                     std::size_t expectedModules) {
  std::ifstream expectedText(expectedFile);
  ASSERT_TRUE(expectedText) << expectedFile;
  SiteLines expected = ParseSiteLines(expectedText);
  CompilerRun run = RunFailureListing(compiler, arguments);
  EXPECT_EQ(run.status, 0) << run.output;
  SiteLines actual = ParseSiteLines(run.output);

  EXPECT_EQ(expected.size(), expectedModules);
  for (const auto& [module, sites] : expected) {
    SCOPED_TRACE(module);
    auto it = actual.find(module);
    ASSERT_NE(it, actual.end()) << "module missing from the compiler's listing";
    EXPECT_EQ(it->second, sites);
  }
  for (const auto& [module, sites] : actual) {
    EXPECT_TRUE(expected.count(module)) << "unexpected module " << module;
  }
}

}  // namespace korvane::testing
