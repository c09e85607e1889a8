// The windows of the update tool, offscreen: layout, the trace list, the boxes through the
// message-box seam, and the end of the program however the main window closes.
#include "frm_main.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "korvane/platform/event_log.h"
#include "korvane/ui_testing/ui_answerers.h"
#include "korvane/ui_testing/ui_controls.h"
#include "update_fixture.h"

namespace korvane::hormak {
namespace {

namespace fs = std::filesystem;
using testing::ExecuteOn;
using testing::RowsOf;
using Rows = std::vector<std::string>;

// A window test gets its files, windows and signal spy from here. Member order matters: form takes
// a reference to trace, so trace is built first and destroyed last, and the spy can connect only
// to a form that exists. The boxes stand ready before either window, so a box raised during Load
// is recorded instead of shown.
class HormakWindows : public ::testing::Test {
 protected:
  // findChild matches both the type and the objectName through all descendants, so the controls
  // must keep the object names used in these tests.
  template <class T>
  T& Control(QWidget& root, const char* name) {
    T* control = root.findChild<T*>(name);
    EXPECT_NE(control, nullptr) << name;
    return *control;
  }
  QPushButton& Button(const char* name) { return Control<QPushButton>(form, name); }
  QString Status() { return Control<QLabel>(form, "lblMain").text(); }

  // Fills both files: the installed one at the given version, with one row in T to follow through
  // the rebuild, and the update at 4.0.16 with the schema the test passes in.
  void Databases(const std::string& installedVersion, const std::string& updateSql) {
    // The text stops inside an open VALUES list, so each use must close it with the quoted version
    // and a bracket.
    const std::string ini =
        "CREATE TABLE INI (cntIni INTEGER PRIMARY KEY AUTOINCREMENT, sAppId TEXT, sItem TEXT, "
        "sTopic TEXT, sTxt TEXT);"
        "INSERT INTO INI (sAppId, sItem, sTopic, sTxt) VALUES ('Global', 'DBVersion', 'System', ";
    ExecuteOn(installed, ini + "'" + installedVersion +
                             "');"
                             "CREATE TABLE T (a TEXT); INSERT INTO T VALUES ('kept');");
    ExecuteOn(update, ini + "'4.0.16');" + updateSql);
  }

