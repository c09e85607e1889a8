// Context help from a help file, through a seam: the real one opens the file with the
// desktop's viewer for it (which knows no context numbers); tests record the request.
#pragma once

#include <filesystem>

#include "korvane/widgets/seam.h"

namespace korvane::widgets {

class HelpFiles {
 public:
  virtual ~HelpFiles() = default;
  // Shows the help file at the context. False when the file cannot be shown.
  virtual bool ShowContext(const std::filesystem::path& file, unsigned context) = 0;
  static HelpFiles& Real();
};

inline bool ShowHelpContext(const std::filesystem::path& file, unsigned context) {
  return Seam<HelpFiles>::Get().ShowContext(file, context);
}

}  // namespace korvane::widgets
