/*
 * Takes pictures of a widget or of the primary screen and stores them as PNG files, in one folder
 * per test. Both public functions pass an image to Save, which builds the path from the root
 * folder, the running test, the given name and the UI language. The caller gets the path of the
 * written file, or an empty path when there was no image or writing failed.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QLayout>
#include <QPixmap>
#include <QSaveFile>
#include <QScreen>
#include <cstdlib>
#include <string>

#include "korvane/ui_testing/ui_controls.h"
#include "korvane/widgets/language.h"

namespace korvane::testing {
namespace {

std::filesystem::path ScreenshotRoot() {
  const char* setting = std::getenv("KORVANE_SCREENSHOT_DIR");
  // An empty variable counts as unset and leaves the built-in folder in force.
  return setting != nullptr && *setting != '\0' ? setting : KORVANE_SCREENSHOT_DIR;
}

// "Suite/Param.Case/0" → "Suite_Param.Case_0": one folder per test.
std::string TestFolder() {
  // GoogleTest returns null here while no test is running.
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = test != nullptr ? std::string(test->test_suite_name()) + "." + test->name()
                                     : std::string("no-test");
  for (char& c : name) {
    if (c == '/' || c == '\\' || c == ' ') c = '_';
  }
  return name;
}

std::filesystem::path Save(const QImage& image, std::string_view name) {
  const char* language = widgets::CurrentUiLanguage() == widgets::Language::German ? "de" : "en";
  const std::filesystem::path dir = ScreenshotRoot() / TestFolder();
  const std::filesystem::path file = dir / (std::string(name) + "-" + language + ".png");
  std::error_code error;
  // The error code only keeps this call from throwing; if the folder is missing afterwards,
  // opening the file fails and the empty path is returned.
  std::filesystem::create_directories(dir, error);
  // QSaveFile writes to a temporary file and replaces the target in commit(), so a failed save
  // leaves an earlier picture whole.
  QSaveFile out(QString::fromStdString(file.string()));
  if (image.isNull() || !out.open(QIODevice::WriteOnly) || !image.save(&out, "PNG") ||
      !out.commit()) {
    return {};
  }
  return file;
}

}  // namespace

std::filesystem::path SaveScreenshot(QWidget& widget, std::string_view name) {
  // A widget that has not been shown may have children its layout has not placed yet; activating
  // it settles their geometry before the grab.
  if (!widget.isVisible() && widget.layout() != nullptr) widget.layout()->activate();
  return Save(widget.grab().toImage(), name);
}

std::filesystem::path SaveScreenScreenshot(std::string_view name) {
  QScreen* screen = QGuiApplication::primaryScreen();
  // Window 0 means the whole screen. Without a screen the null image makes Save return an empty
  // path.
  return Save(screen != nullptr ? screen->grabWindow(0).toImage() : QImage(), name);
}

}  // namespace korvane::testing
