// The widget library's own texts: what the system's dialogs and the dialog framework
// show in their own words (button labels, data-exchange prompts).
#pragma once

#include <QString>

namespace korvane::widgets {

enum class WidgetString : unsigned {
  kOk = 1,
  kCancel,
  kApply,
  kHelp,
  kYes,
  kNo,
  kAbort,
  kRetry,
  kIgnore,
  kEnterInteger,           // data exchange: the text is not an integer
  kEnterPositiveInteger,   // ... not an unsigned integer
  kEnterIntegerBetween,    // ... out of range; %1 and %2 are the bounds
  kEnterAtMostCharacters,  // ... too long; %1 is the limit
  kReadOnlyFile,           // save dialog: the chosen file is read-only; %1 is its path
};

// The text in the user-interface language.
QString WidgetText(WidgetString which);

}  // namespace korvane::widgets
