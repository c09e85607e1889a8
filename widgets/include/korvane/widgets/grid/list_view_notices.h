// The records that a grid's window hands to its hooks and its owners, with the system's
// names and codes: notice headers, the list view's notices (an ended edit, a column click,
// a key), owner-draw records, virtual-key and mouse-key codes. User-interface thread only.
#pragma once

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPoint>
#include <QRect>
#include <QString>
#include <optional>

class QPainter;
class QWidget;

namespace korvane::widgets {

class CTreeItem;

using LRESULT = long;

// Notice codes.
inline constexpr int NM_DBLCLK = -3;
inline constexpr int LVN_ENDLABELEDIT = -106;
inline constexpr int LVN_COLUMNCLICK = -108;
inline constexpr int LVN_BEGINDRAG = -109;
inline constexpr int LVN_KEYDOWN = -155;

struct NMHDR {
  QWidget* hwndFrom = nullptr;
  int idFrom = 0;
  int code = 0;
};

inline constexpr unsigned LVIF_TEXT = 0x0001;

struct LVITEM {
  unsigned mask = 0;
  int iItem = 0;
  int iSubItem = 0;
  std::optional<QString> pszText;  // none: the edit was cancelled
  int cchTextMax = 0;
};

// An ended in-place edit.
struct NMLVDISPINFO {
  NMHDR hdr;
  LVITEM item;
};

// A column click or a drag start: the column in iSubItem, the point in ptAction.
struct NMLISTVIEW {
  NMHDR hdr;
  int iItem = -1;
  int iSubItem = 0;
  unsigned uNewState = 0;
  unsigned uOldState = 0;
  unsigned uChanged = 0;
  QPoint ptAction;
  CTreeItem* lParam = nullptr;
};

struct NMLVKEYDOWN {
  NMHDR hdr;
  unsigned wVKey = 0;
  unsigned flags = 0;
};

// Owner-drawn rows.
inline constexpr unsigned ODT_LISTVIEW = 102;
inline constexpr unsigned ODA_DRAWENTIRE = 0x0001;
inline constexpr unsigned ODS_SELECTED = 0x0001;
inline constexpr unsigned ODS_DISABLED = 0x0004;
inline constexpr unsigned ODS_FOCUS = 0x0010;

struct DRAWITEMSTRUCT {
  unsigned CtlType = ODT_LISTVIEW;
  int CtlID = 0;
  int itemID = -1;  // the row
  unsigned itemAction = ODA_DRAWENTIRE;
  unsigned itemState = 0;
  QPainter* hDC = nullptr;  // clipped to the part to paint
  QRect rcItem;             // the row's bounds
  CTreeItem* itemData = nullptr;
};

// Virtual keys that the grids tell apart; the numeric pad's * + - are keys of their own.
inline constexpr unsigned VK_BACK = 0x08;
inline constexpr unsigned VK_TAB = 0x09;
inline constexpr unsigned VK_RETURN = 0x0D;
inline constexpr unsigned VK_ESCAPE = 0x1B;
inline constexpr unsigned VK_SPACE = 0x20;
inline constexpr unsigned VK_PRIOR = 0x21;
inline constexpr unsigned VK_NEXT = 0x22;
inline constexpr unsigned VK_END = 0x23;
inline constexpr unsigned VK_HOME = 0x24;
inline constexpr unsigned VK_LEFT = 0x25;
inline constexpr unsigned VK_UP = 0x26;
inline constexpr unsigned VK_RIGHT = 0x27;
inline constexpr unsigned VK_DOWN = 0x28;
inline constexpr unsigned VK_INSERT = 0x2D;
inline constexpr unsigned VK_DELETE = 0x2E;
inline constexpr unsigned VK_MULTIPLY = 0x6A;
inline constexpr unsigned VK_ADD = 0x6B;
inline constexpr unsigned VK_SUBTRACT = 0x6D;
inline constexpr unsigned VK_F2 = 0x71;

// The virtual key of a key press: letters and digits as their upper-case character, the
// keys above by their codes, 0 for any other.
unsigned VirtualKeyOf(const QKeyEvent& event);

// Mouse-key state of a mouse message (MK_*).
inline constexpr unsigned MK_LBUTTON = 0x0001;
inline constexpr unsigned MK_RBUTTON = 0x0002;
inline constexpr unsigned MK_SHIFT = 0x0004;
inline constexpr unsigned MK_CONTROL = 0x0008;
inline constexpr unsigned MK_MBUTTON = 0x0010;

unsigned MouseKeysOf(const QMouseEvent& event);

}  // namespace korvane::widgets
