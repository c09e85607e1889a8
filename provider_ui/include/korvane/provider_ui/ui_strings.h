// The provider user interface's numbered strings (its string table in English and German),
// which its dialogs and pages show through widgets::LoadString once the table is installed
// (widgets::SetModuleStringTable(&ProviderUiStrings())).
#pragma once

#include "korvane/widgets/string_table.h"

namespace korvane::provider_ui {

// Messages of the line dialogs and the Linedevices page.
inline constexpr unsigned IDS_CALLNUMBER_CHARS = 127;  // only digits, '*' and '#'
inline constexpr unsigned IDS_CALLNUMBER_NAME_EMPTY = 128;
inline constexpr unsigned IDS_CALLNUMBER_TOO_LONG = 129;  // %d: the most characters
inline constexpr unsigned IDS_LINE_EXISTS = 132;
inline constexpr unsigned IDS_NAME_EMPTY = 142;
inline constexpr unsigned IDS_CALLNUMBER_EMPTY = 147;
inline constexpr unsigned IDS_NEUTRAL_LINE = 175;
// Messages of the nodes page.
inline constexpr unsigned IDS_NODE_EXISTS = 156;
inline constexpr unsigned IDS_NODE_ID_NOT_NUMBER = 157;
inline constexpr unsigned IDS_PORT_NOT_NUMBER = 158;
inline constexpr unsigned IDS_PORT_EMPTY = 159;
inline constexpr unsigned IDS_NODE_ID_EMPTY = 160;
// The change-password dialog.
inline constexpr unsigned IDS_PASSWORDS_DIFFER = 177;
// Column titles of the add dialogs' lists and the pages' grids.
inline constexpr unsigned IDS_COL_CALLNUMBER = 135;
inline constexpr unsigned IDS_COL_NAME = 136;
inline constexpr unsigned IDS_COL_VNODE_IDS = 163;
inline constexpr unsigned IDS_COL_QVR_ADDRESS = 164;
inline constexpr unsigned IDS_COL_QVR_PORT = 165;
inline constexpr unsigned IDS_COL_ACD = 155;
inline constexpr unsigned IDS_COL_IP_ADDRESS = 169;
inline constexpr unsigned IDS_COL_IP_PORT = 170;
inline constexpr unsigned IDS_COL_NODE = 190;

const widgets::StringTable& ProviderUiStrings();

}  // namespace korvane::provider_ui
