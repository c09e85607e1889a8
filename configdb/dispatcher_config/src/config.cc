/*
 * Reads and writes registry values below HKEY_LOCAL_MACHINE and keeps the configuration object
 * registered for the process. A call builds its key path from kKeyPrefix and a section, by default
 * the one that the virtual GetSectionName gives, and opens the key anew. Reads pass through
 * OpenKey and DwordOf or StringOf, where a failure becomes an empty optional; writes pass through
 * CreateKey. The registration has no lock, so register the object and make the first GetInstance
 * call before other threads do.
 */
#include "korvane/dispatcher_config/config.h"

namespace korvane::configdb {
namespace {

using platform::ERROR_SUCCESS;
using platform::RegAccess;
using platform::RegKey;
using platform::RegValue;

constexpr std::string_view kKeyPrefix = "Software\\Korvane\\";

// Not owned. The first object registered stays until its destructor clears the pointer.
CConfig* registered = nullptr;

std::string KeyPathOf(std::string_view section) {
  return std::string(kKeyPrefix) + std::string(section);
}

// The value when it is stored as a REG_DWORD of exactly 4 bytes.
std::optional<std::uint32_t> DwordOf(const std::optional<RegKey>& key, std::string_view name) {
  RegValue value;
  // The test for a missing key must come first, because the query dereferences the optional.
  if (!key || key->QueryValue(name, &value) != ERROR_SUCCESS) return std::nullopt;
  if (value.type != platform::REG_DWORD || value.data.size() != 4) return std::nullopt;
  // The bytes are stored lowest first: 2C 01 00 00 gives 0x2C + 0x100 = 300. Each is widened
  // before its shift so that a high top byte does not reach the sign bit of an int.
  return static_cast<std::uint32_t>(value.data[0]) |
         static_cast<std::uint32_t>(value.data[1]) << 8 |
         static_cast<std::uint32_t>(value.data[2]) << 16 |
         static_cast<std::uint32_t>(value.data[3]) << 24;
}

std::optional<std::string> StringOf(const std::optional<RegKey>& key, std::string_view name) {
  RegValue value;
  if (!key || key->QueryValue(name, &value) != ERROR_SUCCESS) return std::nullopt;
  // Text of another type, REG_EXPAND_SZ included, counts as absent.
  if (value.type != platform::REG_SZ) return std::nullopt;
  return value.AsString();
}

}  // namespace

CConfig::~CConfig() {
  // The registration outlives nothing it points to.
  if (registered == this) registered = nullptr;
}

bool CConfig::Load() { return true; }
bool CConfig::Save() { return true; }

std::string CConfig::GetSectionName() const { return "General Data"; }

std::optional<platform::RegKey> CConfig::CreateKey() const {
  RegKey key;
  if (RegKey::Create(platform::HKEY_LOCAL_MACHINE, KeyPathOf(GetSectionName()), &key) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  return key;
}

// Opens for reading and creates nothing, so a section that does not exist yields an empty optional
// and the readers fall back.
std::optional<platform::RegKey> CConfig::OpenKey(std::string_view section) const {
  const std::string path = section.empty() ? KeyPathOf(GetSectionName()) : KeyPathOf(section);
  RegKey key;
  if (RegKey::Open(platform::HKEY_LOCAL_MACHINE, path, RegAccess::Read, &key) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  return key;
}

std::uint32_t CConfig::ReadRegistryDword(std::string_view name, std::uint32_t& value) const {
  // The caller passes its default in `value`; it stays when the registry holds no usable DWORD.
  if (auto stored = DwordOf(OpenKey(), name)) value = *stored;
  return value;
}

std::uint32_t CConfig::ReadRegistryDword(std::string_view section, std::string_view name,
                                         std::uint32_t& value) const {
  if (auto stored = DwordOf(OpenKey(section), name)) value = *stored;
  return value;
}

std::uint8_t CConfig::ReadRegistryByte(std::string_view name, std::uint8_t& value) const {
  // Unlike the DWORD readers, this overwrites the caller's value with 0 when nothing usable is
  // stored. Of a larger number the low byte remains: 0x1FF gives 0xFF.
  value = static_cast<std::uint8_t>(DwordOf(OpenKey(), name).value_or(0) & 0xFF);
  return value;
}

bool CConfig::WriteRegistryDWORD(std::string_view name, std::uint32_t value) const {
  auto key = CreateKey();
  return key && key->SetDword(name, value) == ERROR_SUCCESS;
}

bool CConfig::WriteRegistryByte(std::string_view name, std::uint32_t value) const {
  // Stored as a full REG_DWORD, the one form that DwordOf accepts.
  return WriteRegistryDWORD(name, value & 0xFF);
}

std::string CConfig::ReadRegistryString(std::string_view name, std::string& value) const {
  if (auto stored = StringOf(OpenKey(), name)) value = std::move(*stored);
  return value;
}

std::string CConfig::ReadRegistryString(std::string_view section, std::string_view name,
                                        std::string& value) const {
  if (auto stored = StringOf(OpenKey(section), name)) value = std::move(*stored);
  return value;
}

bool CConfig::WriteRegistryString(std::string_view name, std::string_view text) const {
  auto key = CreateKey();
  return key && key->SetString(name, text) == ERROR_SUCCESS;
}

bool CConfig::DeleteRegistryValue(std::string_view name) const {
  // CreateKey also serves deletion, so a missing section key is created on the way.
  auto key = CreateKey();
  return key && key->DeleteValue(name) == ERROR_SUCCESS;
}

void CConfig::RegisterInstance(CConfig* config) {
  if (registered == nullptr) registered = config;
}

CConfig* CConfig::GetInstance() {
  if (registered == nullptr) {
    // Constructed only when nothing is registered by the first call that gets here.
    static CConfig plain;
    RegisterInstance(&plain);
  }
  if (!registered->bLoaded) {
    registered->Load();
    // Set whatever Load returns, so a failed Load is not repeated by later calls.
    registered->bLoaded = true;
  }
  return registered;
}

}  // namespace korvane::configdb
