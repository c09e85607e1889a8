// The store's construction and destruction, the provider key and the records by index.
#include "korvane/provider_config/xelt_reg.h"

#include <mutex>

#include "korvane/configdb/default_logins.h"
#include "korvane/configdb/ip_address_text.h"
#include "korvane/provider/provider_key.h"
#include "korvane/provider_config/registry_mode.h"
#include "provider_key_values.h"

namespace korvane::provider {
namespace {

// The transmission interval the link server paces a link of this type with by default.
std::int32_t DefaultTransmissionInterval(std::int32_t port) { return port == 9 ? 50 : 100; }

}  // namespace

CXeltReg::CXeltReg() : CXeltReg(false) {}

CXeltReg::CXeltReg(RegistryBacked) : CXeltReg(true) {}

CXeltReg::CXeltReg(bool registryBacked)
    : m_strAMHOSTpassword(configdb::default_logins::kCSTAPassword),
      m_strCSTAUser(configdb::default_logins::kCSTAUser),
      m_iTransmissionInterval(DefaultTransmissionInterval(m_iPort)),
      registryBacked_(registryBacked) {
  // The registry-backed installations serve a PBX with the short trunk range.
  const bool registryMode = IsRegistryModeSelected();
  m_strTrunkHigh = registryMode ? "816" : "7920";
  m_strTrunkLow = registryMode ? "801" : "7801";
}

CXeltReg::~CXeltReg() {
  // The guard is released at the end of this body, before the members, m_csLock among them, are
  // destroyed.
  std::lock_guard lock(m_csLock);
  m_arrStations.clear();
  m_arrQVRNodes.clear();
  m_arrBoxNodes.clear();
  m_arrRemovedStations.clear();
  m_arrRemovedNodes.clear();
}

// Unlike OpenProviderKey, this makes the key when it does not exist yet.
std::optional<platform::RegKey> CXeltReg::CreateProviderKey() const {
  platform::RegKey key;
  if (platform::RegKey::Create(platform::HKEY_LOCAL_MACHINE, kProviderRegistryKey, &key) !=
      platform::ERROR_SUCCESS) {
    return std::nullopt;
  }
  return key;
}

std::optional<platform::RegKey> CXeltReg::OpenProviderKey() const {
  platform::RegKey key;
  if (platform::RegKey::Open(platform::HKEY_LOCAL_MACHINE, kProviderRegistryKey,
                             platform::RegAccess::Read, &key) != platform::ERROR_SUCCESS) {
    return std::nullopt;
  }
  return key;
}

std::string CXeltReg::ReadRegString(std::string_view name, std::string& value) const {
  const auto key = OpenProviderKey();
  // Any failure empties the caller's value, so an earlier text does not survive as a default.
  if (!key || !QueryTextValue(*key, name, &value)) value.clear();
  return value;
}

std::uint32_t CXeltReg::ReadRegDword(std::string_view name, std::uint32_t& value) const {
  // On failure the value stays as the caller set it, so a default can be put in beforehand;
  // ReadRegString and ReadRegByte overwrite theirs instead.
  if (const auto key = OpenProviderKey()) QueryDwordValue(*key, name, &value);
  return value;
}

std::uint8_t CXeltReg::ReadRegByte(std::string_view name, std::uint8_t& value) const {
  std::uint32_t number = 0;
  const auto key = OpenProviderKey();
  // Only the low eight bits are kept, so a stored 300 reads as 44. A missing value gives 0.
  value = key && QueryDwordValue(*key, name, &number) ? static_cast<std::uint8_t>(number) : 0;
  return value;
}

bool CXeltReg::GetDevSpecificStruct(int nStn, _CAPS_DEVSPECIFIC* record) {
  std::lock_guard lock(m_csLock);
  // A false return leaves the caller's record as it was; on success it gets a copy made under the
  // lock, so a later reload does not alter it.
  if (nStn < 0 || static_cast<std::size_t>(nStn) >= m_arrDevSpecific.size()) return false;
  *record = m_arrDevSpecific[static_cast<std::size_t>(nStn)];
  return true;
}

std::string CXeltReg::GetVirtualGroupMember(std::string_view groupNumber) const {
  // Under the lock: the change listener reloads the maps while provider threads ask.
  std::lock_guard lock(m_csLock);
  const auto found = m_mapVirtualGroupMembers.find(groupNumber);
  // An unknown group and a group stored with an empty text look the same to the caller.
  return found == m_mapVirtualGroupMembers.end() ? std::string() : found->second;
}

bool CXeltReg::GetAnnoucement(int index, ANNOUNCEMENT_RECORD* record) const {
  std::lock_guard lock(m_csLock);
  if (index < 0 || static_cast<std::size_t>(index) >= m_arrAnnouncements.size()) return false;
  *record = m_arrAnnouncements[static_cast<std::size_t>(index)];
  return true;
}

std::uint32_t CXeltReg::GetNumAnnoucements() const {
  std::lock_guard lock(m_csLock);
  // The count can be out of date once the lock is released, so a loop over the records should also
  // heed the result of GetAnnoucement.
  return static_cast<std::uint32_t>(m_arrAnnouncements.size());
}

std::string CXeltReg::IPNumberToString(std::uint32_t address) {
  return configdb::IpNumberToString(address);
}

}  // namespace korvane::provider
