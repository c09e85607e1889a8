/*
 * Builds the main window and lets the update's work run on the user-interface thread while the
 * window stays responsive. Clicks and the start-up enter the work through RunWork; the work calls
 * back to show its progress, and each trace line also handles waiting window events. A close
 * during such a call sets ended_, and ProcessEvents then throws to unwind the work. Ended is
 * emitted only when no work is left on the stack.
 */
#include "frm_main.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <iostream>

#include "korvane/widgets/message_boxes.h"
#include "twips.h"

namespace korvane::hormak {
namespace {

// Bold is set on a copy of the label's own font, which keeps its family and size. The parent owns
// the label.
QLabel* BoldLabel(QWidget* parent, const char* name, const QString& text, const QRect& at) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  label->setGeometry(at);
  return label;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& text, const QRect& at) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(name);
  button->setGeometry(at);
  return button;
}

}  // namespace

// program_ receives this host before the labels and buttons exist, so its constructor must not
// call back into the window.
frmMain::frmMain(frmTrace& trace) : trace_(trace), program_(*this), unattendedAnswers_(std::cerr) {
  Build();
}

void frmMain::Build() {
  setWindowTitle("Database Update");
  // Twips rounds to whole pixels: 5580 gives (11160 + 15) / 30 = 372 and 2325 gives 155.
  setFixedSize(Twips(5580), Twips(2325));

  auto* picture1 = new QFrame(this);
  picture1->setObjectName("Picture1");
  picture1->setAutoFillBackground(true);
  picture1->setBackgroundRole(QPalette::Window);
  picture1->setGeometry(TwipsRect(0, 0, 5640, 1000));
  QLabel* label1 =
      BoldLabel(picture1, "Label1", "TSP Database-Update", TwipsRect(120, 240, 3495, 255));
  QFont banner("MS Sans Serif");
  banner.setPointSizeF(8.25);
  // setFont below replaces the whole font, so the bold set by BoldLabel has to be asked for again.
  banner.setBold(true);
  label1->setFont(banner);
  BoldLabel(picture1, "Label2", "", TwipsRect(120, 600, 3495, 255));

  auto* frame1 = new QGroupBox("Description", this);
  frame1->setObjectName("Frame1");
  frame1->setGeometry(TwipsRect(80, 1080, 5460, 735));
  // Positions count from the parent: 120 twips are 8 pixels inside the frame, which itself begins
  // 5 pixels into the window.
  lblMain_ = BoldLabel(frame1, "lblMain", "", TwipsRect(120, 240, 5175, 375));

  cmdStart_ = Button(this, "cmdStart", "&Start", TwipsRect(1320, 1920, 1355, 330));
  cmdTrace_ = Button(this, "cmdTrace", "&Trace", TwipsRect(2760, 1920, 1355, 330));
  cmdExit_ = Button(this, "cmdExit", "&Exit", TwipsRect(4200, 1920, 1335, 330));
  connect(cmdStart_, &QPushButton::clicked, this,
          [this] { RunWork([this] { program_.Start(); }); });
  connect(cmdTrace_, &QPushButton::clicked, this, [this] { ShowTraceWindow(); });
  connect(cmdExit_, &QPushButton::clicked, this, [this] { close(); });
}

void frmMain::Load(const std::string& commandLine) {
  RunWork([&] { program_.StartUp(commandLine); });
}

// running_ is a count because event handling inside the work can deliver another click and enter
// here again. If the window closes at depth 2, the inner call leaves the count at 1 and stays
// silent; the outer one brings it to 0 and emits Ended. The guard also lowers the count on an
// exception, but the emit is reached only when work() returns, so work must catch EndProgram
// itself.
void frmMain::RunWork(const std::function<void()>& work) {
  if (ended_) return;
  struct Running {
    int& count;
    explicit Running(int& c) : count(c) { ++count; }
    ~Running() { --count; }
  };
  {
    Running running(running_);
    work();
  }
  if (ended_ && running_ == 0) emit Ended();
}

// Later calls do nothing, so Ended is not emitted twice. With work still running, the signal is
// left to RunWork.
void frmMain::EndProgram() {
  if (ended_) return;
  ended_ = true;
  trace_.hide();
  hide();
  if (running_ == 0) emit Ended();
}

void frmMain::closeEvent(QCloseEvent* event) {
  event->accept();
  EndProgram();
}

void frmMain::SetStatus(const std::string& text) {
  lblMain_->setText(QString::fromStdString(text));
}

// Any traced line can throw EndProgram, so callers must be ready to unwind at each one.
void frmMain::AddTrace(const std::string& text) {
  trace_.AddTrace(QString::fromStdString(text));
  ProcessEvents();
}

void frmMain::ProcessEvents() {
  QApplication::processEvents();
  // The qualified name is needed: inside the class, plain EndProgram means the member function,
  // not the exception type.
  if (ended_) throw hormak::EndProgram{};
}

// Unattended, an error marks the run as failed whatever the answer. With a user, Retry and Ignore
// leave the exit status alone, and any other result counts as Abort. A hidden main window is not
// used as the box's parent.
ErrorAnswer frmMain::ErrorBox(const std::string& text) {
  if (unattended_) {
    failed_ = true;
    return unattendedAnswers_.Error(text);
  }
  const int answer =
      widgets::MessageBox(isVisible() ? this : nullptr, QString::fromStdString(text), "Error",
                          widgets::MB_ABORTRETRYIGNORE | widgets::MB_ICONERROR);
  if (answer == widgets::IDRETRY) return ErrorAnswer::Retry;
  if (answer == widgets::IDIGNORE) return ErrorAnswer::Ignore;
  failed_ = true;
  return ErrorAnswer::Abort;  // ends the program; the open work is rolled back
}

bool frmMain::AskYesNo(const std::string& text) {
  if (unattended_) {
    // Only an answer given without asking sets this; a user's No does not change the exit status.
    failed_ = true;  // the update did not run
    return unattendedAnswers_.Question(text);
  }
  return widgets::MessageBox(isVisible() ? this : nullptr, QString::fromStdString(text),
                             kProgramName,
                             widgets::MB_YESNO | widgets::MB_ICONQUESTION) == widgets::IDYES;
}

void frmMain::Inform(const std::string& text) {
  if (unattended_) return unattendedAnswers_.Information(text);
  widgets::MessageBox(isVisible() ? this : nullptr, QString::fromStdString(text), kProgramName,
                      widgets::MB_OK | widgets::MB_ICONINFORMATION);
}

void frmMain::EnableStart(bool enabled) { cmdStart_->setEnabled(enabled); }
void frmMain::EnableExit(bool enabled) { cmdExit_->setEnabled(enabled); }
void frmMain::EnableTrace(bool enabled) { cmdTrace_->setEnabled(enabled); }

void frmMain::ShowTraceWindow() {
  // A window shown anew opens in front; one already shown is brought there.
  if (trace_.isVisible()) trace_.raise();
  trace_.show();
  trace_.activateWindow();
}

void frmMain::ShowMainWindow() { show(); }

// Ends directly instead of through close(); both ways meet in EndProgram.
void frmMain::CloseMainWindow() { EndProgram(); }

}  // namespace korvane::hormak
