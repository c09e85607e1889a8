// What every page of the sheet does on a change: the sheet result's modified flag and the
// page's changed mark (which enables Apply).
#pragma once

#include "korvane/widgets/property_page.h"
#include "korvane/widgets/sheet_result.h"

namespace korvane::applet {

inline void MarkModified(widgets::PropertyPage& page) {
  widgets::GetSheetResult().bModified = 1;
  page.SetModified(true);
}

}  // namespace korvane::applet
