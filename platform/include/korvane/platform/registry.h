// The registry: hierarchical keys under a few roots, each key holding named
// values of a type (REG_SZ, REG_DWORD, ...), persisted below RootDirectory().
//
// Storage: one file per root in RootDirectory()/registry, REGEDIT4 text a person can
// read ("[HKEY_LOCAL_MACHINE\Software\...]" sections, "Name"="text", dword:, hex: lines),
// owner-only (0600, directory 0700) because values hold passwords. Files of the older
// "KORVANE-REGISTRY 1" form are read as well and written anew as REGEDIT4 text by the next
// change. Every change is a read-modify-write under an exclusive file lock across
// processes, written to a temporary file, flushed and renamed over the old one, so a crash
// leaves either the old or the new state and never a torn file. Readers need no lock.
// A store that cannot be written (read-only root, no permission) makes every writing call
// fail with its error number. A file that is no registry file makes every call on that
// root fail with ERROR_BADDB. A file with lines that cannot be read (a hand edit gone
// wrong) is read without them, each reported to the trace, while every call that would
// change that root, SaveToFile and RegExportText fail with ERROR_BADDB until the lines
// are mended: neither file is ever overwritten, and no backup silently lacks a line.
//
// Keys: paths separated by '\', compared without regard to ASCII letter
// case, case kept as first written; the value name "" is the key's default
// value. A key name with a line break, or a key more than 512 levels below its
// root, cannot be stored: creating one fails with ERROR_INVALID_NAME. A RegKey
// names its key by path: if another handle or process deletes the key, later
// calls through this handle fail with ERROR_KEY_DELETED.
//
// Thread rules: every call is safe from any thread and any process; one RegKey
// object is not shared between threads without a lock.
//
// Results are Windows error numbers: ERROR_SUCCESS, ERROR_FILE_NOT_FOUND (no
// such key or value), ERROR_ACCESS_DENIED (a write through a read handle, a
// key with subkeys given to DeleteSubKey, an unwritable store), ERROR_MORE_DATA,
// ERROR_NO_MORE_ITEMS, ERROR_BADDB, ERROR_KEY_DELETED, ERROR_INVALID_PARAMETER,
// ERROR_INVALID_NAME.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "korvane/platform/hresult.h"

namespace korvane::platform {

enum class RegRoot { ClassesRoot, CurrentUser, LocalMachine, Users };
inline constexpr RegRoot HKEY_CLASSES_ROOT = RegRoot::ClassesRoot;
inline constexpr RegRoot HKEY_CURRENT_USER = RegRoot::CurrentUser;
inline constexpr RegRoot HKEY_LOCAL_MACHINE = RegRoot::LocalMachine;
inline constexpr RegRoot HKEY_USERS = RegRoot::Users;

enum class RegAccess { Read, Write };

using RegType = std::uint32_t;
inline constexpr RegType REG_NONE = 0;
inline constexpr RegType REG_SZ = 1;
inline constexpr RegType REG_EXPAND_SZ = 2;
inline constexpr RegType REG_BINARY = 3;
inline constexpr RegType REG_DWORD = 4;
inline constexpr RegType REG_MULTI_SZ = 7;

struct RegValue {
  RegType type = REG_NONE;
  std::vector<std::uint8_t> data;

  // The text up to the first zero byte or the stored size, whichever comes first.
  std::string AsString() const;
  friend bool operator==(const RegValue&, const RegValue&) = default;
};

class RegKey {
 public:
  RegKey() = default;

  // Creates the key and its missing parents, or opens it; write access.
  static LSTATUS Create(RegRoot root, std::string_view path, RegKey* key);
  // Opens an existing key; ERROR_FILE_NOT_FOUND when it does not exist.
  static LSTATUS Open(RegRoot root, std::string_view path, RegAccess access, RegKey* key);

  LSTATUS CreateSubKey(std::string_view path, RegKey* key) const;
  LSTATUS OpenSubKey(std::string_view path, RegAccess access, RegKey* key) const;

  bool IsOpen() const { return open_; }
  void Close() { open_ = false; }
  RegAccess access() const { return access_; }

