// File open and save dialogs, through a seam: the real one shows a QFileDialog; tests
// answer with a path or none (korvane/ui_testing/ui_answerers.h). User-interface thread only.
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

#include "korvane/widgets/seam.h"

namespace korvane::widgets {

// Flags as the system's file dialog takes them.
inline constexpr unsigned OFN_OVERWRITEPROMPT = 0x2;  // saving over a file asks first
inline constexpr unsigned OFN_HIDEREADONLY = 0x4;     // no read-only check box
inline constexpr unsigned OFN_PATHMUSTEXIST = 0x800;
inline constexpr unsigned OFN_FILEMUSTEXIST = 0x1000;
inline constexpr unsigned OFN_NOREADONLYRETURN = 0x8000;  // a read-only file is refused
inline constexpr unsigned OFN_EXPLORER = 0x80000;

struct FileDialogRequest {
  QPointer<QWidget> owner;
  bool open = true;          // false: a save dialog
  QString title;             // empty: the dialog's own title
  QString defaultExtension;  // added to a name without one; empty: none
  QString initialFile;
  // Pairs of description and patterns separated by '|', ending in "||":
  // "All (*.*)|*.*|Text (*.txt)|*.TXT||".
  QString filter;
  unsigned flags = 0;
};

class FileDialogs {
 public:
  virtual ~FileDialogs() = default;
  // The chosen path, none when the user cancelled.
  virtual std::optional<QString> Run(const FileDialogRequest& request) = 0;
  static FileDialogs& Real();
};

inline std::optional<QString> RunFileDialog(const FileDialogRequest& request) {
  return Seam<FileDialogs>::Get().Run(request);
}

// The filter as QFileDialog name filters: "*.*" matches every file, and each pattern
// matches in either letter case ("Text (*.TXT *.txt)").
QStringList QtNameFilters(const QString& filter);

}  // namespace korvane::widgets
