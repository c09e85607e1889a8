/*
 * Holds the one sheet result that callers share, created on first use.
 */
#include "korvane/widgets/sheet_result.h"

namespace korvane::widgets {

CSheetResult& GetSheetResult() {
  static CSheetResult result;
  return result;
}

}  // namespace korvane::widgets