  LSTATUS QueryValue(std::string_view name, RegValue* value) const;
  // Reads the value's bytes into *value like a 4-byte buffer: ERROR_MORE_DATA
  // when it holds more than 4 bytes; shorter data fills only the low bytes.
  // The type is not checked.
  LSTATUS QueryDword(std::string_view name, std::uint32_t* value) const;
  // REG_SZ or REG_EXPAND_SZ (else ERROR_INVALID_DATA), cut at the first zero.
  LSTATUS QueryString(std::string_view name, std::string* text) const;
  LSTATUS QueryMultiString(std::string_view name, std::vector<std::string>* texts) const;

  LSTATUS SetValue(std::string_view name, RegType type, std::span<const std::uint8_t> data) const;
  // Stores the characters and one terminating zero; the size counts the zero.
  LSTATUS SetString(std::string_view name, std::string_view text, RegType type = REG_SZ) const;
  LSTATUS SetDword(std::string_view name, std::uint32_t value) const;
  LSTATUS SetMultiString(std::string_view name, const std::vector<std::string>& texts) const;
  LSTATUS DeleteValue(std::string_view name) const;

  // Deletes a subkey that has no subkeys of its own.
  LSTATUS DeleteSubKey(std::string_view path) const;
  // Deletes a subkey with everything below it.
  LSTATUS DeleteTree(std::string_view path) const;

  LSTATUS SubKeyNames(std::vector<std::string>* names) const;
  LSTATUS ValueNames(std::vector<std::string>* names) const;
  // The index-th subkey name in sorted order; ERROR_NO_MORE_ITEMS past the end.
  LSTATUS EnumKey(std::uint32_t index, std::string* name) const;

  // Writes this key's values and subkeys to a new file (owner-only) as RegExportText
  // does; ERROR_ALREADY_EXISTS when the file exists.
  LSTATUS SaveToFile(const std::filesystem::path& file) const;
  // Replaces this key's values and subkeys with those saved in the file, whichever key
  // they were saved from; ERROR_BADDB, changing nothing, when a line cannot be read.
  LSTATUS RestoreFromFile(const std::filesystem::path& file) const;

 private:
  RegKey(RegRoot root, std::vector<std::string> path, RegAccess access)
      : root_(root), path_(std::move(path)), access_(access), open_(true) {}
  LSTATUS WritableCheck() const;

  RegRoot root_ = RegRoot::LocalMachine;
  std::vector<std::string> path_;
  RegAccess access_ = RegAccess::Read;
  bool open_ = false;
};

// Deletes a key and everything below it, by path from a root.
LSTATUS RegDeleteTree(RegRoot root, std::string_view path);

// The name of a root in REGEDIT4 text: "HKEY_LOCAL_MACHINE".
std::string_view RegRootName(RegRoot root);
// The root a name means, in any letter case; false for no root's name.
bool RegRootFromName(std::string_view name, RegRoot* root);

// The REGEDIT4 text of the key at `path` and everything below it, with full key names.
LSTATUS RegExportText(RegRoot root, std::string_view path, std::string* text);
// Merges REGEDIT4 text into the registry: creates its keys and sets its values, keeping
// what it does not name. Text that is not REGEDIT4 or has a line that cannot be read
// changes nothing: ERROR_INVALID_DATA, with the fault ("line 7: ...") in *problem. Each
// root takes all its changes at once, the roots one after another; a root that cannot
// take them gives its error, with its name in *problem, and the roots before it keep theirs.
LSTATUS RegImportText(std::string_view text, std::string* problem);
// One value as its REGEDIT4 line, on one line: "Port"=dword:0000001e, @="text".
std::string RegValueText(std::string_view name, const RegValue& value);

// Where a root is stored (for diagnostics and tests).
std::filesystem::path RegistryFileOf(RegRoot root);

// Test hook: the next write in this process ends the process with _exit(3)
// after its new file is written and flushed but before it is renamed into place.
void CrashBeforeRegistryRenameForTest();

// Test hook: from now on every write of a registry file in this process fails with the
// errno value `error` (ENOSPC: a full disk), as the system's write would; 0 ends that.
void FailRegistryWritesForTest(int error);

}  // namespace korvane::platform
