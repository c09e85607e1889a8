// CTabCtrlEx takes over a property sheet's tab control, paints the tabs itself and can
// disable single tabs. A disabled tab is drawn grey with a light shadow, cannot be chosen
// by mouse or keyboard, and is skipped when the selection steps past it; the arrow keys
// wrap around. Changing the page by this control first asks the sheet's active page
// (OnKillActive), and the sheet then shows the page of the new tab.
//
// The list of disabled tabs exists from construction, so tabs may be disabled before the
// control is attached; until then only the list changes. User-interface thread only.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QPointer>
#include <cstdint>
#include <vector>

#include "korvane/widgets/tab_control.h"

namespace korvane::widgets {

class PropertySheet;

class CTabCtrlEx : public TabControl::Procedure {
 public:
  CTabCtrlEx() = default;
  ~CTabCtrlEx() override;
  CTabCtrlEx(const CTabCtrlEx&) = delete;
  CTabCtrlEx& operator=(const CTabCtrlEx&) = delete;

  // AttachTabControl with the sheet's tab control.
  bool InstallOnSheet(PropertySheet& sheet);
  // Takes the control over and makes it owner-drawn; false when another procedure has it.
  bool AttachTabControl(TabControl& control);

  // False for a negative index, an index beyond the tabs (once attached), or when
  // disabling the selected tab finds no other enabled tab to select instead (the selection
  // then moves right from it, wrapping). True when the tab already was in that state.
  bool EnableTab(int index, bool enable);
  // False for an index out of range, and for a disabled tab, whose position in the list of
  // disabled tabs then goes to *position.
  bool IsTabEnabled(int index, int* position = nullptr) const;
  // The first enabled tab from `start` on, forward (wrapping to 0) or backward (wrapping to
  // the last); -1 when none, or before the control is attached.
  int FindEnabledTab(int start, bool forward) const;
  // Selects the tab by the rules for disabled tabs and tells the sheet; nothing for an index
  // out of range or when the active page refuses to be left.
  void SelectTab(int index);
  // True unless the control sits on a property sheet whose active page refuses to be left.
  bool AllowPageChange();

  // Adds the image to the tab control's image list and shows it on the tab: the image
  // index, -1 for an index out of range, a control without image list or a null image.
  // A mask, where given, makes the bitmap's transparent parts.
  int SetTabBitmap(int index, const QPixmap& bitmap, const QPixmap* mask = nullptr);
  int SetTabIcon(int index, const QIcon& icon);

 private:
  // TabControl::Procedure
  int SetCurSel(TabControl& control, int index) override;
  bool KeyDown(TabControl& control, int key) override;
  bool SelChanging(TabControl& control, QPoint pos) override;
  void DrawItem(TabControl& control, QPainter& painter, const TabDrawItem& item) override;

  bool InRange(int index) const;
  int AddTabImage(int index, const QPixmap& image);

  std::vector<std::uint32_t> disabledTabs_;  // in the order they were disabled
  QPointer<TabControl> control_;
};

}  // namespace korvane::widgets
