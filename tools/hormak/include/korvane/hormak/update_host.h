// The windows of the update tool as its work sees them: the status line, the trace list,
// the boxes and the buttons. The Qt front end is the real one; tests record and answer.
//
// User-interface thread only. AddTrace and ProcessEvents let pending window messages be
// processed; when the main window was closed meanwhile they raise EndProgram.
#pragma once

#include <string>

namespace korvane::hormak {

enum class ErrorAnswer { Abort, Retry, Ignore };

class UpdateHost {
 public:
  virtual ~UpdateHost() = default;

  virtual void SetStatus(const std::string& text) = 0;
  virtual void AddTrace(const std::string& text) = 0;
  virtual void ProcessEvents() = 0;

  // Title "Error", stop icon, Abort, Retry and Ignore.
  virtual ErrorAnswer ErrorBox(const std::string& text) = 0;
  // The program's name as title, question icon, Yes and No; true for Yes.
  virtual bool AskYesNo(const std::string& text) = 0;
  // The program's name as title, information icon.
  virtual void Inform(const std::string& text) = 0;

  virtual void EnableStart(bool enabled) = 0;
  virtual void EnableExit(bool enabled) = 0;
  virtual void EnableTrace(bool enabled) = 0;
  virtual void ShowTraceWindow() = 0;
  virtual void ShowMainWindow() = 0;
  // Closes the main window: the program ends.
  virtual void CloseMainWindow() = 0;
  // The program runs without asking (-A): from now on no one answers the boxes. The front
  // end shows none; it reports each and answers it as UnattendedAnswers does.
  virtual void RunUnattended() = 0;
};

}  // namespace korvane::hormak
