// Data exchange between a dialog's members and its controls, both ways, with the checks
// of the dialog framework: length, integer, positive integer and range. A failed check
// shows the framework's prompt in a message box, puts the focus into the control (its
// text selected) and spends the exchange: every later call of the same exchange does
// nothing, so the members keep their values and the caller's UpdateData reports FALSE.
//
// Controls are found by id below the dialog: line edits, labels and editable combo boxes
// hold text. User-interface thread only.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <string>

namespace korvane::widgets {

class DataExchange {
 public:
  // saveAndValidate: controls to members, with checks; else members to controls.
  DataExchange(QWidget& dialog, bool saveAndValidate)
      : dialog_(&dialog), saveAndValidate_(saveAndValidate) {}

  bool saveAndValidate() const { return saveAndValidate_; }
  bool failed() const { return failed_; }

  // The control with that id, remembered as the one a failed check points at; null when
  // the dialog has none or the exchange has failed.
  QWidget* PrepareControl(int id);
  QWidget* lastControl() const { return lastControl_.data(); }
  // Shows the prompt, focuses the last prepared control and ends the exchange.
  void Fail(const QString& prompt);

 private:
  QPointer<QWidget> dialog_;
  QPointer<QWidget> lastControl_;
  bool saveAndValidate_;
  bool failed_ = false;
};

void ExchangeText(DataExchange& dx, int id, QString& value);
void ExchangeText(DataExchange& dx, int id, std::string& value);  // UTF-8
// Decimal text, blanks around it allowed; anything else (or a value outside the type)
// fails with "Please enter an integer." or "Please enter a positive integer.".
void ExchangeText(DataExchange& dx, int id, int& value);
void ExchangeText(DataExchange& dx, int id, std::uint32_t& value);

// Checks on the values just read from the last prepared control. Loading the controls,
// ValidateMaxChars limits what the user can type into that control instead.
void ValidateMaxChars(DataExchange& dx, const QString& value, int maxChars);
void ValidateMaxChars(DataExchange& dx, const std::string& value, int maxChars);
void ValidateMinMax(DataExchange& dx, int value, int min, int max);
void ValidateMinMax(DataExchange& dx, std::uint32_t value, std::uint32_t min, std::uint32_t max);
// The same with the field's label before the prompt ("IP port: Please enter an integer
// between 1 and 65535."), where the page has more fields than the prompt could mean.
void ValidateMinMax(DataExchange& dx, int value, int min, int max, const QString& field);
void ValidateMinMax(DataExchange& dx, std::uint32_t value, std::uint32_t min, std::uint32_t max,
                    const QString& field);

}  // namespace korvane::widgets
