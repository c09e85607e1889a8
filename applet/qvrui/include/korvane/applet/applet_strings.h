// The applet's numbered texts (its string table) and the texts of its dialog resources.
#pragma once

#include "korvane/widgets/string_table.h"

namespace korvane::applet {

enum AppletString : unsigned {
  kStrSocketsFailed = 101,
  kStrName = 102,
  kStrInfo = 103,
  kStrSheetCaption = 104,
  kStrColumnName = 105,
  kStrColumnNodeId = 106,
  kStrColumnNodeAddress = 107,
  kStrColumnNodePort = 108,
  kStrColumnQvrPort = 109,
  kStrSaveValues = 110,
  kStrNodeIdInUse = 111,
  kStrIdNotANumber = 112,
  kStrPortNotANumber = 113,
  kStrPortMissing = 114,
  kStrIdMissing = 115,
  kStrLinkS0 = 116,
  kStrLinkTcpIp = 117,
  kStrColumnClientAddress = 118,
  kStrRestartService = 120,
  kStrRestartFailed = 121,
  kStrPlausibility = 122,
  kStrLinkCom1 = 123,  // to kStrLinkCom1 + 7 for COM 8
  kStrSystemVostrim = 135,
  kStrCallNumberCharacters = 141,
  kStrCallNumberLength = 142,
  kStrSystemKestrin = 143,
  kStrSystemWexly = 144,
  kStrSystemFenmora = 145,
  kStrFileWriteFailed = 161,
  kStrFileReadFailed = 162,
  kStrSystemBrodmel = 166,
  kStrPortInUse = 167,
  kStrPasswordsDiffer = 169,
  kStrColumnCallNumber = 170,
  kStrDatabaseNotRead = 182,
  kStrDatabaseReadOnly = 183,
  kStrSaveFailed = 184,
  kStrColumnTrace = 185,
  kStrPortReserved = 186,
  kStrNodeIdRange = 187,
  kStrNodeNameLength = 188,
  kStrReloadNotDelivered = 189,
  kStrPortRange = 190,    // %1: the port's column
  kStrNumberRange = 191,  // %1: the field, %2: its largest value
  kStrNodeNameMissing = 192,
};

// The applet's table, which CQVRUIApp installs as the module's.
const widgets::StringTable& AppletStringTable();

}  // namespace korvane::applet
