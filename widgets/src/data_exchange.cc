/*
 * Moves values between a dialog's controls and its members, in the direction saveAndValidate()
 * gives, and checks them when saving. An exchange finds its control through PrepareControl, which
 * also records it as the last control. The validators act on that record, so a check belongs
 * directly after the exchange of its value. The first failure shows a message, focuses the last
 * control and makes the rest of the pass do nothing.
 */
#include "korvane/widgets/data_exchange.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <charconv>
#include <limits>
#include <optional>

#include "korvane/widgets/dialog_ids.h"
#include "korvane/widgets/message_boxes.h"
#include "widget_strings.h"

namespace korvane::widgets {
namespace {

QString TextOf(const QWidget* control) {
  if (const auto* edit = qobject_cast<const QLineEdit*>(control)) return edit->text();
  if (const auto* label = qobject_cast<const QLabel*>(control)) return label->text();
  if (const auto* combo = qobject_cast<const QComboBox*>(control)) return combo->currentText();
  return {};
}

void SetTextOf(QWidget* control, const QString& text) {
  if (auto* edit = qobject_cast<QLineEdit*>(control)) {
    edit->setText(text);
  } else if (auto* label = qobject_cast<QLabel*>(control)) {
    label->setText(text);
  } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
    // setEditText changes only an editable combo box; one with a fixed list keeps its selection.
    combo->setEditText(text);
  }
}

// The whole text as a number of type T, blanks around it allowed; none otherwise.
template <class T>
std::optional<T> ParseNumber(const QString& text) {
  std::string digits = text.trimmed().toStdString();
  // from_chars accepts no leading plus, so it is cut off here; the digit test below keeps "+-5"
  // from then passing as -5.
  const bool plus = !digits.empty() && digits.front() == '+';
  if (plus) digits.erase(0, 1);
  if (digits.empty() || (plus && (digits.front() < '0' || digits.front() > '9'))) {
    return std::nullopt;
  }
  T value{};
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // Trailing characters ("12a") and numbers too large for T both give none, as does a minus sign
  // when T is unsigned.
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

template <class T>
void ExchangeNumber(DataExchange& dx, int id, T& value, WidgetString prompt) {
  QWidget* control = dx.PrepareControl(id);
  if (control == nullptr) return;
  if (!dx.saveAndValidate()) {
    SetTextOf(control, QString::number(value));
    return;
  }
  // When the text does not parse, the member keeps its old value.
  if (const auto parsed = ParseNumber<T>(TextOf(control))) {
    value = *parsed;
  } else {
    dx.Fail(WidgetText(prompt));
  }
}

void LimitLength(DataExchange& dx, int maxChars, qsizetype length) {
  if (dx.failed()) return;
  if (!dx.saveAndValidate()) {
    // Loading: the control that the value was just written to takes no more.
    if (auto* edit = qobject_cast<QLineEdit*>(dx.lastControl())) edit->setMaxLength(maxChars);
    return;
  }
  if (length > maxChars) dx.Fail(WidgetText(WidgetString::kEnterAtMostCharacters).arg(maxChars));
}

template <class T>
void CheckRange(DataExchange& dx, T value, T min, T max, const QString& field = {}) {
  if (dx.failed() || !dx.saveAndValidate()) return;
  // Both bounds are allowed: for 1 to 10, only numbers such as 0 or 11 fail. The exchange has
  // stored the number before this check, so a refused value stays in the member.
  if (value < min || value > max) {
    const QString prompt = WidgetText(WidgetString::kEnterIntegerBetween).arg(min).arg(max);
    dx.Fail(field.isEmpty() ? prompt : field + ": " + prompt);
  }
}

}  // namespace

QWidget* DataExchange::PrepareControl(int id) {
  // Once the pass has failed this returns before touching lastControl_, which still names the
  // control the failure was about.
  if (failed_ || dialog_ == nullptr) return nullptr;
  lastControl_ = FindControlById(*dialog_, id);
  return lastControl_.data();
}

void DataExchange::Fail(const QString& prompt) {
  if (failed_) return;
  // Set before the box opens, so another Fail, during the box or later in the pass, returns at
  // once and shows no second message.
  failed_ = true;
  AppMessageBox(prompt, MB_OK | MB_ICONEXCLAMATION);
  if (lastControl_ == nullptr) return;
  lastControl_->setFocus(Qt::OtherFocusReason);
  if (auto* edit = qobject_cast<QLineEdit*>(lastControl_.data())) edit->selectAll();
}

void ExchangeText(DataExchange& dx, int id, QString& value) {
  QWidget* control = dx.PrepareControl(id);
  if (control == nullptr) return;
  if (dx.saveAndValidate()) {
    value = TextOf(control);
  } else {
    SetTextOf(control, value);
  }
}

void ExchangeText(DataExchange& dx, int id, std::string& value) {
  QString text = QString::fromStdString(value);
  ExchangeText(dx, id, text);
  // Loading or a failed pass leaves the member's bytes untouched.
  if (dx.saveAndValidate() && !dx.failed()) value = text.toStdString();
}

void ExchangeText(DataExchange& dx, int id, int& value) {
  ExchangeNumber(dx, id, value, WidgetString::kEnterInteger);
}

void ExchangeText(DataExchange& dx, int id, std::uint32_t& value) {
  ExchangeNumber(dx, id, value, WidgetString::kEnterPositiveInteger);
}

void ValidateMaxChars(DataExchange& dx, const QString& value, int maxChars) {
  // Characters, not UTF-16 units: an umlaut or an emoji counts once.
  LimitLength(dx, maxChars, static_cast<qsizetype>(value.toUcs4().size()));
}

void ValidateMaxChars(DataExchange& dx, const std::string& value, int maxChars) {
  // Decoding the UTF-8 first makes the limit count characters, not bytes: "Müller" counts 6,
  // though it takes 7 bytes.
  ValidateMaxChars(dx, QString::fromStdString(value), maxChars);
}

void ValidateMinMax(DataExchange& dx, int value, int min, int max) {
  CheckRange(dx, value, min, max);
}

void ValidateMinMax(DataExchange& dx, std::uint32_t value, std::uint32_t min, std::uint32_t max) {
  CheckRange(dx, value, min, max);
}

void ValidateMinMax(DataExchange& dx, int value, int min, int max, const QString& field) {
  CheckRange(dx, value, min, max, field);
}

void ValidateMinMax(DataExchange& dx, std::uint32_t value, std::uint32_t min, std::uint32_t max,
                    const QString& field) {
  CheckRange(dx, value, min, max, field);
}

}  // namespace korvane::widgets
