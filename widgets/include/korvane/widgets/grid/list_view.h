// The numbers of the system's list view that the grid and its owners share: item states,
// column formats, rectangle codes, hit-test flags and styles, with the system's values, so
// that the grids' hooks read as they always have.
#pragma once

#include <QPoint>
#include <Qt>

namespace korvane::widgets {

// Item states (LVIS_*); a row's state image index sits in its top four bits.
inline constexpr unsigned LVIS_FOCUSED = 0x0001;
inline constexpr unsigned LVIS_SELECTED = 0x0002;
inline constexpr unsigned LVIS_DROPHILITED = 0x0008;
inline constexpr unsigned LVIS_STATEIMAGEMASK = 0xF000;
constexpr unsigned INDEXTOSTATEIMAGEMASK(unsigned index) { return index << 12; }

// What GetNextItem looks for (LVNI_*): a row after the start with all these states.
inline constexpr unsigned LVNI_ALL = 0x0000;
inline constexpr unsigned LVNI_FOCUSED = 0x0001;
inline constexpr unsigned LVNI_SELECTED = 0x0002;
inline constexpr unsigned LVNI_DROPHILITED = 0x0008;

// Parts of a row (LVIR_*).
inline constexpr int LVIR_BOUNDS = 0;
inline constexpr int LVIR_ICON = 1;
inline constexpr int LVIR_LABEL = 2;

// Column formats (LVCFMT_*).
inline constexpr int LVCFMT_LEFT = 0x0000;
inline constexpr int LVCFMT_RIGHT = 0x0001;
inline constexpr int LVCFMT_CENTER = 0x0002;
inline constexpr int LVCFMT_JUSTIFYMASK = 0x0003;

// The horizontal alignment of a column format.
inline Qt::Alignment AlignmentOfFormat(int format) {
  switch (format & LVCFMT_JUSTIFYMASK) {
    case LVCFMT_RIGHT:
      return Qt::AlignRight;
    case LVCFMT_CENTER:
      return Qt::AlignHCenter;
    default:
      return Qt::AlignLeft;
  }
}

// Image lists of a list (LVSIL_*).
inline constexpr int LVSIL_SMALL = 1;
inline constexpr int LVSIL_STATE = 2;

// Extended styles (LVS_EX_*).
inline constexpr unsigned LVS_EX_CHECKBOXES = 0x0004;

// Where a point lies (LVHT_*). An owner-drawn row answers LVHT_ONITEM, all three parts, for
// any point on it, as the system's owner-drawn lists do.
inline constexpr unsigned LVHT_NOWHERE = 0x0001;
inline constexpr unsigned LVHT_ONITEMICON = 0x0002;
inline constexpr unsigned LVHT_ONITEMLABEL = 0x0004;
inline constexpr unsigned LVHT_ONITEMSTATEICON = 0x0008;
inline constexpr unsigned LVHT_ONITEM = LVHT_ONITEMICON | LVHT_ONITEMLABEL | LVHT_ONITEMSTATEICON;

struct LVHITTESTINFO {
  QPoint pt;           // in: view coordinates
  unsigned flags = 0;  // out: LVHT_*
  int iItem = -1;      // out: the row, -1 for none
  int iSubItem = 0;    // out: the column (list column index)
};

}  // namespace korvane::widgets
