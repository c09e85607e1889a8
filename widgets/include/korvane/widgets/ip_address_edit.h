// IpAddressEdit: the IP address control, four fields of 0 to 255 between dots. Its value
// is the 32-bit address with the first field in the top byte; a blank field counts as 0.
// Typing a '.' or a blank, or a third digit, goes on to the next field, and Backspace in
// an empty field back to the previous one; a number above 255 becomes 255. Every change
// the user makes to a field is told by fieldChanged(field), fields counted from 0.
// User-interface thread only.
#pragma once

#include <QLineEdit>
#include <QWidget>
#include <array>
#include <cstdint>

namespace korvane::widgets {

class IpAddressEdit : public QWidget {
  Q_OBJECT

 public:
  explicit IpAddressEdit(QWidget* parent = nullptr);

  void SetAddress(std::uint32_t address);
  // The address in *address; the number of fields that are not blank.
  int GetAddress(std::uint32_t* address) const;
  void ClearAddress();
  bool IsBlank() const;
  void SetFieldFocus(int field);
  QLineEdit& Field(int field) { return *fields_[static_cast<std::size_t>(field)]; }

 signals:
  void fieldChanged(int field);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnEdited(int field);

  std::array<QLineEdit*, 4> fields_{};
};

}  // namespace korvane::widgets
