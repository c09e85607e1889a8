/*
 * Builds an IPv4 entry field from four line edits with dots between them, and converts their texts
 * to and from one 32-bit number with the first field in the highest byte. Typed text is capped and
 * may move the focus on, while an event filter sees the period, space and backspace keys before
 * the fields do. Both routes move the focus through the same method, which also selects the text
 * of the field it enters.
 */
#include "korvane/widgets/ip_address_edit.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QRegularExpressionValidator>
#include <algorithm>

namespace korvane::widgets {

IpAddressEdit::IpAddressEdit(QWidget* parent) : QWidget(parent) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // This limits a field to three digits but still lets 999 through; the cap at 255 comes in
  // OnEdited.
  auto* digits = new QRegularExpressionValidator(QRegularExpression("[0-9]{0,3}"), this);
  for (int i = 0; i < 4; ++i) {
    if (i > 0) layout->addWidget(new QLabel(".", this));
    auto* field = new QLineEdit(this);
    field->setObjectName(QString("octet%1").arg(i + 1));
    field->setValidator(digits);
    field->setAlignment(Qt::AlignCenter);
    field->setMaxLength(3);
    field->setFixedWidth(field->fontMetrics().horizontalAdvance("0000") + 8);
    field->installEventFilter(this);
    // textEdited reports user edits only, so the setText calls in SetAddress and OnEdited do not
    // come back here.
    connect(field, &QLineEdit::textEdited, this, [this, i] { OnEdited(i); });
    layout->addWidget(field);
    fields_[static_cast<std::size_t>(i)] = field;
  }
  layout->addStretch();
  setFocusProxy(fields_[0]);
}

void IpAddressEdit::SetAddress(std::uint32_t address) {
  // The shifts are 24, 16, 8 and 0, so 0xC0A80001 shows as 192.168.0.1.
  for (int i = 0; i < 4; ++i) Field(i).setText(QString::number((address >> (24 - 8 * i)) & 0xFF));
}

int IpAddressEdit::GetAddress(std::uint32_t* address) const {
  std::uint32_t value = 0;
  int filled = 0;
  for (const QLineEdit* field : fields_) {
    // An empty field adds a zero byte but is not counted: 10, blank, blank, 1 gives 0x0A000001 and
    // the result 2.
    value = value << 8 | (field->text().toUInt() & 0xFF);
    if (!field->text().isEmpty()) ++filled;
  }
  *address = value;
  return filled;
}

void IpAddressEdit::ClearAddress() {
  for (QLineEdit* field : fields_) field->clear();
}

bool IpAddressEdit::IsBlank() const {
  std::uint32_t ignored = 0;
  return GetAddress(&ignored) == 0;
}

void IpAddressEdit::SetFieldFocus(int field) {
  if (field < 0 || field > 3) return;
  Field(field).setFocus();
  Field(field).selectAll();
}

void IpAddressEdit::OnEdited(int field) {
  QLineEdit& edit = Field(field);
  if (edit.text().toUInt() > 255) {
    edit.setText("255");
    QApplication::beep();
  }
  emit fieldChanged(field);
  // Moves on only after a third digit at the end, so an edit inside the number keeps the focus. A
  // typed 300 has become 255 by now, with the cursor at its end, and moves on too.
  if (edit.text().size() == 3 && edit.cursorPosition() == 3 && field < 3) SetFieldFocus(field + 1);
}

bool IpAddressEdit::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  const auto found = std::find(fields_.begin(), fields_.end(), watched);
  if (found == fields_.end()) return false;
  const int field = static_cast<int>(found - fields_.begin());
  const int key = static_cast<QKeyEvent*>(event)->key();
  if (key == Qt::Key_Period || key == Qt::Key_Space) {
    if (!Field(field).text().isEmpty() && field < 3) SetFieldFocus(field + 1);
    // The key is consumed even when the focus stays, as in an empty or the last field.
    return true;
  }
  // Only an empty field steps back; otherwise the line edit deletes as usual.
  if (key == Qt::Key_Backspace && Field(field).text().isEmpty() && field > 0) {
    SetFieldFocus(field - 1);
    return true;
  }
  return false;
}

}  // namespace korvane::widgets
