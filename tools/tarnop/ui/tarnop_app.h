// CTarnopApp: one run of the IP address tool. InitInstance shows the main dialog modally
// and answers false: the program ends when the dialog closes, with no loop of its own.
// The caller holds the QApplication.
#pragma once

#include <string>
#include <vector>

namespace korvane::tarnop {

class CTarnopApp {
 public:
  // arguments: the command line after the program path.
  explicit CTarnopApp(std::vector<std::string> arguments);
  virtual ~CTarnopApp();

  virtual bool InitInstance();

 private:
  std::vector<std::string> arguments_;
};

}  // namespace korvane::tarnop
