/*
 * Keeps the list of installed providers in the registry and lets processes add, read and remove
 * entries without seeing each other's half-done work. Each public function takes the file lock
 * first, loads the whole list with ReadList, and for a change passes the edited list to WriteList,
 * still under that lock. Entries sit in numbered slots without gaps, and ids come from a stored
 * counter that removal leaves alone.
 */
#include "provider_list.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "korvane/platform/locations.h"
#include "korvane/platform/registry.h"

namespace korvane::tapi::tapi32 {
namespace {

using platform::ERROR_FILE_NOT_FOUND;
using platform::ERROR_SUCCESS;
using platform::RegKey;

constexpr std::string_view kProvidersKey = "Software\\Korvane\\Telephony\\Providers";

// The whole read-modify-write of the list runs under this lock.
class ListLock {
 public:
  ListLock() {
    const std::filesystem::path directory = platform::RootDirectory() / "telephony";
    // Owner-only, as the host keeps it for its socket.
    platform::CreateDirectories(directory, 0700);
    // The file holds no data; only the lock on it matters. O_CLOEXEC keeps a program started
    // meanwhile from inheriting the descriptor and with it the lock.
    fd_ = ::open((directory / "providers.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~ListLock() {
    // Closing the descriptor releases the flock, so the lock lasts exactly as long as this object.
    if (fd_ >= 0) ::close(fd_);
  }
  ListLock(const ListLock&) = delete;
  ListLock& operator=(const ListLock&) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// Must run under ListLock. It clears the output first, and on a corrupt slot it returns with the
// entries read so far still in the vector.
LONG ReadList(std::vector<ProviderEntry>* entries, DWORD* nextId) {
  entries->clear();
  *nextId = 1;
  RegKey key;
  const auto opened =
      RegKey::Open(platform::HKEY_LOCAL_MACHINE, kProvidersKey, platform::RegAccess::Read, &key);
  // No key yet means that no provider was ever added: an empty list, with 1 as the next id.
  if (opened == ERROR_FILE_NOT_FOUND) return 0;
  if (opened != ERROR_SUCCESS) return LINEERR_INIFILECORRUPT;
  DWORD count = 0;
  if (key.QueryDword("NumProviders", &count) != ERROR_SUCCESS) count = 0;
  // A missing or zero counter counts as 1, so AddProvider does not hand out id 0.
  if (key.QueryDword("NextProviderID", nextId) != ERROR_SUCCESS || *nextId == 0) *nextId = 1;
  for (DWORD n = 0; n < count; ++n) {
    ProviderEntry entry;
    if (key.QueryDword("ProviderID" + std::to_string(n), &entry.id) != ERROR_SUCCESS ||
        key.QueryString("ProviderFilename" + std::to_string(n), &entry.filename) != ERROR_SUCCESS) {
      return LINEERR_INIFILECORRUPT;
    }
    entries->push_back(std::move(entry));
  }
  return 0;
}

LONG WriteList(const std::vector<ProviderEntry>& entries, DWORD nextId, std::size_t oldCount) {
  RegKey key;
  if (RegKey::Create(platform::HKEY_LOCAL_MACHINE, kProvidersKey, &key) != ERROR_SUCCESS) {
    return LINEERR_OPERATIONFAILED;
  }
  // The counter is stored before the entries. If a later step of an add fails, its id is skipped
  // rather than given to another provider.
  bool ok = key.SetDword("NextProviderID", nextId) == ERROR_SUCCESS;
  for (std::size_t n = 0; ok && n < entries.size(); ++n) {
    ok =
        key.SetDword("ProviderID" + std::to_string(n), entries[n].id) == ERROR_SUCCESS &&
        key.SetString("ProviderFilename" + std::to_string(n), entries[n].filename) == ERROR_SUCCESS;
  }
  // After a removal the list is shorter than the stored one. Going from 3 entries to 2, slots 0
  // and 1 are rewritten above and slot 2 is deleted here.
  for (std::size_t n = entries.size(); ok && n < oldCount; ++n) {
    key.DeleteValue("ProviderID" + std::to_string(n));
    key.DeleteValue("ProviderFilename" + std::to_string(n));
  }
  // For an added entry the count comes last, so the new slot counts only once its id and file name
  // are stored.
  ok = ok && key.SetDword("NumProviders", static_cast<DWORD>(entries.size())) == ERROR_SUCCESS;
  return ok ? 0 : LINEERR_OPERATIONFAILED;
}

}  // namespace

LONG AddProvider(std::string_view filename, DWORD* id) {
  ListLock lock;
  if (!lock.held()) return LINEERR_OPERATIONFAILED;
  std::vector<ProviderEntry> entries;
  DWORD nextId = 1;
  if (LONG result = ReadList(&entries, &nextId); result != 0) return result;
  const std::size_t oldCount = entries.size();
  entries.push_back(ProviderEntry{nextId, std::string(filename)});
  if (LONG result = WriteList(entries, nextId + 1, oldCount); result != 0) return result;
  *id = nextId;
  return 0;
}

LONG ListProviders(std::vector<ProviderEntry>* entries) {
  ListLock lock;
  if (!lock.held()) return LINEERR_OPERATIONFAILED;
  DWORD nextId = 1;
  return ReadList(entries, &nextId);
}

LONG RemoveProvider(DWORD id) {
  ListLock lock;
  if (!lock.held()) return LINEERR_OPERATIONFAILED;
  std::vector<ProviderEntry> entries;
  DWORD nextId = 1;
  if (LONG result = ReadList(&entries, &nextId); result != 0) return result;
  const std::size_t oldCount = entries.size();
  // Later entries move up to close the gap. With ids 1, 2 and 3, removing 2 leaves 1 in slot 0 and
  // 3 in slot 1, and the next id stays 4.
  std::erase_if(entries, [id](const ProviderEntry& entry) { return entry.id == id; });
  // An unchanged size means that no entry had the id; nothing is written then.
  if (entries.size() == oldCount) return LINEERR_INVALPARAM;
  return WriteList(entries, nextId, oldCount);
}

}  // namespace korvane::tapi::tapi32
