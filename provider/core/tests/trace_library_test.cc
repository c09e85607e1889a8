// The trace formatter library: a library of our own, copied into a directory that a real
// registry file names, loaded by absolute path under the trusted-module check, and used by
// the CSTA trace in library mode.
#include "korvane/provider/trace_library.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "korvane/codec.h"
#include "korvane/codec_testing/hex.h"
#include "korvane/platform/registry.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/csta_trace.h"
#include "korvane/provider/optional_library.h"
#include "korvane/provider/provider_key.h"
#include "korvane/provider/provider_values.h"
#include "korvane/testing/temp_root.h"
#include "provider_core_fixture.h"

namespace korvane::provider {
namespace {

namespace fs = std::filesystem;
using korvane::testing::Hex;

class TraceLibraryTest : public ProviderCoreTest {
 protected:
  TraceLibraryTest() : directory_(korvane::testing::CurrentTestRoot() / "extensions") {
    fs::create_directory(directory_);
    // Set explicitly, so that the umask has no say and the group-writable case differs from the
    // good one only in the mode of the library file.
    fs::permissions(directory_, fs::perms::owner_all);
    platform::RegKey key;
    EXPECT_EQ(platform::RegKey::Create(platform::HKEY_LOCAL_MACHINE, kProviderRegistryKey, &key),
              platform::ERROR_SUCCESS);
    EXPECT_EQ(key.SetString(kExtensionDirectoryValue, directory_.string()),
              platform::ERROR_SUCCESS);
  }

  // Places a build of the test library as libSkivlo3.so.
  fs::path Install(const char* built, fs::perms permissions = fs::perms::owner_all) {
    const fs::path target = directory_ / kSkivloLibraryName;
    // Overwriting is needed because one case installs two builds in turn under the same name.
    fs::copy_file(built, target, fs::copy_options::overwrite_existing);
    fs::permissions(target, permissions);
    return target;
  }

  // A function of the loaded copy, reached through its handle.
  template <typename Function>
  Function Export(const char* name) {
    // RTLD_NOLOAD gives a handle only if the library is already in the process, so a null result
    // also tells the cases that it is not loaded.
    void* handle = ::dlopen((directory_ / kSkivloLibraryName).c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) return nullptr;
    auto function = reinterpret_cast<Function>(::dlsym(handle, name));
    ::dlclose(handle);
    // Closing the handle drops just the reference taken here. The function stays callable as long
    // as the provider keeps its own reference, that is until Skivlo_UnLoad.
    return function;
  }

  // A short unit that decodes. The codec prints it as rorj-apdu, the text by which a case
  // recognises the codec's own output.
  static codec::CSTAMsg Reject() {
    const auto octets = Hex("A4 05 05 00 80 01 02");
    codec::CSTAMsg message;
    EXPECT_TRUE(codec::DecodeMessage(message, octets.data(), octets.size()));
    return message;
  }

  // Library mode needs the loaded flag as well as dwSkivlo: with dwSkivlo alone the banners stay.
  // Skivlo_Load returns its result and leaves it to the caller to set the flag, so the cases call
  // this after a successful load.
  void EnterLibraryMode() {
    Core().bSkivloLoaded = true;
    Core().XeltCfg.dwSkivlo = 1;
  }

  fs::path directory_;
};

TEST_F(TraceLibraryTest, TheLibraryFormatsUnitsInLibraryMode) {
  const fs::path installed = Install(KORVANE_TEST_SKIVLO);
  ASSERT_TRUE(Skivlo_Load(true));
  const auto records = events_.Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].event_id, 4001u);
  EXPECT_EQ(records[0].category, 12);
  // rfind with position 0 tests for a prefix; the load address that follows differs from run to
  // run.
  EXPECT_EQ(records[0].strings.at(0).rfind("libSkivlo3.so: ", 0), 0u) << records[0].strings[0];

  EnterLibraryMode();
  EXPECT_FALSE(HexDumpsWanted());
  TraceCsta3Message(kTraceReceived, Reject());
  EXPECT_EQ(TraceText().find("Trace-Output"), std::string::npos);
  // The test library writes no line end of its own, so the newline expected here comes from the
  // trace.
  EXPECT_NE(TraceText().find("test formatter: one unit\n"), std::string::npos) << TraceText();

  // A declined unit is printed by the codec, still without banners.
  Export<void (*)(int)>("SkivloAnswerForTest")(0);
  TraceCsta3Message(kTraceReceived, Reject());
  EXPECT_NE(TraceText().find("rorj-apdu"), std::string::npos);
  // TraceText holds everything since the start of the case, so this covers both units.
  EXPECT_EQ(TraceText().find("Trace-Output"), std::string::npos);

  // Without debug output the library still sees every unit.
  Core().XeltCfg.dwTrace = 0;
  const auto calls = Export<int (*)()>("SkivloCallsForTest");
  // The units traced above are already counted, so only the difference matters. The library still
  // declines at this point, but it counts a call before it looks at its answer.
  const int before = calls();
  TraceCsta3Message(kTraceSent, Reject());
  EXPECT_EQ(calls(), before + 1);

