// The script verbs that open the UI library's dialog of one device, as an application's
// lineConfigDialog and phoneConfigDialog do: the provider's UI library asks the provider
// through the tapi32 stand-in which station the device is and shows its configuration. A
// verb returns when the user has closed the dialog.
#pragma once

#include <vector>

#include "tspi_verbs.h"

namespace korvane::tapi::host {

// lineconfig LINE [CLASS], phoneconfig PHONE [CLASS] (the class "tapi/line" or
// "tapi/phone" unless given).
const std::vector<Verb>& UiDialogVerbs();

}  // namespace korvane::tapi::host
