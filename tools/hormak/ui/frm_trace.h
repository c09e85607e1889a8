// The trace window: one list box, lstTrace, that fills the window and collects the update's
// trace lines, oldest first, at most 1,501. The lines are collected while the window is
// hidden; closing it discards them.
//
// User-interface thread only.
#pragma once

#include <QListWidget>
#include <QWidget>

namespace korvane::hormak {

class frmTrace : public QWidget {
 public:
  frmTrace();

  // Appends the line, first removing the oldest of more than 1,500, and shows it.
  void AddTrace(const QString& text);
  QListWidget& lstTrace() { return *lstTrace_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  QListWidget* lstTrace_;
};

}  // namespace korvane::hormak
