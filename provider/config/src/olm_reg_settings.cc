/*
 * Ties registry value names to CXeltReg members in one table and keeps a second list of names for
 * the order of writing. ReadRegistry walks the table directly, while WriteRegistry walks the names
 * and fetches each entry through FindOlmSetting. A setting is thus described once, but has to
 * appear in both lists to be read and written back.
 */
#include "olm_reg_settings.h"

#include <array>

namespace korvane::provider {
namespace {

using R = CXeltReg;

// The member's type decides how a value is stored, and a third field of true, used for PassWord,
// selects binary text. The size must match the entries: a larger one would leave trailing settings
// with an empty name and a null member pointer.
const std::array<OlmSetting, 36> kSettings = {{
    {"Asnel2.LIB", &R::m_strAsnel2Version},
    {"Asnel3.LIB", &R::m_strAsnel3Version},
    {"System", &R::m_iSystem},
    {"SystemUI", &R::m_iSystemUI},
    {"CreateDispatchThreadTimeOut", &R::m_iCreateDispatchThreadTimeOut},
    {"ReleaseDispatchThreadTimeOut", &R::m_iReleaseDispatchThreadTimeOut},
    {"CreateTimerThreadTimeOut", &R::m_iCreateTimerThreadTimeOut},
    {"ReleaseTimerThreadTimeOut", &R::m_iReleaseTimerThreadTimeOut},
    {"EstablishCSTATimeOut", &R::m_iEstablishCSTATimeOut},
    {"EstablishCSTAMode", &R::m_iEstablishCSTAMode},
    {"Port", &R::m_iPort},
    {"USBSaddr", &R::m_strUSBSaddr},
    {"CAPI2032.DLL", &R::m_strCAPIDLL},
    {"BaudRate", &R::m_iBaudRate},
    {"CAPIcontroller", &R::m_iCAPIcontroller},
    {"IPaddress00", &R::m_dwIPaddress00},
    {"IPport00", &R::m_iIPport00},
    {"AMHOSTpassword", &R::m_strAMHOSTpassword},
    {"CSTAUser", &R::m_strCSTAUser},
    {"PassWordLength", &R::m_iPassWordLength},
    {"PassWord", &R::m_strPassWord, true},
    {"CheckInterval", &R::m_iCheckInterval},
    {"MorvaVostrim", &R::m_byIsMorvaVostrim},
    {"CheckTimeOut", &R::m_iCheckTimeOut},
    {"Garbage", &R::m_iGarbage},
    {"EstablishCSTA", &R::m_iEstablishCSTA},
    {"MaxInvokeTimeOut", &R::m_iMaxInvokeTimeOut},
    {"TransmissionInterval", &R::m_iTransmissionInterval},
    {"Skivlo", &R::m_iSkivlo},
    {"Trace", &R::m_iTrace},
    {"TrunkLow", &R::m_strTrunkLow},
    {"TrunkHigh", &R::m_strTrunkHigh},
    {"MOH_RCA_Low", &R::m_strMOH_RCA_Low},
    {"MOH_RCA_High", &R::m_strMOH_RCA_High},
    {"RCAByIndex", &R::m_iRCAByIndex},
    {"NumStations", &R::m_nNumStations},
}};

// These are the 36 table entries less the two library versions. Here too the size must match,
// since a leftover empty name would make FindOlmSetting return null.
constexpr std::array<std::string_view, 34> kWriteOrder = {
    "System",
    "SystemUI",
    "Port",
    "USBSaddr",
    "CAPI2032.DLL",
    "BaudRate",
    "CAPIcontroller",
    "IPaddress00",
    "IPport00",
    "AMHOSTpassword",
    "CSTAUser",
    "PassWord",
    "PassWordLength",
    "CheckInterval",
    "CheckTimeOut",
    "Garbage",
    "EstablishCSTA",
    "MaxInvokeTimeOut",
    "TransmissionInterval",
    "Skivlo",
    "Trace",
    "TrunkLow",
    "TrunkHigh",
    "MOH_RCA_Low",
    "MOH_RCA_High",
    "RCAByIndex",
    "NumStations",
    "MorvaVostrim",
    "CreateDispatchThreadTimeOut",
    "ReleaseDispatchThreadTimeOut",
    "CreateTimerThreadTimeOut",
    "ReleaseTimerThreadTimeOut",
    "EstablishCSTATimeOut",
    "EstablishCSTAMode",
};

}  // namespace

std::span<const OlmSetting> OlmSettingsInReadOrder() { return kSettings; }

std::span<const std::string_view> OlmSettingNamesInWriteOrder() { return kWriteOrder; }

// The comparison is exact and case-sensitive: "Port" is found, "port" gives null. The pointer
// refers to the static table, so the caller does not own it.
const OlmSetting* FindOlmSetting(std::string_view name) {
  for (const OlmSetting& setting : kSettings) {
    if (setting.name == name) return &setting;
  }
  return nullptr;
}

}  // namespace korvane::provider