  EXPECT_TRUE(Skivlo_UnLoad());
  // Null here shows that the provider held the last reference.
  EXPECT_EQ(Export<int (*)()>("SkivloCallsForTest"), nullptr) << "unloaded";
  // A second unload finds nothing to do and still succeeds.
  EXPECT_TRUE(Skivlo_UnLoad());
}

TEST_F(TraceLibraryTest, AnAssociationRequestNeverGoesToTheLibrary) {
  Install(KORVANE_TEST_SKIVLO);
  ASSERT_TRUE(Skivlo_Load(true));
  EnterLibraryMode();
  const auto octets = Hex(
      "60 30 A1 07 06 05 2B 0C 00 81 5A 8A 02 06 80 AC 14 A2 12 A0 10 A0 0E 04 05 61 6C 69 63 65 "
      "04 05 35 32 34 31 39 BE 0B 28 09 A0 07 A0 05 03 03 00 10 00");
  codec::CSTAMsg aarq;
  ASSERT_TRUE(codec::DecodeMessage(aarq, octets.data(), octets.size()));
  // Even in library mode the codec prints this unit itself, with its banner and with the password
  // masked.
  TraceCsta3Message(kTraceSent, aarq);
  EXPECT_NE(TraceText().find("PBX <- PC"), std::string::npos);
  EXPECT_NE(TraceText().find("authentication-password = *****\n"), std::string::npos)
      << TraceText();
  // The counter is part of the library's own data and starts at 0 with a fresh load, so no earlier
  // value has to be subtracted.
  EXPECT_EQ(Export<int (*)()>("SkivloCallsForTest")(), 0);
}

// Two ways to fail: the first build is complete but its file may be written by the group, the
// second has a proper mode but lacks the Skivlo symbol. Both have to leave the trace as it is
// without a library.
TEST_F(TraceLibraryTest, AnUntrustedOrIncompleteLibraryLeavesTheBanners) {
  struct Case {
    const char* name;
    const char* built;
    fs::perms permissions;
  } cases[] = {
      {"group-writable", KORVANE_TEST_SKIVLO, fs::perms::owner_all | fs::perms::group_write},
      {"without the export", KORVANE_TEST_SKIVLO_WITHOUT_EXPORT, fs::perms::owner_all},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Install(c.built, c.permissions);
    Core().bSkivloLoaded = Skivlo_Load(true);
    Core().XeltCfg.dwSkivlo = 1;
    EXPECT_FALSE(Core().bSkivloLoaded);
    EXPECT_FALSE(TraceLibraryModeOn());
    EXPECT_TRUE(HexDumpsWanted());
    TraceCsta3Message(kTraceReceived, Reject());
    EXPECT_NE(TraceText().find("Trace-Output from Palvex TAPI Quarn V2.0"), std::string::npos);
    // Releases whatever the failed load may have kept before the next build is copied to the same
    // path.
    EXPECT_TRUE(Skivlo_UnLoad());
  }
}

TEST_F(TraceLibraryTest, NoLibraryAndPhaseTwo) {
  EXPECT_FALSE(Skivlo_Load(true));  // nothing installed
  Install(KORVANE_TEST_SKIVLO);
  // Success here means that there was nothing to do: the library is installed, yet it is not in
  // the process afterwards. Neither this call nor the failed one before it writes an event.
  EXPECT_TRUE(Skivlo_Load(false));  // phase II loads nothing
  EXPECT_EQ(Export<int (*)()>("SkivloCallsForTest"), nullptr);
  EXPECT_TRUE(events_.Records().empty());
}

TEST_F(TraceLibraryTest, CandidatesAreAbsolutePathsInTheTwoDirectories) {
  const auto candidates = OptionalLibraryCandidates("libKavex3.so");
  ASSERT_EQ(candidates.size(), 2u);
  EXPECT_TRUE(candidates[0].is_absolute());
  EXPECT_EQ(candidates[0].filename(), "libKavex3.so");
  // The directory from the registry comes second, after the one that does not depend on this
  // value.
  EXPECT_EQ(candidates[1], directory_ / "libKavex3.so");
  // A name that contains a path gives no candidates at all, so it cannot lead out of the two
  // directories.
  EXPECT_TRUE(OptionalLibraryCandidates("../libKavex3.so").empty());

  platform::RegKey key;
  ASSERT_EQ(platform::RegKey::Create(platform::HKEY_LOCAL_MACHINE, kProviderRegistryKey, &key),
            platform::ERROR_SUCCESS);
  ASSERT_EQ(key.SetString(kExtensionDirectoryValue, "relative/dir"), platform::ERROR_SUCCESS);
  // The value is read again on each call. A relative directory is left out, which leaves the first
  // candidate.
  EXPECT_EQ(OptionalLibraryCandidates("libKavex3.so").size(), 1u);
}

}  // namespace
}  // namespace korvane::provider
