// The dispatcher's open-file limit, raised in this process and put back.
#include "korvane/dispatcher/descriptor_limit.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

namespace korvane::dispatcher {
namespace {

TEST(DescriptorLimit, ASoftLimitBelowTheHardOneIsRaisedToIt) {
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
  // The soft limit is set to 1024 below, which must lie under the hard limit for the raise to be
  // visible.
  if (before.rlim_max <= 1024) GTEST_SKIP() << "the hard limit leaves nothing to raise";
  rlimit lowered = before;
  lowered.rlim_cur = 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);

  const std::uint64_t raised = RaiseDescriptorLimit();
  rlimit after{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &after), 0);
  EXPECT_EQ(after.rlim_cur, before.rlim_max);
  EXPECT_EQ(raised, static_cast<std::uint64_t>(after.rlim_cur));
  EXPECT_EQ(RaiseDescriptorLimit(), raised) << "at the hard limit nothing changes";
  // The limit belongs to the whole process, so the values read at the start go back for the tests
  // that run after this one.
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &before), 0);
}

}  // namespace
}  // namespace korvane::dispatcher
