/*
 * Asks the user for this computer's IP address with a warning text, an address field and the OK
 * and Cancel buttons. The constructor builds and sizes the controls, the initialisation hook sets
 * the icon and empties the field before the dialog is shown, and the exchange run by OK takes the
 * typed address into m_dwIPAddress.
 */
#include "korvane/widgets/enter_ip_dialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QStyle>

#include "korvane/widgets/dialog_buttons.h"
#include "korvane/widgets/dialog_units.h"
#include "korvane/widgets/ip_address_edit.h"
#include "korvane/widgets/language.h"

namespace korvane::widgets {

CDlgEnterIP::CDlgEnterIP(QWidget* parent) : Dialog(parent) {
  setWindowTitle(UiText("Error reading IP address", "Fehler beim Lesen der IP-Adresse"));
  auto* layout = new QGridLayout(this);
  layout->addWidget(SetControlId(new QLabel(this), kIconId), 0, 0, 2, 1, Qt::AlignTop);
  auto* text = new QLabel(
      UiText("The IP address of this computer could not be read. Please enter the IP address "
             "of this computer or click 'Cancel' to close this dialog.",
             "Die IP-Adresse des Rechners konnte nicht gelesen werden. Bitte geben Sie die "
             "IP-Adresse des Rechners ein, oder drücken Sie auf \"Abbrechen\", um diesen Dialog "
             "zu beenden."),
      this);
  text->setWordWrap(true);
  layout->addWidget(text, 0, 1, 1, 2);
  layout->addWidget(new QLabel(UiText("IP address:", "IP-Adresse:"), this), 1, 1);
  address_ = SetControlId(new IpAddressEdit(this), kAddressId);
  layout->addWidget(address_, 1, 2);
  QDialogButtonBox* buttons = OkCancelButtons(*this);
  layout->addWidget(buttons, 2, 0, 1, 3);
  // Comes last: the size is raised to the minimum size hint, which counts only what the layout
  // holds by now.
  SetDialogUnitSize(*this, 256, 110);
}

bool CDlgEnterIP::OnInitDialog() {
  Dialog::OnInitDialog();
  if (topmostOnOpen_) SetTopmost(*this);
  const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
  static_cast<QLabel*>(GetDlgItem(kIconId))
      ->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this).pixmap(size));
  address_->ClearAddress();  // the member is not shown
  return true;
}

void CDlgEnterIP::DoDataExchange(DataExchange& dx) {
  // Only saving does anything; the load that Dialog::OnInitDialog starts leaves the field alone.
  if (dx.saveAndValidate()) address_->GetAddress(&m_dwIPAddress);
}

}  // namespace korvane::widgets
