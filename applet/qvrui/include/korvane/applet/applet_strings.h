// The applet's numbered texts (its string table) and the texts of its dialog resources.
#pragma once

#include "korvane/widgets/string_table.h"

namespace korvane::applet {

enum AppletString : unsigned {
  kStrSocketsFailed = 101,
  kStrName = 102,
  kStrInfo = 103,
  kStrSheetCaption = 104,
  kStrSaveValues = 110,
  kStrLinkS0 = 116,
  kStrLinkTcpIp = 117,
  kStrRestartService = 120,
  kStrRestartFailed = 121,
  kStrPlausibility = 122,
  kStrLinkCom1 = 123,  // to kStrLinkCom1 + 7 for COM 8
  kStrSystemVostrim = 135,
  kStrSystemKestrin = 143,
  kStrSystemWexly = 144,
  kStrSystemFenmora = 145,
  kStrSystemBrodmel = 166,
  kStrPasswordsDiffer = 169,
  kStrDatabaseNotRead = 182,
  kStrDatabaseReadOnly = 183,
  kStrSaveFailed = 184,
};

// The applet's table, which CQVRUIApp installs as the module's.
const widgets::StringTable& AppletStringTable();

}  // namespace korvane::applet
