// The constructors and bindings of the joined views: each names its soft-delete condition and
// checks its column count.
#include "korvane/provider_views/acd_group_views.h"
#include "korvane/provider_views/extension_views.h"
#include "korvane/provider_views/group_views.h"
#include "korvane/provider_views/trunk_views.h"

namespace korvane::configdb {

// Defines one view's constructor and its binding from a single row. The assertion stops the build
// when the column list grows or shrinks and count is not changed with it; the same count goes to
// the base class as the number of fields, so the two stay equal.
#define KORVANE_PROVIDER_VIEWS_CONSTRUCTOR(Class, COLUMNS, count, condition)          \
  static_assert((0 COLUMNS(KORVANE_PROVIDER_VIEWS_COUNT)) == (count));                \
  Class::Class(CDatabase* pDatabase) : CJoinRecordSet(pDatabase, condition, count) {} \
  void Class::DoFieldExchange(CFieldExchange* pFX) { COLUMNS(KORVANE_PROVIDER_VIEWS_EXCHANGE); }

// The counts can be worked out from the lists: CGrpBoxJoinRecordSet has 18 node columns, 6 of the
// group and 4 of its row state, 28 in all; CGrpJoinRecordSet has 6 of the group, 1 mark, 2 dates,
// 6 of the assignment and 1 type, 16 in all. Each condition qualifies bFlagDelete, because both
// tables have that column and a bare name would be ambiguous.
KORVANE_PROVIDER_VIEWS_CONSTRUCTOR(CExtBoxJoinRecordSet, KORVANE_PROVIDER_VIEWS_EXT_BOX_COLUMNS, 45,
                                   "Box.bFlagDelete = 0 AND Extension.bFlagDelete = 0")
KORVANE_PROVIDER_VIEWS_CONSTRUCTOR(CExtJoinRecordSet, KORVANE_PROVIDER_VIEWS_EXT_LINK_COLUMNS, 33,
                                   "TSPLink.bFlagDelete = 0 AND Extension.bFlagDelete = 0")
KORVANE_PROVIDER_VIEWS_CONSTRUCTOR(CACDGrpBoxJoinRecordSet,
                                   KORVANE_PROVIDER_VIEWS_ACD_GROUP_BOX_COLUMNS, 26,
                                   "Box.bFlagDelete = 0 AND ACDGroup.bFlagDelete = 0")
KORVANE_PROVIDER_VIEWS_CONSTRUCTOR(CACDGrpJoinRecordSet,
                                   KORVANE_PROVIDER_VIEWS_ACD_GROUP_LINK_COLUMNS, 14,
                                   "TSPLink.bFlagDelete = 0 AND ACDGroup.bFlagDelete = 0")
KORVANE_PROVIDER_VIEWS_CONSTRUCTOR(CGrpBoxJoinRecordSet, KORVANE_PROVIDER_VIEWS_GROUP_BOX_COLUMNS,
                                   28, "Box.bFlagDelete = 0 AND ExtensionGroup.bFlagDelete = 0")
KORVANE_PROVIDER_VIEWS_CONSTRUCTOR(CGrpJoinRecordSet, KORVANE_PROVIDER_VIEWS_GROUP_LINK_COLUMNS, 16,
                                   "TSPLink.bFlagDelete = 0 AND ExtensionGroup.bFlagDelete = 0")
KORVANE_PROVIDER_VIEWS_CONSTRUCTOR(CTrkBoxJoinRecordSet, KORVANE_PROVIDER_VIEWS_TRUNK_BOX_COLUMNS,
                                   32, "Box.bFlagDelete = 0 AND Trunk.bFlagDelete = 0")
KORVANE_PROVIDER_VIEWS_CONSTRUCTOR(CTrkJoinRecordSet, KORVANE_PROVIDER_VIEWS_TRUNK_LINK_COLUMNS, 20,
                                   "TSPLink.bFlagDelete = 0 AND Trunk.bFlagDelete = 0")

}  // namespace korvane::configdb
