// The real file dialog: a QFileDialog set up from the system's flags.
#include "korvane/widgets/file_dialogs.h"

#include <QFileDialog>
#include <QFileInfo>

#include "korvane/widgets/dialog_owner.h"
#include "korvane/widgets/message_boxes.h"
#include "widget_strings.h"

namespace korvane::widgets {
namespace {

// "*.*" is every file here, where file names need not have a dot; other patterns match in
// both letter cases, as they did on a file system that ignores case.
QString QtPatterns(const QString& patterns) {
  QStringList result;
  auto add = [&result](const QString& pattern) {
    if (!result.contains(pattern)) result << pattern;
  };
  for (const QString& pattern : patterns.split(';', Qt::SkipEmptyParts)) {
    const QString trimmed = pattern.trimmed();
    if (trimmed == "*.*") {
      add("*");
      continue;
    }
    add(trimmed);
    add(trimmed.toUpper());
    add(trimmed.toLower());
  }
  return result.join(' ');
}

// The description without the patterns it shows: Qt shows the patterns itself.
QString Description(const QString& text) {
  const qsizetype open = text.lastIndexOf('(');
  return open > 0 && text.endsWith(')') ? text.left(open).trimmed() : text;
}

bool RefusedAsReadOnly(const FileDialogRequest& request, const QString& path) {
  const QFileInfo file(path);
  return !request.open && (request.flags & OFN_NOREADONLYRETURN) != 0 && file.exists() &&
         !file.isWritable();
}

class QtFileDialogs final : public FileDialogs {
 public:
  std::optional<QString> Run(const FileDialogRequest& request) override {
    for (;;) {
      QFileDialog dialog(request.owner.data(), request.title);
      dialog.setAcceptMode(request.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
      dialog.setFileMode(request.open && (request.flags & OFN_FILEMUSTEXIST) != 0
                             ? QFileDialog::ExistingFile
                             : QFileDialog::AnyFile);
      dialog.setOption(QFileDialog::DontConfirmOverwrite,
                       (request.flags & OFN_OVERWRITEPROMPT) == 0);
      dialog.setOption(QFileDialog::ReadOnly, false);
      dialog.setNameFilters(QtNameFilters(request.filter));
      dialog.setDefaultSuffix(request.defaultExtension);
      if (!request.initialFile.isEmpty()) dialog.selectFile(request.initialFile);
      GiveOwner(dialog, request.owner.data());
      if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
      }
      const QString path = dialog.selectedFiles().front();
      if (!RefusedAsReadOnly(request, path)) return path;
      MessageBox(&dialog, WidgetText(WidgetString::kReadOnlyFile).arg(path), dialog.windowTitle(),
                 MB_OK | MB_ICONEXCLAMATION);
    }
  }
};

}  // namespace

QStringList QtNameFilters(const QString& filter) {
  const QStringList parts = filter.split('|');
  QStringList result;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].isEmpty()) break;  // the "||" at the end
    result << Description(parts[i]) + " (" + QtPatterns(parts[i + 1]) + ")";
  }
  return result;
}

FileDialogs& FileDialogs::Real() {
  static QtFileDialogs real;
  return real;
}

}  // namespace korvane::widgets
