// The provider user interface's numbered strings (its string table in English and German),
// which its dialogs and pages show through widgets::LoadString once the table is installed
// (widgets::SetModuleStringTable(&ProviderUiStrings())).
#pragma once

#include "korvane/widgets/string_table.h"

namespace korvane::provider_ui {

// Messages of the line and password dialogs.
inline constexpr unsigned IDS_CALLNUMBER_CHARS = 127;  // only digits, '*' and '#'
inline constexpr unsigned IDS_CALLNUMBER_NAME_EMPTY = 128;
inline constexpr unsigned IDS_PASSWORDS_DIFFER = 177;
// Column titles of the add dialogs' lists.
inline constexpr unsigned IDS_COL_CALLNUMBER = 135;
inline constexpr unsigned IDS_COL_NAME = 136;
inline constexpr unsigned IDS_COL_VNODE_IDS = 163;
inline constexpr unsigned IDS_COL_QVR_ADDRESS = 164;
inline constexpr unsigned IDS_COL_QVR_PORT = 165;
inline constexpr unsigned IDS_COL_NODE = 190;

const widgets::StringTable& ProviderUiStrings();

}  // namespace korvane::provider_ui
