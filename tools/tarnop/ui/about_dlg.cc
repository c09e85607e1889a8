/*
 * Builds the whole About box in its constructor: icon, version text and OK button in one grid row,
 * then a size in dialog units. The widgets have the dialog as parent, so Qt deletes them with it.
 */
#include "about_dlg.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "korvane/widgets/dialog_units.h"
#include "tarnop_icon.h"

namespace korvane::tarnop {

CAboutDlg::CAboutDlg(QWidget* parent) : Dialog(parent) {
  setWindowTitle(QString::fromUtf8("Info über Tarnop"));
  auto* layout = new QGridLayout(this);
  auto* icon = widgets::SetControlId(new QLabel(this), kIconId);
  icon->setPixmap(TarnopIcon(*this).pixmap(32));
  layout->addWidget(icon, 0, 0);
  layout->addWidget(new QLabel("Tarnop Version 1.0", this), 0, 1);
  auto* ok = widgets::SetControlId(new QPushButton("OK", this), widgets::IDOK);
  ok->setDefault(true);
  layout->addWidget(ok, 0, 2, Qt::AlignTop);
  widgets::SetDialogUnitSize(*this, 235, 55);
}

}  // namespace korvane::tarnop
