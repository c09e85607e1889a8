/*
 * Tests the registry both through RegKey handles and through the file that RegistryFileOf names
 * for a root key. Tests count on an empty store at their start and usually begin with CreateKey,
 * which makes the common key and hands back a writable handle. Cases about permissions, crashes
 * and concurrent writers use forked processes, whose exit status carries the result, because a
 * failed expectation in a child would not reach the parent. Several tests change the file or
 * KORVANE_ROOT behind the registry's back and check that later calls notice.
 */
#include "korvane/platform/registry.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "korvane/platform/locations.h"
#include "korvane/testing/file_size_limit.h"
#include "korvane/testing/temp_root.h"

namespace korvane::platform {
namespace {

constexpr std::string_view kQvr = "Software\\Korvane\\QVR";

// A failure is recorded but does not stop the test, which then goes on with the unopened key.
RegKey CreateKey(std::string_view path = kQvr) {
  RegKey key;
  EXPECT_EQ(RegKey::Create(HKEY_LOCAL_MACHINE, path, &key), ERROR_SUCCESS);
  return key;
}

// Copies the text as it is and adds no terminating zero; callers that want one include it in the
// view.
std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

mode_t ModeOf(const std::filesystem::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// Runs `child` in a forked process and returns its exit status.
template <typename F>
int InChildProcess(F child) {
  // The child must leave through _exit: returning would run the rest of the test program a second
  // time, and exit would run the parent's exit handlers.
  pid_t pid = ::fork();
  if (pid == 0) {
    child();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child ended by a signal gives -1, which no exit status can equal.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Registry, ValuesOfEveryTypeReadBackAsWritten) {
  RegKey key = CreateKey();
  struct Case {
    const char* name;
    RegType type;
    std::vector<std::uint8_t> data;
  };
  // The views carry explicit lengths because their zeros are part of the data: "RPCSS", "Other"
  // and the closing zero make 6 + 6 + 1 = 13 bytes. The port is little-endian, 0x2710 or 10000.
  // The empty name is the key's default value, and the last name holds characters that could be
  // mistaken for syntax in a text file.
  const Case cases[] = {
      {"IP_ADDRESS", REG_SZ, Bytes(std::string_view("192.168.0.1\0", 12))},
      {"Port", REG_DWORD, {0x10, 0x27, 0, 0}},
      {"Blob", REG_BINARY, {0, 1, 2, 0xFF, '\n', '='}},
      {"MessageFile", REG_EXPAND_SZ, Bytes(std::string_view("/opt/x\0", 7))},
      {"Depends", REG_MULTI_SZ, Bytes(std::string_view("RPCSS\0Other\0\0", 13))},
      {"", REG_SZ, Bytes(std::string_view("default\0", 8))},
      {"name with = and [brackets] and \\ and %", REG_BINARY, {}},
  };
  for (const Case& c : cases)
    ASSERT_EQ(key.SetValue(c.name, c.type, c.data), ERROR_SUCCESS) << c.name;

  RegKey reader;
  // Opened with other letter case than it was created with, since key names ignore case.
  ASSERT_EQ(RegKey::Open(HKEY_LOCAL_MACHINE, "software\\KORVANE\\qvr", RegAccess::Read, &reader),
            ERROR_SUCCESS);
  for (const Case& c : cases) {
    RegValue value;
    ASSERT_EQ(reader.QueryValue(c.name, &value), ERROR_SUCCESS) << c.name;
    EXPECT_EQ(value.type, c.type) << c.name;
    EXPECT_EQ(value.data, c.data) << c.name;
  }
  std::vector<std::string> depends;
  ASSERT_EQ(reader.QueryMultiString("Depends", &depends), ERROR_SUCCESS);
  EXPECT_EQ(depends, (std::vector<std::string>{"RPCSS", "Other"}));
}

TEST(Registry, StringsCarryTheirTerminatorAndReadersStopAtTheFirstZero) {
  RegKey key = CreateKey();
  ASSERT_EQ(key.SetString("LIB2", "2.0"), ERROR_SUCCESS);
  RegValue value;
  ASSERT_EQ(key.QueryValue("LIB2", &value), ERROR_SUCCESS);
  // Three characters and the terminating zero that SetString adds.
  EXPECT_EQ(value.data.size(), 4u);
  EXPECT_EQ(value.data.back(), 0);

  ASSERT_EQ(key.SetValue("NoZero", REG_SZ, Bytes("abc")), ERROR_SUCCESS);
  // All five bytes are stored; only the string reader stops after "ab".
  ASSERT_EQ(key.SetValue("Early", REG_SZ, Bytes(std::string_view("ab\0cd", 5))), ERROR_SUCCESS);
  std::string text;
  ASSERT_EQ(key.QueryString("NoZero", &text), ERROR_SUCCESS);
  EXPECT_EQ(text, "abc");
  ASSERT_EQ(key.QueryString("Early", &text), ERROR_SUCCESS);
  EXPECT_EQ(text, "ab");
  ASSERT_EQ(key.SetDword("Number", 7), ERROR_SUCCESS);
  EXPECT_EQ(key.QueryString("Number", &text), ERROR_INVALID_DATA);
}

TEST(Registry, DwordReadsFourBytesWithoutCheckingTheType) {
  RegKey key = CreateKey();
  ASSERT_EQ(key.SetDword("SelectedIP", 0xC0A80001), ERROR_SUCCESS);
  // Only two bytes are stored. They replace the low half of the caller's variable and the upper
  // half stays, so 0xAAAAAAAA becomes 0xAAAA1234.
  ASSERT_EQ(key.SetValue("Two", REG_BINARY, std::vector<std::uint8_t>{0x34, 0x12}), ERROR_SUCCESS);
  ASSERT_EQ(key.SetString("Long", "abcdef"), ERROR_SUCCESS);
  std::uint32_t value = 7;
  ASSERT_EQ(key.QueryDword("SelectedIP", &value), ERROR_SUCCESS);
  EXPECT_EQ(value, 0xC0A80001u);
  value = 0xAAAAAAAA;
  ASSERT_EQ(key.QueryDword("Two", &value), ERROR_SUCCESS);
  EXPECT_EQ(value, 0xAAAA1234u);
  // "abcdef" with its zero takes seven bytes, more than the four that fit.
  EXPECT_EQ(key.QueryDword("Long", &value), ERROR_MORE_DATA);
  value = 7;
  EXPECT_EQ(key.QueryDword("Missing", &value), ERROR_FILE_NOT_FOUND);
  // A missing value leaves the caller's variable alone, so a default set beforehand survives.
  EXPECT_EQ(value, 7u);
}

TEST(Registry, OpenForReadingNeitherCreatesNorWrites) {
  RegKey key;
  EXPECT_EQ(RegKey::Open(HKEY_LOCAL_MACHINE, kQvr, RegAccess::Read, &key), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(key.IsOpen());
  CreateKey();
  ASSERT_EQ(RegKey::Open(HKEY_LOCAL_MACHINE, kQvr, RegAccess::Read, &key), ERROR_SUCCESS);
  // The access asked for at opening binds the handle, even though the same process could write
  // through another one.
  EXPECT_EQ(key.SetDword("x", 1), ERROR_ACCESS_DENIED);
  EXPECT_EQ(key.DeleteValue("x"), ERROR_ACCESS_DENIED);
  RegKey sub;
  EXPECT_EQ(key.CreateSubKey("Sub", &sub), ERROR_ACCESS_DENIED);
  RegKey other_root;
  // The same path under another root is a different key.
  EXPECT_EQ(RegKey::Open(HKEY_CLASSES_ROOT, kQvr, RegAccess::Read, &other_root),
            ERROR_FILE_NOT_FOUND);
}

TEST(Registry, DeletingKeysAndValues) {
  RegKey software = CreateKey("Software\\Korvane");
  RegKey qvr = CreateKey();
  // Creating the deep key also creates "Nodes", which gives QVR a subkey.
  RegKey deep = CreateKey("Software\\Korvane\\QVR\\Nodes\\1");
  ASSERT_EQ(qvr.SetDword("v", 1), ERROR_SUCCESS);
  EXPECT_EQ(qvr.DeleteValue("v"), ERROR_SUCCESS);
  EXPECT_EQ(qvr.DeleteValue("v"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(software.DeleteSubKey("QVR"), ERROR_ACCESS_DENIED);  // it has subkeys
  EXPECT_EQ(software.DeleteTree("QVR"), ERROR_SUCCESS);
  // Handles opened before the deletion stay open but report that their key is gone.
  EXPECT_EQ(deep.SetDword("v", 1), ERROR_KEY_DELETED);
  // Passing null is fine here because the deleted key is reported before names are delivered.
  EXPECT_EQ(qvr.SubKeyNames(nullptr), ERROR_KEY_DELETED);
  EXPECT_EQ(software.DeleteSubKey("QVR"), ERROR_FILE_NOT_FOUND);
}

TEST(Registry, EnumeratesSubkeysAndValuesInOrder) {
  RegKey key = CreateKey();
  // Created out of order on purpose: the names must come back sorted, not in the order of
  // creation.
  for (const char* name : {"b", "A", "c"}) {
    RegKey sub;
    ASSERT_EQ(key.CreateSubKey(name, &sub), ERROR_SUCCESS);
    ASSERT_EQ(key.SetDword(name, 1), ERROR_SUCCESS);
  }
  std::vector<std::string> names;
  ASSERT_EQ(key.SubKeyNames(&names), ERROR_SUCCESS);
  EXPECT_EQ(names, (std::vector<std::string>{"A", "b", "c"}));
  ASSERT_EQ(key.ValueNames(&names), ERROR_SUCCESS);
  EXPECT_EQ(names, (std::vector<std::string>{"A", "b", "c"}));
  std::string name;
  EXPECT_EQ(key.EnumKey(2, &name), ERROR_SUCCESS);
  EXPECT_EQ(name, "c");
  // Indexes start at zero, so with three subkeys 3 is the first one past the end.
  EXPECT_EQ(key.EnumKey(3, &name), ERROR_NO_MORE_ITEMS);
}

TEST(Registry, FilesAreOwnerOnly) {
  CreateKey().SetString("Password", "secret");
  EXPECT_EQ(ModeOf(RegistryFileOf(HKEY_LOCAL_MACHINE)), 0600u);
  // The folder is closed to others too, not just the file in it.
  EXPECT_EQ(ModeOf(RegistryFileOf(HKEY_LOCAL_MACHINE).parent_path()), 0700u);
}

TEST(Registry, TwoProcessesWritingAtOnceLoseNothing) {
  CreateKey();
  constexpr int kEach = 100;
  // Returns the body of one child. The tag keeps the names of the two writers apart, and the exit
  // codes tell a failed open from a failed write.
  auto writer = [](char tag) {
    return [tag] {
      // Opened inside the child, so that each process works with its own handle.
      RegKey key;
      if (RegKey::Create(HKEY_LOCAL_MACHINE, kQvr, &key) != ERROR_SUCCESS) ::_exit(1);
      for (int i = 0; i < kEach; ++i) {
        std::string name(1, tag);
        name += std::to_string(i);
        if (key.SetDword(name, static_cast<std::uint32_t>(i)) != ERROR_SUCCESS) {
          ::_exit(2);
        }
      }
    };
  };
  // Forked by hand because InChildProcess waits for its child; this one has to keep running while
  // the second writer works.
  pid_t first = ::fork();
  if (first == 0) {
    writer('a')();
    ::_exit(0);
  }
  int second_status = InChildProcess(writer('b'));
  int first_status = 0;
  ::waitpid(first, &first_status, 0);
  ASSERT_EQ(second_status, 0);
  ASSERT_TRUE(WIFEXITED(first_status) && WEXITSTATUS(first_status) == 0);

  RegKey key;
  ASSERT_EQ(RegKey::Open(HKEY_LOCAL_MACHINE, kQvr, RegAccess::Read, &key), ERROR_SUCCESS);
  std::vector<std::string> names;
  ASSERT_EQ(key.ValueNames(&names), ERROR_SUCCESS);
  // Both sets of 100 names must be there. A writer that saved from an outdated copy of the file
  // would have dropped names of the other.
  EXPECT_EQ(names.size(), 2u * kEach);
}

TEST(Registry, ACrashBetweenWriteAndRenameKeepsTheOldState) {
  RegKey key = CreateKey();
  ASSERT_EQ(key.SetString("IP_ADDRESS", "10.0.0.1"), ERROR_SUCCESS);
  int status = InChildProcess([] {
    RegKey child;
    RegKey::Create(HKEY_LOCAL_MACHINE, kQvr, &child);
    // Set in the child only, after the key exists, so that the next write is the one that ends the
    // process.
    CrashBeforeRegistryRenameForTest();
    child.SetString("IP_ADDRESS", "10.0.0.2");
    ::_exit(0);  // not reached: the write ends the process first
  });
  // The status 3 shows that the process ended inside the write; reaching the end of the child
  // would give 0.
  EXPECT_EQ(status, 3);
  std::string text;
  ASSERT_EQ(key.QueryString("IP_ADDRESS", &text), ERROR_SUCCESS);
  EXPECT_EQ(text, "10.0.0.1");
  // The next write must succeed despite what the dead process left behind, and must remove it as
  // well.
  ASSERT_EQ(key.SetString("IP_ADDRESS", "10.0.0.3"), ERROR_SUCCESS);
  ASSERT_EQ(key.QueryString("IP_ADDRESS", &text), ERROR_SUCCESS);
  EXPECT_EQ(text, "10.0.0.3");
  std::filesystem::path temporary = RegistryFileOf(HKEY_LOCAL_MACHINE);
  temporary += ".tmp";
  EXPECT_FALSE(std::filesystem::exists(temporary));
}

// A write that cannot be made says why, keeps what the file held and leaves no temporary
// file behind.
TEST(Registry, AWriteThatFailsSaysWhyAndLeavesNoTemporaryFile) {
  RegKey key = CreateKey();
  ASSERT_EQ(key.SetString("IP_ADDRESS", "10.0.0.1"), ERROR_SUCCESS);
  std::filesystem::path temporary = RegistryFileOf(HKEY_LOCAL_MACHINE);
  temporary += ".tmp";
  const std::string large(4096, 'x');
  {
    SCOPED_TRACE("a full disk");
    // The given errno is used for registry writes until 0 is passed, so it has to be reset before
    // the next block.
    FailRegistryWritesForTest(ENOSPC);
    EXPECT_EQ(key.SetString("Big", large), ERROR_DISK_FULL);
    FailRegistryWritesForTest(0);
  }
  {
    SCOPED_TRACE("the file size limit");
    // The 4096-character value cannot fit within 1024 bytes. The limit is confined to this block
    // so that it does not affect later writes.
    testing::FileSizeLimit limit(1024);
    EXPECT_EQ(key.SetString("Big", large), ERROR_FILE_TOO_LARGE);
  }
  EXPECT_FALSE(std::filesystem::exists(temporary));
  std::string text;
  ASSERT_EQ(key.QueryString("IP_ADDRESS", &text), ERROR_SUCCESS);
  EXPECT_EQ(text, "10.0.0.1");
  // The refused value must not linger in memory either, where it would look as if it had been
  // stored.
  EXPECT_EQ(key.QueryString("Big", &text), ERROR_FILE_NOT_FOUND);
}

TEST(Registry, AFolderInPlaceOfARootsFileIsNamedSo) {
  std::filesystem::create_directories(RegistryFileOf(HKEY_LOCAL_MACHINE));
  RegKey key;
  // The plain "not found" would be misleading here, so both calls must give the specific code.
  EXPECT_EQ(RegKey::Create(HKEY_LOCAL_MACHINE, kQvr, &key), ERROR_DIRECTORY_NOT_SUPPORTED);
  EXPECT_EQ(RegKey::Open(HKEY_LOCAL_MACHINE, kQvr, RegAccess::Read, &key),
            ERROR_DIRECTORY_NOT_SUPPORTED);
}

// Another process may replace the file, within one tick of the file-system
// clock, by one of the same size on the inode the old version freed: the file
// looks unchanged by inode, size and time stamp. Its new text must still count.
TEST(Registry, AFileReplacedWithTheSameInodeSizeAndTimeIsReadAgain) {
  RegKey key = CreateKey();
  // Eight equal digits are easy to find in the file's text and can be exchanged without changing
  // its length.
  ASSERT_EQ(key.SetDword("Port", 0x11111111), ERROR_SUCCESS);
  std::uint32_t port = 0;
  // Reading once makes sure the process has already seen the old text before the file changes.
  ASSERT_EQ(key.QueryDword("Port", &port), ERROR_SUCCESS);

  const std::filesystem::path file = RegistryFileOf(HKEY_LOCAL_MACHINE);
  struct stat before {};
  ASSERT_EQ(::stat(file.c_str(), &before), 0);
  std::string text;
  // The delimiter is a zero byte, so this reads the whole text, line breaks included, and not just
  // its first line.
  std::getline(std::ifstream(file), text, '\0');
  const size_t at = text.find("11111111");
  ASSERT_NE(at, std::string::npos);
  text.replace(at, 8, "22222222");
  {
    // Opening for input and output does not truncate or recreate the file, so the inode and size
    // stay the same.
    std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
  }
  const struct timespec times[2] = {before.st_atim, before.st_mtim};
  // Puts back the earlier access and modification times, which the write above has changed.
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  struct stat after {};
  ASSERT_EQ(::stat(file.c_str(), &after), 0);
  // Without these two checks the test could pass merely because the file looked different.
  ASSERT_EQ(after.st_ino, before.st_ino);
  ASSERT_EQ(after.st_size, before.st_size);

  ASSERT_EQ(key.QueryDword("Port", &port), ERROR_SUCCESS);
  EXPECT_EQ(port, 0x22222222u);
  // A write of this process starts from the new text, not from what it had read before.
  ASSERT_EQ(key.SetDword("Other", 1), ERROR_SUCCESS);
  port = 0;
  ASSERT_EQ(key.QueryDword("Port", &port), ERROR_SUCCESS);
  EXPECT_EQ(port, 0x22222222u);
}

TEST(Registry, AnUnwritableRootFailsCleanly) {
  std::filesystem::path blocker = RootDirectory() / "not-a-directory";
  std::ofstream(blocker) << "x";
  // The root now names a regular file, so no directory can be made below it.
  setenv("KORVANE_ROOT", blocker.c_str(), 1);
  RegKey key;
  EXPECT_NE(RegKey::Create(HKEY_LOCAL_MACHINE, kQvr, &key), ERROR_SUCCESS);
  EXPECT_FALSE(key.IsOpen());
  EXPECT_NE(RegKey::Open(HKEY_LOCAL_MACHINE, kQvr, RegAccess::Read, &key), ERROR_SUCCESS);
}

// The first write makes a missing root and its parents; under umask 0 no one else may
// change them.
TEST(Registry, AMissingRootIsMadeFor0750AtMostUnderAnyUmask) {
  // Two levels are missing, so the parent's mode is checked as well as that of the root itself.
  const std::filesystem::path root = RootDirectory() / "made" / "root";
  setenv("KORVANE_ROOT", root.c_str(), 1);
  // Modes must come from the registry code alone, without help from the mask. It is restored
  // before the first ASSERT, which could otherwise leave it at zero.
  const mode_t saved = ::umask(0);
  RegKey key;
  const LSTATUS status = RegKey::Create(HKEY_LOCAL_MACHINE, kQvr, &key);
  ::umask(saved);
  ASSERT_EQ(status, ERROR_SUCCESS);
  // Climbs from the folder of the registry file up to and including "made", and stops at the
  // test's own root, which was not created here.
  for (std::filesystem::path dir = RegistryFileOf(HKEY_LOCAL_MACHINE).parent_path();
       dir != root.parent_path().parent_path(); dir = dir.parent_path()) {
    // Any bit beyond 0750 fails: 0700 leaves nothing, while 0755 would leave 0005. Stricter modes
    // are accepted, as the registry's own folder may be closed further.
    EXPECT_EQ(ModeOf(dir) & ~0750u, 0u) << dir;
  }
}

// Permissions do not bind root: a root test process checks in a child that has become an
// unprivileged user owning the test's root. Exits 0 when all holds, 77 when that user
// cannot reach the root, another code for the failed check.
int ReadOnlyStoreChecksAsAnOrdinaryUser() {
  constexpr uid_t kNobody = 65534;
  const std::filesystem::path& root = korvane::testing::CurrentTestRoot();
  if (::geteuid() == 0) {
    // Uses lchown so that a symbolic link itself changes owner and not the file it points to.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      if (::lchown(entry.path().c_str(), kNobody, kNobody) != 0) return 1;
    }
    // The group has to change before the user, because after setuid the process no longer has the
    // right to do so.
    if (::chown(root.c_str(), kNobody, kNobody) != 0 || ::setgid(kNobody) != 0 ||
        ::setuid(kNobody) != 0) {
      return 1;
    }
    // Owning the root is not enough if a directory above it is closed to this user.
    if (::access(root.c_str(), R_OK | W_OK | X_OK) != 0) return 77;
  }
  RegKey key;
  if (RegKey::Create(HKEY_LOCAL_MACHINE, kQvr, &key) != ERROR_SUCCESS) return 2;
  if (key.SetDword("Kept", 1) != ERROR_SUCCESS) return 3;
  // Without write permission on the folder no temporary file can be made in it, so a write must
  // fail even though the registry file itself is writable by its owner.
  std::filesystem::path dir = RegistryFileOf(HKEY_LOCAL_MACHINE).parent_path();
  ::chmod(dir.c_str(), 0500);
  if (key.SetDword("New", 2) != ERROR_ACCESS_DENIED) return 4;
  std::uint32_t kept = 0;
  // The earlier value must still be readable, and the refused write must not have changed it.
  if (key.QueryDword("Kept", &kept) != ERROR_SUCCESS || kept != 1) return 5;
  ::chmod(dir.c_str(), 0700);
  return 0;
}

TEST(Registry, AReadOnlyStoreRefusesWritesButStillReads) {
  // Giving up root cannot be undone, so it happens in a child and leaves the test process as it
  // was.
  int status = InChildProcess([] { ::_exit(ReadOnlyStoreChecksAsAnOrdinaryUser()); });
  if (status == 77) GTEST_SKIP() << "an unprivileged user cannot reach the test root";
  EXPECT_EQ(status, 0) << "2: no key, 3: no first write, 4: the write was not refused, "
                          "5: the value no longer reads";
}

TEST(Registry, ADamagedFileIsReportedAndNeverOverwritten) {
  CreateKey();
  std::filesystem::path file = RegistryFileOf(HKEY_LOCAL_MACHINE);
  std::ofstream(file, std::ios::trunc) << "garbage\n";
  RegKey key;
  EXPECT_EQ(RegKey::Open(HKEY_LOCAL_MACHINE, kQvr, RegAccess::Read, &key), ERROR_BADDB);
  // Creating an unrelated key fails too, since saving it would mean rewriting a file whose content
  // could not be read.
  EXPECT_EQ(RegKey::Create(HKEY_LOCAL_MACHINE, "Other", &key), ERROR_BADDB);
  std::string text;
  std::getline(std::ifstream(file), text);
  EXPECT_EQ(text, "garbage");
}

TEST(Registry, SaveAndRestoreASubtree) {
  RegKey key = CreateKey("Software\\Korvane\\Xelt_3rd");
  RegKey sub;
  // One call makes both levels, "Lines" and "1" below it.
  ASSERT_EQ(key.CreateSubKey("Lines\\1", &sub), ERROR_SUCCESS);
  ASSERT_EQ(sub.SetString("Name", "first"), ERROR_SUCCESS);
  ASSERT_EQ(key.SetDword("dwTrace", 1), ERROR_SUCCESS);
  std::filesystem::path backup = WindowsDirectory() / "System32" / "Xelt_3rd-RegistryBackup";
  std::filesystem::create_directories(backup.parent_path());
  ASSERT_EQ(key.SaveToFile(backup), ERROR_SUCCESS);
  EXPECT_EQ(ModeOf(backup), 0600u);
  // An existing backup is refused and not replaced, so the first copy is kept.
  EXPECT_EQ(key.SaveToFile(backup), ERROR_ALREADY_EXISTS);

  // After the backup the subtree is changed in three ways: a branch is removed, a value altered
  // and a value added. Restoring has to undo each of them.
  ASSERT_EQ(key.DeleteTree("Lines"), ERROR_SUCCESS);
  ASSERT_EQ(key.SetDword("dwTrace", 0), ERROR_SUCCESS);
  ASSERT_EQ(key.SetDword("Extra", 5), ERROR_SUCCESS);
  ASSERT_EQ(key.RestoreFromFile(backup), ERROR_SUCCESS);

  // Starts at 9, a value never stored, so a query that wrote nothing would show up.
  std::uint32_t trace = 9;
  EXPECT_EQ(key.QueryDword("dwTrace", &trace), ERROR_SUCCESS);
  EXPECT_EQ(trace, 1u);
  // Restoring replaces the content and does not merge it, so a value added after the backup
  // disappears.
  EXPECT_EQ(key.QueryDword("Extra", &trace), ERROR_FILE_NOT_FOUND);
  RegKey restored;
  ASSERT_EQ(key.OpenSubKey("Lines\\1", RegAccess::Read, &restored), ERROR_SUCCESS);
  std::string name;
  EXPECT_EQ(restored.QueryString("Name", &name), ERROR_SUCCESS);
  EXPECT_EQ(name, "first");
  EXPECT_EQ(key.RestoreFromFile(backup.string() + ".missing"), ERROR_FILE_NOT_FOUND);
}

}  // namespace
}  // namespace korvane::platform
