/*
 * Builds the three-table member view by expanding its one column list three ways: to count the
 * fields, to reset the dates and to bind each member.
 */
#include "korvane/provider_views/group_members_view.h"

namespace korvane::configdb {
namespace {

constexpr int kColumns =
    0 KORVANE_PROVIDER_VIEWS_GROUP_MEMBER_COLUMNS(KORVANE_PROVIDER_VIEWS_COUNT);
static_assert(kColumns == 47);

// Overload resolution picks this for date members; the empty template below takes the other kinds,
// so one macro row serves the whole list.
void StartAtZero(DateField& date) { date.Reset(DateTime{}); }
template <class Other>
void StartAtZero(Other&) {}

}  // namespace

#define KORVANE_PROVIDER_VIEWS_START_AT_ZERO(kind, member, column) StartAtZero(member);

CAllMulapGroupMembers::CAllMulapGroupMembers(CDatabase* pDatabase) : CRecordset(pDatabase) {
  m_nFields = kColumns;
  m_nDefaultType = snapshot;
  KORVANE_PROVIDER_VIEWS_GROUP_MEMBER_COLUMNS(KORVANE_PROVIDER_VIEWS_START_AT_ZERO)
}

void CAllMulapGroupMembers::DoFieldExchange(CFieldExchange* pFX) {
  KORVANE_PROVIDER_VIEWS_GROUP_MEMBER_COLUMNS(KORVANE_PROVIDER_VIEWS_EXCHANGE);
}

}  // namespace korvane::configdb
