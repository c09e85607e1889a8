// The flags through which the pages of a property sheet tell the sheet whether all values
// were accepted and whether anything changed: one instance per process, created at the
// first GetSheetResult() and kept until the process ends, so the flags carry over from one
// opening of a sheet to the next. Each sheet sets bValid back to 1 after every OK or Apply.
// User-interface thread only.
#pragma once

namespace korvane::widgets {

class CSheetResult {
 public:
  virtual ~CSheetResult() = default;

  int bValid = 1;     // 0 once a page rejected its values during the current OK or Apply
  int bModified = 0;  // 1 once a page changed a value since the last save
};

CSheetResult& GetSheetResult();

}  // namespace korvane::widgets
