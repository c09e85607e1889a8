// Starting another program (the web browser for help), through a seam. The program gets
// exactly the arguments given: no shell reads them. The caller does not wait for it.
#pragma once

#include <string>
#include <vector>

#include "korvane/widgets/seam.h"

namespace korvane::widgets {

class ProcessLauncher {
 public:
  virtual ~ProcessLauncher() = default;
  // argv[0] is the program. True when it was started.
  virtual bool Launch(const std::vector<std::string>& argv) = 0;
  static ProcessLauncher& Real();
};

inline bool LaunchProcess(const std::vector<std::string>& argv) {
  return Seam<ProcessLauncher>::Get().Launch(argv);
}

}  // namespace korvane::widgets
