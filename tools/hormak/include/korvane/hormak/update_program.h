// The update tool's run: the start-up from the command line (backup, opening both
// databases, with -A the whole update and the end of the program) and the Start button.
//
// Start-up steps each report a failure in the start-up's error box; Abort, and a main
// window closed meanwhile, end the program: the open work is rolled back, the connections
// are closed and the host's main window closes. User-interface thread only.
#pragma once

#include <string_view>

#include "korvane/hormak/database_update.h"
#include "korvane/hormak/update_host.h"

namespace korvane::hormak {

inline constexpr const char* kOptionsText =
    "-T = Trace-Window\n-A = Autostart database update\n-V[Version] = Database version";

class UpdateProgram {
 public:
  explicit UpdateProgram(UpdateHost& host) : host_(host), database_(host) {}

  // Start has no effect until the start-up ends ready, with both databases attempted.
  void StartUp(std::string_view commandLine);
  // The Start button: one update per program run.
  void Start();

  DatabaseUpdate& database() { return database_; }

 private:
  void RunStartUp(std::string_view commandLine);
  void Step(const char* text);
  void End();

  UpdateHost& host_;
  DatabaseUpdate database_;
  bool ready_ = false;
};

}  // namespace korvane::hormak
