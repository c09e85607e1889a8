/*
 * Lets the user pick the character that separates call number and name: each list entry carries
 * its index into one table, and OK turns that index into m_cSeparator.
 */
#include "korvane/provider_ui/dlg_sep.h"

#include <QGroupBox>
#include <QVBoxLayout>
#include <array>

#include "korvane/widgets/dialog_buttons.h"
#include "korvane/widgets/dialog_units.h"
#include "korvane/widgets/language.h"

namespace korvane::provider_ui {
namespace {

struct Separator {
  const char* text;  // the same in both languages
  char character;
};

// OnInitDialog and OnOK both index this table, so adding a separator takes one new row and the
// array size.
constexpr std::array<Separator, 6> kSeparators = {{
    {"Blank", ' '},
    {"Tab (0x09)", '\t'},
    {"Semicolon (;)", ';'},
    {"Pipe (|)", '|'},
    {"Dollar ($)", '$'},
    {"Prozent (%)", '%'},
}};

}  // namespace

CDlgSep::CDlgSep(QWidget* parent) : Dialog(parent) {
  setWindowTitle(widgets::UiText("Separator between callnumber and name",
                                 "Trennzeichen zwischen Rufnummer und Name"));
  auto* layout = new QVBoxLayout(this);
  auto* group = new QGroupBox("Separator", this);
  auto* groupLayout = new QVBoxLayout(group);
  separators_ = widgets::SetControlId(new QComboBox(group), kSeparatorListId);
  groupLayout->addWidget(separators_);
  layout->addWidget(group);
  layout->addWidget(widgets::OkCancelButtons(*this));
  widgets::SetDialogUnitSize(*this, 186, 70);
}

bool CDlgSep::OnInitDialog() {
  Dialog::OnInitDialog();
  // Clearing first keeps a repeated call from doubling the entries.
  separators_->clear();
  for (std::size_t i = 0; i < kSeparators.size(); ++i) {
    separators_->addItem(kSeparators[i].text, static_cast<int>(i));
  }
  separators_->setCurrentIndex(0);
  return true;
}

void CDlgSep::OnOK() {
  const int position = separators_->currentData().toInt();
  // Choosing the third entry gives position 2 and so ';'. A position outside the table leaves
  // m_cSeparator unchanged.
  if (position >= 0 && position < static_cast<int>(kSeparators.size())) {
    m_cSeparator = kSeparators[static_cast<std::size_t>(position)].character;
  }
  EndDialog(widgets::IDOK);
}

}  // namespace korvane::provider_ui
