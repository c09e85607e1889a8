// The main window of the update tool, "Database Update": a banner, the status line lblMain
// and the Start, Trace and Exit buttons. It is the host of the update's work: it shows the
// status and the trace, asks through the message boxes of korvane/widgets, and ends the
// program at once when it is closed, however that happens (the work under way is rolled
// back first).
//
// User-interface thread only.
#pragma once

#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <functional>

#include "frm_trace.h"
#include "korvane/hormak/unattended_answers.h"
#include "korvane/hormak/update_host.h"
#include "korvane/hormak/update_program.h"

namespace korvane::hormak {

inline constexpr const char* kProgramName = "Hormak";

class frmMain : public QWidget, public UpdateHost {
  Q_OBJECT

 public:
  // `trace` must outlive the window.
  explicit frmMain(frmTrace& trace);

  // The window's load: the start-up with the command line (the arguments joined by blanks).
  void Load(const std::string& commandLine);
  bool HasEnded() const { return ended_; }
  // The program's exit status: 1 once an error was answered Abort (by the user, or without
  // asking) or a question was answered without asking, else 0.
  int ExitStatus() const { return failed_ ? 1 : 0; }
  UpdateProgram& program() { return program_; }

  // UpdateHost
  void SetStatus(const std::string& text) override;
  void AddTrace(const std::string& text) override;
  void ProcessEvents() override;
  ErrorAnswer ErrorBox(const std::string& text) override;
  bool AskYesNo(const std::string& text) override;
  void Inform(const std::string& text) override;
  void EnableStart(bool enabled) override;
  void EnableExit(bool enabled) override;
  void EnableTrace(bool enabled) override;
  void ShowTraceWindow() override;
  void ShowMainWindow() override;
  void CloseMainWindow() override;
  void RunUnattended() override { unattended_ = true; }

 signals:
  // The program has ended: every window is closed and no step runs any more.
  void Ended();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void Build();
  // Runs the work; a program that ended meanwhile is reported once the work has unwound.
  void RunWork(const std::function<void()>& work);
  void EndProgram();

  frmTrace& trace_;
  UpdateProgram program_;
  QLabel* lblMain_ = nullptr;
  QPushButton* cmdStart_ = nullptr;
  QPushButton* cmdTrace_ = nullptr;
  QPushButton* cmdExit_ = nullptr;
  int running_ = 0;
  bool ended_ = false;
  bool unattended_ = false;
  bool failed_ = false;
  UnattendedAnswers unattendedAnswers_;
};

}  // namespace korvane::hormak
