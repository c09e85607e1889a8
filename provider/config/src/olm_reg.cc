// The registry-backed store: construction, ReadRegistry and WriteRegistry.
#include "korvane/provider_config/olm_reg.h"

#include <mutex>
#include <type_traits>

#include "korvane/provider/debug_output.h"
#include "olm_reg_settings.h"
#include "olm_reg_station_values.h"
#include "provider_key_values.h"

namespace korvane::provider {
namespace {

// The type of the member held in the setting selects the query at compile time. A value that
// cannot be read leaves its member untouched, so a default such as trunk "801" from the
// constructor survives.
void ReadSetting(const platform::RegKey& key, const OlmSetting& setting, CXeltReg& store) {
  std::visit(
      [&](auto member) {
        using Value = std::remove_reference_t<decltype(store.*member)>;
        if constexpr (std::is_same_v<Value, std::string>) {
          std::string text;
          const bool read = setting.binary ? QueryBinaryTextValue(key, setting.name, &text)
                                           : QueryTextValue(key, setting.name, &text);
          if (read) store.*member = std::move(text);
        } else {
          std::uint32_t number = 0;
          if (QueryDwordValue(key, setting.name, &number))
            store.*member = static_cast<Value>(number);
        }
      },
      setting.member);
}

bool WriteSetting(const platform::RegKey& key, const OlmSetting& setting, const CXeltReg& store) {
  return std::visit(
             [&](auto member) {
               const auto& value = store.*member;
               using Value = std::remove_cvref_t<decltype(value)>;
               if constexpr (std::is_same_v<Value, std::string>) {
                 return setting.binary ? SetBinaryTextValue(key, setting.name, value)
                                       : SetTextValue(key, setting.name, value);
               } else {
                 // Signed members go through the same unsigned DWORD: -1 is stored as 0xFFFFFFFF,
                 // and the cast in ReadSetting turns it back into -1.
                 return key.SetDword(setting.name, static_cast<std::uint32_t>(value));
               }
             },
             setting.member) == platform::ERROR_SUCCESS;
}

}  // namespace

COLMReg::COLMReg() : CXeltReg(RegistryBacked{}) {
  m_iSystem = 2;
  m_iSystemUI = 3;
  m_strTrunkLow = "801";
  m_strTrunkHigh = "816";
}

COLMReg::~COLMReg() = default;

bool COLMReg::Load() { return ReadRegistry(); }

// The argument has no effect here. Even a change to one station flag, as in SetACDautoFlag, writes
// the full list of settings again.
bool COLMReg::Save(int /*bCloseDatabase*/) { return WriteRegistry(); }

bool COLMReg::ReadRegistry() {
  TspOutputDebugString("Xelt_3rd Reg: > ReadRegistry\n");
  std::lock_guard lock(m_csLock);
  const auto key = OpenProviderKey();
  if (!key) {
    m_bReadFailed = 1;
    return false;
  }
  // Tells only that the key could be opened. Single values that are absent neither set the flag
  // nor make ReadRegistry return false.
  m_bReadFailed = 0;
  for (const OlmSetting& setting : OlmSettingsInReadOrder()) ReadSetting(*key, setting, *this);
  // Station 1 is copied into the single-station members, which WriteRegistry stores and from which
  // FillConfigStruct takes the ID and name for a registry-backed store.
  m_strStationID = GetStationID(1);
  m_strStationName = GetStationName(1);
  m_dwStationFlag = GetStationFlag(1);
  TspOutputDebugString("Xelt_3rd Reg: < ReadRegistry\n");
  return true;
}

bool COLMReg::WriteRegistry() {
  TspOutputDebugString("Xelt_3rd Reg: > WriteRegistry\n");
  std::lock_guard lock(m_csLock);
  const auto key = CreateProviderKey();
  bool written = key.has_value();
  if (written) {
    // Must precede the loop, because PassWordLength is itself one of the values written; a
    // password of 7 characters stores 7, whatever length was read earlier.
    m_iPassWordLength = static_cast<std::int32_t>(m_strPassWord.size());
    for (std::string_view name : OlmSettingNamesInWriteOrder()) {
      // The call stands to the left of &&, so one failure does not stop the remaining settings
      // from being written, yet the result stays false. The lookup is dereferenced unchecked: each
      // name in the write order must exist in the settings table.
      written = WriteSetting(*key, *FindOlmSetting(name), *this) && written;
    }
    written =
        WriteStationValues(*key, 1, m_strStationID, m_strStationName, m_dwStationFlag) && written;
  }
  // A store that cannot be written keeps the old configuration: the provider is not told
  // of one it would lose at its next start.
  m_bWriteFailed = written ? 0 : 1;
  if (!written) return false;
  NotifyProvider();
  TspOutputDebugString("Xelt_3rd Reg: < WriteRegistry\n");
  return true;
}

}  // namespace korvane::provider
