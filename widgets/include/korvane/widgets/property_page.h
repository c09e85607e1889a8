// The base of every property page: the page hooks of the dialog framework over a widget
// that a PropertySheet shows.
//
// A page builds its controls in its constructor. Its sheet "creates" it the first time it
// becomes active (OnInitDialog, whose base loads the controls from the members), and then
// calls OnSetActive each time it becomes active and OnKillActive before it is left (base:
// check and store the members; false keeps the page). On OK and Apply the sheet calls
// OnApply of every page it created. SetModified marks the page changed, which enables the
// sheet's Apply button until the next successful apply.
//
// User-interface thread only.
#pragma once

#include <QString>
#include <QWidget>

#include "korvane/widgets/data_exchange.h"
#include "korvane/widgets/dialog_ids.h"
#include "korvane/widgets/window_message.h"

namespace korvane::widgets {

class PropertySheet;

class PropertyPage : public QWidget {
 public:
  explicit PropertyPage(const QString& caption = {});

  // The tab text.
  QString caption() const { return caption_; }
  void SetCaption(const QString& caption);

  bool UpdateData(bool saveAndValidate = true);
  QWidget* GetDlgItem(int id) const { return FindControlById(*this, id); }
  void SetModified(bool changed = true);
  bool IsModified() const { return modified_; }
  // True once the sheet has created the page.
  bool IsCreated() const { return created_; }
  // The sheet the page was added to, null before.
  PropertySheet* GetSheet() const { return sheet_; }

  virtual bool OnInitDialog();
  virtual void DoDataExchange(DataExchange& dx);
  // Loads the controls again, except on the first activation (OnInitDialog just did).
  virtual bool OnSetActive();
  virtual bool OnKillActive();
  // The base calls OnOK and accepts.
  virtual bool OnApply();
  virtual void OnOK();
  virtual void OnCancel();

 protected:
  // A posted window message for this page; true when handled.
  virtual bool PreTranslateMessage(WindowMessageEvent& message);
  bool event(QEvent* event) override;

 private:
  friend class PropertySheet;

  QString caption_;
  PropertySheet* sheet_ = nullptr;
  bool created_ = false;
  bool firstSetActive_ = true;
  bool modified_ = false;
};

}  // namespace korvane::widgets