  const fs::path installed = testing::SystemFile(kInstalledFile);
  const fs::path update = testing::SystemFile(kUpdateFile);
  testing::RecordingMessageBoxes boxes;
  frmTrace trace;
  frmMain form{trace};
  // Connected before the test body runs, so it also counts an Ended emitted inside Load.
  QSignalSpy ended{&form, &frmMain::Ended};
};

// Follows one attended run from start to exit. The expected sizes are pixels; at 96 dpi one pixel
// is 15 twips, so the button width of 90 stands for 1350 twips.
TEST_F(HormakWindows, MainWindowLaidOutInTwips) {
  Databases("4.0.15", "CREATE TABLE T (a TEXT, b TEXT);");
  form.Load("");
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(form.windowTitle(), "Database Update");
  EXPECT_EQ(form.size(), QSize(372, 155));
  EXPECT_EQ(Control<QLabel>(form, "Label1").text(), "TSP Database-Update");
  EXPECT_TRUE(Control<QLabel>(form, "Label1").font().bold());
  EXPECT_EQ(Control<QGroupBox>(form, "Frame1").title(), "Description");
  EXPECT_EQ(Control<QGroupBox>(form, "Frame1").geometry(), QRect(5, 72, 364, 49));
  EXPECT_EQ(Button("cmdStart").text(), "&Start");
  EXPECT_EQ(Button("cmdStart").geometry(), QRect(88, 128, 90, 22));
  EXPECT_EQ(Button("cmdTrace").text(), "&Trace");
  EXPECT_EQ(Button("cmdExit").text(), "&Exit");
  EXPECT_EQ(Status(), "Connect new database");
  EXPECT_TRUE(Button("cmdStart").isEnabled());
  EXPECT_FALSE(trace.isVisible());
  testing::SaveScreenshot(form, "ready");

  // The update runs inside the click, so its result can be checked on the next line without
  // waiting. The old row survives the rebuild, and the added column b, which has no default, reads
  // as NULL.
  QTest::mouseClick(&Button("cmdStart"), Qt::LeftButton);
  EXPECT_EQ(Status(), "Database updated!");
  EXPECT_FALSE(Button("cmdStart").isEnabled());
  EXPECT_TRUE(Button("cmdExit").isEnabled());
  EXPECT_EQ(RowsOf(installed, "SELECT a, b FROM T"), Rows{"kept|<null>"});
  testing::SaveScreenshot(form, "updated");

  QTest::mouseClick(&Button("cmdTrace"), Qt::LeftButton);
  EXPECT_TRUE(trace.isVisible());
  const QListWidget& list = trace.lstTrace();
  EXPECT_EQ(list.item(0)->text(), "Searching Windows systemdirectory");
  // The newest line is the selected one, while item 0 still holds the first line of the run.
  EXPECT_EQ(list.currentRow(), list.count() - 1);
  testing::SaveScreenshot(trace, "trace");
  EXPECT_EQ(boxes.boxes().size(), 0u);

  QTest::mouseClick(&Button("cmdExit"), Qt::LeftButton);
  EXPECT_EQ(ended.count(), 1);
  EXPECT_FALSE(form.isVisible() || trace.isVisible());
}

TEST_F(HormakWindows, TraceListKeepsTheLatestLinesAndFillsItsWindow) {
  for (int line = 1; line <= 1502; ++line) trace.AddTrace(QString("line %1").arg(line));
  EXPECT_EQ(trace.lstTrace().count(), 1501);
  EXPECT_EQ(trace.lstTrace().item(0)->text(), "line 2");
  EXPECT_EQ(trace.lstTrace().currentItem()->text(), "line 1502");

  trace.show();
  trace.resize(300, 200);
  EXPECT_EQ(trace.lstTrace().geometry(), QRect(0, 0, 300, 200));
  EXPECT_TRUE(trace.windowFlags() & Qt::Window);

  // Closing empties the list, so the next line is its only one, and adding a line does not bring
  // the window back.
  trace.close();
  trace.AddTrace("after closing");
  EXPECT_EQ(trace.lstTrace().count(), 1);
  EXPECT_FALSE(trace.isVisible());
}

// Neither database file is created here, so a single box also shows that the help option ends the
// run before a missing file could be reported.
TEST_F(HormakWindows, HelpOptionBoxEndsTheProgram) {
  form.Load("-?");
  ASSERT_EQ(boxes.boxes().size(), 1u);
  const widgets::MessageBoxRequest& box = boxes.boxes()[0];
  EXPECT_EQ(box.text,
            "-T = Trace-Window\n-A = Autostart database update\n-V[Version] = Database version");
  EXPECT_EQ(box.caption, "Hormak");
  EXPECT_EQ(box.icon, widgets::MessageBoxIcon::Information);
  EXPECT_EQ(ended.count(), 1);
  EXPECT_FALSE(form.isVisible());
  EXPECT_FALSE(fs::exists(testing::SystemFile(kBackupFile)));
}

// Run by a person, the error box asks; Abort ends the program with exit status 1, once its
// window is closed.
TEST_F(HormakWindows, ErrorBoxAsksAbortRetryIgnore) {
  // Only the update file is made. The installed database is missing, so the step that saves it
  // fails.
  ExecuteOn(update, "CREATE TABLE INI (sAppId TEXT);");
  // Answers are used in order: Retry repeats the failing step and brings a second error box, then
  // Abort leads to the closing message. That makes three boxes, the last at index 2.
  boxes.Answer(widgets::IDRETRY);
  boxes.Answer(widgets::IDABORT);
  form.Load("-T");
  ASSERT_EQ(boxes.boxes().size(), 3u);
  const widgets::MessageBoxRequest& error = boxes.boxes()[0];
  EXPECT_EQ(error.caption, "Error");
  EXPECT_EQ(error.icon, widgets::MessageBoxIcon::Error);
  EXPECT_EQ(error.buttons, widgets::MessageBoxButtons::AbortRetryIgnore);
  EXPECT_TRUE(error.text.endsWith("\n\nDatabase can not saved!\nDatabase update aborted!"));
  EXPECT_EQ(boxes.boxes()[2].text, "Plesae start Setup again!");
  EXPECT_EQ(boxes.boxes()[2].caption, "Hormak");
  EXPECT_FALSE(Button("cmdStart").isEnabled());
  // The status is already set while the window is still open, and leaving through Exit must not
  // reset it to 0.
  EXPECT_EQ(form.ExitStatus(), 1);
  QTest::mouseClick(&Button("cmdExit"), Qt::LeftButton);
  EXPECT_EQ(ended.count(), 1);
  EXPECT_EQ(form.ExitStatus(), 1);
}

// Without asking (-A) no box is shown: each goes to standard error and the event log, the
// error is answered Abort, and the program ends by itself with exit status 1.
TEST_F(HormakWindows, UnderAutostartNoBoxIsShownAndAnErrorEndsTheProgram) {
  ExecuteOn(update, "CREATE TABLE INI (sAppId TEXT);");
  // The capture has to exist before Load, because the whole run, including its end, happens inside
  // that call.
  platform::EventLogCaptureForTest events;
  ::testing::internal::CaptureStderr();
  form.Load("-A -T");
  const std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(boxes.boxes().size(), 0u);
  // Each message takes one line on standard error: the line breaks that the error box shows
  // between its sentences become spaces here.
  EXPECT_EQ(errors, "hormak: error 2: The system cannot find the file specified. (" +
                        installed.string() +
                        ") Database can not saved! Database update aborted!\n"
                        "hormak: Plesae start Setup again!\n");
  // One record for the error and one for the closing message, in the order they were raised.
  ASSERT_EQ(events.Records().size(), 2u);
  EXPECT_EQ(events.Records()[0].source, "Hormak");
  EXPECT_EQ(events.Records()[0].type, platform::EVENTLOG_ERROR_TYPE);
  EXPECT_EQ(ended.count(), 1);
  EXPECT_EQ(form.ExitStatus(), 1);
  EXPECT_FALSE(form.isVisible() || trace.isVisible());
  EXPECT_FALSE(Button("cmdStart").isEnabled() || Button("cmdExit").isEnabled() ||
               Button("cmdTrace").isEnabled());
}

// A database too old to update is kept under -A: the question is answered No, unasked.
TEST_F(HormakWindows, UnderAutostartATooOldDatabaseIsKeptAndTheRunFails) {
  // One version below the 4.0.15 that the other tests update successfully, so the program asks
  // about replacing the database instead of rebuilding its tables.
  Databases("4.0.14", "CREATE TABLE T (a TEXT, b TEXT);");
  ::testing::internal::CaptureStderr();
  form.Load("-A");
  const std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(boxes.boxes().size(), 0u);
  EXPECT_EQ(errors,
            "hormak: Replace existing database by new database? Configuration data will be "
            "lost! Answered No: -A replaces no database; run hormak without -A to choose.\n");
  // Answering No leaves the installed version alone, yet the run counts as failed, so a calling
  // script can tell it from a finished update.
  EXPECT_EQ(RowsOf(installed, kVersionQuery), Rows{"4.0.14"});
  EXPECT_EQ(ended.count(), 1);
  EXPECT_EQ(form.ExitStatus(), 1);
}

// The success case beside the two failing -A runs: no button is clicked, the program ends by
// itself, and the version row has moved from 4.0.15 to 4.0.16.
TEST_F(HormakWindows, AnUpdateThatRanEndsWithExitStatusZero) {
  Databases("4.0.15", "CREATE TABLE T (a TEXT, b TEXT);");
  form.Load("-A");
  EXPECT_EQ(ended.count(), 1);
  EXPECT_EQ(form.ExitStatus(), 0);
  EXPECT_EQ(RowsOf(installed, kVersionQuery), Rows{"4.0.16"});
}

// The close box during a run ends the program at the next processed message; the table
// being rebuilt stays as it was.
TEST_F(HormakWindows, ClosingDuringTheUpdateRollsBackAndEnds) {
  Databases("4.0.15", "CREATE TABLE T (a TEXT, b TEXT);");
  form.Load("");
  // Queued before the click and run only when events are processed. The update does that while it
  // works, so the close arrives in the middle of the run, not before or after it.
  QTimer::singleShot(0, &form, [this] { form.close(); });
  QTest::mouseClick(&Button("cmdStart"), Qt::LeftButton);
  EXPECT_EQ(ended.count(), 1);
  // The connection must be closed by the time the program has ended; the queries below then read
  // the file through connections of their own.
  EXPECT_FALSE(form.program().database().OldConnection.IsOpen());
  // The pattern matches T and also a leftover such as TMP_T, so a single row proves that no
  // temporary table remained. Its unquoted text is the original statement, as a rebuilt one would
  // have quoted names.
  EXPECT_EQ(RowsOf(installed, "SELECT sql FROM sqlite_master WHERE name LIKE '%T'"),
            Rows{"CREATE TABLE T (a TEXT)"});
  EXPECT_EQ(RowsOf(installed, kVersionQuery), Rows{"4.0.15"});
}

}  // namespace
}  // namespace korvane::hormak
