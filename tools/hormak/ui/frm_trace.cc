/*
 * Keeps a bounded list of trace lines with the newest selected, and stretches the list over the
 * window at each resize.
 */
#include "frm_trace.h"

#include <QCloseEvent>
#include <QResizeEvent>

#include "twips.h"

namespace korvane::hormak {
namespace {

// Tested before adding: at 1,500 lines nothing goes and the list reaches 1,501; from then on each
// new line displaces one.
constexpr int kMostLinesBeforeAdding = 1500;

}  // namespace

frmTrace::frmTrace() : lstTrace_(new QListWidget(this)) {
  setWindowTitle("Trace");
  lstTrace_->setObjectName("lstTrace");
  QFont font("Fixedsys", 9);
  font.setStyleHint(QFont::TypeWriter);
  lstTrace_->setFont(font);
  resize(Twips(8985), Twips(5505));
}

void frmTrace::AddTrace(const QString& text) {
  // takeItem gives up ownership, so the item must be deleted here.
  if (lstTrace_->count() > kMostLinesBeforeAdding) delete lstTrace_->takeItem(0);
  lstTrace_->addItem(text);
  lstTrace_->setCurrentRow(lstTrace_->count() - 1);
}

void frmTrace::resizeEvent(QResizeEvent* event) {
  lstTrace_->setGeometry(0, 0, event->size().width(), event->size().height());
}

void frmTrace::closeEvent(QCloseEvent* event) {
  lstTrace_->clear();
  event->accept();
}

}  // namespace korvane::hormak
