// The tab control of a property sheet: one tab per page, whose selection the sheet
// follows. It behaves as the system's tab control does:
// - a left click on another tab, or Left/Right (Up/Down) one tab on without wrapping,
//   first asks the parent whether the page may change (TCN_SELCHANGING) and then
//   selects the tab and tells the parent (TCN_SELCHANGE);
// - SetCurSel (TCM_SETCURSEL) selects without telling anyone;
// - the mouse wheel does not change tabs.
//
// A Procedure may take the control over, as subclassing a window does: it then answers the
// selection requests, keys and clicks, and in owner-draw mode draws each tab's inside over
// the frame the style draws. The tab control may also hold an image list for tab images.
//
// User-interface thread only.
#pragma once

#include <QPixmap>
#include <QPointer>
#include <QTabBar>
#include <optional>
#include <vector>

namespace korvane::widgets {

struct TabDrawItem {
  int index;
  QRect rect;  // inside the tab's frame
  bool selected;
};

class TabControl : public QTabBar {
 public:
  class Procedure {
   public:
    virtual ~Procedure() = default;
    // A selection request: the previous selection, or -1 when refused.
    virtual int SetCurSel(TabControl& control, int index) = 0;
    // A key press; true when consumed.
    virtual bool KeyDown(TabControl& control, int key) = 0;
    // A left click on a tab other than the selected one, or beside the tabs, at `pos`:
    // true refuses the change.
    virtual bool SelChanging(TabControl& control, QPoint pos) = 0;
    virtual void DrawItem(TabControl& control, QPainter& painter, const TabDrawItem& item) = 0;
  };

  // What the parent (the sheet) hears from the control.
  class Notifications {
   public:
    virtual ~Notifications() = default;
    // True refuses the change.
    virtual bool OnSelChanging() = 0;
    virtual void OnSelChange() = 0;
  };

  TabControl(QWidget* parent, Notifications* notifications);

  int GetItemCount() const { return count(); }
  int GetCurSel() const { return currentIndex(); }
  int SetCurSel(int index);
  // The selection request without the procedure: the previous selection, -1 for an index
  // out of range.
  int DefaultSetCurSel(int index);
  // The tab at the point, -1 beside the tabs.
  int HitTest(QPoint pos) const { return tabAt(pos); }
  // The tab's text and image index (-1 for none); false for an index out of range.
  bool GetItem(int index, QString* text, int* image) const;

  // Tells the parent the selection changed.
  void NotifySelChange();

  // Hands the control to the procedure; false when another one has it.
  bool Subclass(Procedure& procedure);
  void Unsubclass(Procedure& procedure);
  Procedure* procedure() const { return procedure_; }
  void SetOwnerDraw(bool ownerDraw);
  bool IsOwnerDraw() const { return ownerDraw_; }

  // The image list: none until created.
  void CreateImageList() { images_.emplace(); }
  bool HasImageList() const { return images_.has_value(); }
  // Appends the image; its index, -1 without an image list or for a null image.
  int AddImage(const QPixmap& image);
  QPixmap Image(int image) const;
  // Shows that image on the tab; false for a tab or image out of range.
  bool SetItemImage(int index, int image);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // A selection by the user: asks, selects, tells.
  void UserSelects(int index);
  void PaintOwnerDrawn();

  Notifications* notifications_;
  Procedure* procedure_ = nullptr;
  bool ownerDraw_ = false;
  std::optional<std::vector<QPixmap>> images_;
};

}  // namespace korvane::widgets
