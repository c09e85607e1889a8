// The tapi32 stand-in's provider list, as the provider's install and uninstall
// and its UI library use it, shared by every process under one root.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "korvane/tapi/tapi.h"

namespace korvane::tapi {
namespace {

// Exercises adding, removing and listing providers, with List() turning the variable-sized
// structure into plain values that tests can compare. Several tests expect the first provider they
// add to get id 1, so each has to start from an empty list. One test forks to show that the list
// and its id counter are shared between processes.
struct Listed {
  DWORD id;
  std::string filename;
  bool operator==(const Listed&) const = default;
};

// The list through lineGetProviderList, grown to its needed size as callers do.
std::vector<Listed> List() {
  std::vector<DWORD> storage(sizeof(LINEPROVIDERLIST) / 4, 0);
  storage[0] = sizeof(LINEPROVIDERLIST);
  auto* list = reinterpret_cast<LINEPROVIDERLIST*>(storage.data());
  EXPECT_EQ(lineGetProviderList(0x00020000, list), 0);
  if (list->dwNeededSize > list->dwTotalSize) {
    // The needed size is read before assign wipes the structure, and the pointer is taken again
    // because the storage may move.
    const DWORD needed = list->dwNeededSize;
    storage.assign((needed + 3) / 4, 0);
    storage[0] = needed;
    list = reinterpret_cast<LINEPROVIDERLIST*>(storage.data());
    EXPECT_EQ(lineGetProviderList(0x00020000, list), 0);
  }
  std::vector<Listed> listed;
  // Offsets inside the list count bytes from the start of the structure, so they are added to a
  // char pointer.
  const auto* base = reinterpret_cast<const char*>(list);
  const auto* entries =
      reinterpret_cast<const LINEPROVIDERENTRY*>(base + list->dwProviderListOffset);
  for (DWORD n = 0; n < list->dwNumProviders; ++n) {
    // The filename size includes the terminator, which the subtraction drops: "third.tsp" is
    // stored with size 10 and read as 9 characters.
    listed.push_back(
        {entries[n].dwPermanentProviderID, std::string(base + entries[n].dwProviderFilenameOffset,
                                                       entries[n].dwProviderFilenameSize - 1)});
  }
  return listed;
}

TEST(Tapi32, AddedProvidersGetIdsFromOne) {
  DWORD first = 0;
  DWORD second = 0;
  ASSERT_EQ(lineAddProvider("Xelt_3rd.tsp", nullptr, &first), 0);
  ASSERT_EQ(lineAddProvider("/opt/other.tsp", nullptr, &second), 0);
  EXPECT_EQ(first, 1u);
  EXPECT_EQ(second, 2u);
}

TEST(Tapi32, TheListReportsItsNeededSizeAndFitsIntoIt) {
  DWORD id = 0;
  ASSERT_EQ(lineAddProvider("Xelt_3rd.tsp", nullptr, &id), 0);
  ASSERT_EQ(lineAddProvider("/opt/other.tsp", nullptr, &id), 0);
  LINEPROVIDERLIST small{};
  small.dwTotalSize = sizeof small;
  ASSERT_EQ(lineGetProviderList(0x00020000, &small), 0);
  // A 24-byte header, two 12-byte entries, and the names with their terminators, 13 and 15 bytes,
  // make 76. The call succeeds even without room for the entries, but then fills in the header
  // alone and counts no providers.
  EXPECT_EQ(small.dwNeededSize, 24u + 2 * 12 + 13 + 15);
  EXPECT_EQ(small.dwUsedSize, 24u);
  EXPECT_EQ(small.dwNumProviders, 0u);
  EXPECT_EQ(List(), (std::vector<Listed>{{1, "Xelt_3rd.tsp"}, {2, "/opt/other.tsp"}}));
}

TEST(Tapi32, RemovingAProviderLeavesTheOthersAndItsIdIsNotGivenAgain) {
  DWORD id = 0;
  ASSERT_EQ(lineAddProvider("Xelt_3rd.tsp", nullptr, &id), 0);
  ASSERT_EQ(lineAddProvider("/opt/other.tsp", nullptr, &id), 0);
  ASSERT_EQ(lineRemoveProvider(1, nullptr), 0);
  EXPECT_EQ(List(), (std::vector<Listed>{{2, "/opt/other.tsp"}}));
  EXPECT_EQ(lineRemoveProvider(1, nullptr), LINEERR_INVALPARAM);
  // Id 1 is free again by now, yet the next provider gets 3, so an id held from before cannot come
  // to mean another provider.
  ASSERT_EQ(lineAddProvider("third.tsp", nullptr, &id), 0);
  EXPECT_EQ(id, 3u);
}

TEST(Tapi32, AnotherProcessSeesAndChangesTheSameList) {
  DWORD id = 0;
  ASSERT_EQ(lineAddProvider("Xelt_3rd.tsp", nullptr, &id), 0);
  const pid_t child = ::fork();
  // The child reports through its exit status, since a failed expectation there would not reach
  // the parent's results. Leaving with _exit keeps it from running the rest of the test program.
  if (child == 0) {
    DWORD childId = 0;
    const bool sees = List() == std::vector<Listed>{{1, "Xelt_3rd.tsp"}};
    const bool added = lineAddProvider("child.tsp", nullptr, &childId) == 0 && childId == 2;
    ::_exit(sees && added ? 0 : 1);
  }
  int status = 0;
  // Waiting first makes sure the child's addition is done before the parent reads the list.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(List(), (std::vector<Listed>{{1, "Xelt_3rd.tsp"}, {2, "child.tsp"}}));
}

TEST(Tapi32, BadArgumentsAreRefused) {
  DWORD id = 0;
  LINEPROVIDERLIST list{};
  // One byte less than the 24-byte header. The same list later gets the version error instead, so
  // the version is checked before the size.
  list.dwTotalSize = 23;
  EXPECT_EQ(lineAddProvider(nullptr, nullptr, &id), LINEERR_INVALPOINTER);
  EXPECT_EQ(lineAddProvider("", nullptr, &id), LINEERR_INVALPARAM);
  EXPECT_EQ(lineGetProviderList(0x00020000, &list), LINEERR_STRUCTURETOOSMALL);
  EXPECT_EQ(lineGetProviderList(0x00030000, &list), LINEERR_INCOMPATIBLEAPIVERSION);
  EXPECT_EQ(lineGetProviderList(0x00020000, nullptr), LINEERR_INVALPOINTER);
}

}  // namespace
}  // namespace korvane::tapi
