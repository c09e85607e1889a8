// The provider user interface's numbered strings (its string table in English and German),
// which its dialogs and pages show through widgets::LoadString once the table is installed
// (InstallProviderUiStrings), and the values its Info text formats in.
#pragma once

#include <QString>
#include <cstdint>

#include "korvane/widgets/string_table.h"

namespace korvane::provider_ui {

// Messages of the line dialogs and the Linedevices page.
inline constexpr unsigned IDS_CALLNUMBER_CHARS = 127;  // only digits, '*' and '#'
inline constexpr unsigned IDS_CALLNUMBER_NAME_EMPTY = 128;
inline constexpr unsigned IDS_CALLNUMBER_TOO_LONG = 129;  // %d: the most characters
inline constexpr unsigned IDS_LINE_EXISTS = 132;
inline constexpr unsigned IDS_COL_CALLNUMBER = 135;
inline constexpr unsigned IDS_COL_NAME = 136;

// String ids of the registry-mode dialog, the Info dialog and the sheet's caption.
inline constexpr unsigned IDS_LINK_S0 = 108;  // 109 .. 116 COM1 .. COM8
inline constexpr unsigned IDS_LINK_TCPIP = 117;
inline constexpr unsigned IDS_SYSTEM_PIMSEL = 139;
inline constexpr unsigned IDS_NAME_EMPTY = 142;
inline constexpr unsigned IDS_SAVE_QUESTION = 145;
inline constexpr unsigned IDS_CALLNUMBER_EMPTY = 147;
inline constexpr unsigned IDS_INFO_FEATURES = 148;
inline constexpr unsigned IDS_INFO_CALL_CENTER = 149;
inline constexpr unsigned IDS_INFO_EXTENDED = 150;  // a format of eight 32-bit values
inline constexpr unsigned IDS_COL_ACD = 155;
inline constexpr unsigned IDS_NODE_EXISTS = 156;
inline constexpr unsigned IDS_NODE_ID_NOT_NUMBER = 157;
inline constexpr unsigned IDS_PORT_NOT_NUMBER = 158;
inline constexpr unsigned IDS_PORT_EMPTY = 159;
inline constexpr unsigned IDS_NODE_ID_EMPTY = 160;
inline constexpr unsigned IDS_COL_VNODE_IDS = 163;
inline constexpr unsigned IDS_COL_QVR_ADDRESS = 164;
inline constexpr unsigned IDS_COL_QVR_PORT = 165;
inline constexpr unsigned IDS_SHEET_CAPTION = 168;
inline constexpr unsigned IDS_COL_IP_ADDRESS = 169;
inline constexpr unsigned IDS_COL_IP_PORT = 170;
inline constexpr unsigned IDS_NEUTRAL_LINE = 175;
inline constexpr unsigned IDS_PASSWORDS_DIFFER = 177;
inline constexpr unsigned IDS_SYSTEM_QVR = 186;
inline constexpr unsigned IDS_REGISTRY_READ_FAILED = 187;
inline constexpr unsigned IDS_REGISTRY_WRITE_FAILED = 188;
inline constexpr unsigned IDS_RESTART_NEEDED = 189;
inline constexpr unsigned IDS_COL_NODE = 190;
inline constexpr unsigned IDS_SYSTEM_KESTRIN = 197;
inline constexpr unsigned IDS_SYSTEM_VOSTRIM = 198;
inline constexpr unsigned IDS_SYSTEM_WEXLY = 199;
inline constexpr unsigned IDS_SYSTEM_FENMORA = 201;

// The property sheet and its General, Advanced and ACD pages.
inline constexpr unsigned IDS_PLAUSIBILITY = 131;
inline constexpr unsigned IDS_SHEET_VOSTRIM = 133;
inline constexpr unsigned IDS_RCA_BOTH_OR_NONE = 153;
inline constexpr unsigned IDS_RCA_ORDER = 154;
inline constexpr unsigned IDS_SHEET_TOLVAR = 166;
inline constexpr unsigned IDS_ACD_START_QUESTION = 167;
inline constexpr unsigned IDS_ACD_NOT_ACTIVE = 181;
inline constexpr unsigned IDS_DATABASE_READ_FAILED = 182;
inline constexpr unsigned IDS_DATABASE_WRITE_FAILED = 183;
inline constexpr unsigned IDS_INITIALISING = 185;
inline constexpr unsigned IDS_SHEET_BRODMEL = 191;
inline constexpr unsigned IDS_SAVE_FAILED = 192;
inline constexpr unsigned IDS_SHEET_KESTRIN = 195;
inline constexpr unsigned IDS_SHEET_FENMORA = 196;
inline constexpr unsigned IDS_SHEET_WEXLY = 200;

// The library's table; InstallProviderUiStrings makes it the module's (LoadString).
const widgets::StringTable& ProviderUiStrings();
void InstallProviderUiStrings();

// The text of the number in the user-interface language, from the library's own table
// whichever table the process installed.
QString LoadUiString(unsigned id);

}  // namespace korvane::provider_ui
