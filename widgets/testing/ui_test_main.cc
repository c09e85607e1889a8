// The main of every user-interface test program: a QApplication on the offscreen platform
// with a fixed style and font, so screenshots look alike on every machine, and a fresh
// temporary root for each test case.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <cstdlib>

#include "korvane/testing/temp_root.h"

namespace {

QtMessageHandler qtDefault = nullptr;

// The offscreen platform's notes about what it cannot do are no news in a test.
void QuietOffscreenNotes(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (text.contains("does not support propagateSizeHints") || text.contains("XDG_RUNTIME_DIR")) {
    return;
  }
  qtDefault(type, context, text);
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::testing::InitGoogleTest(&argc, argv);
  korvane::testing::InstallTempRootPerTest();
  qtDefault = qInstallMessageHandler(QuietOffscreenNotes);
  QApplication application(argc, argv);
  QApplication::setStyle("Fusion");
  QApplication::setFont(QFont("DejaVu Sans", 9));
  return RUN_ALL_TESTS();
}
