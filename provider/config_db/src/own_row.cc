/*
 * Moves the provider's settings between its [TSP] row and the store in both directions. The column
 * lists are expanded once with loading macros and once with saving macros, and overload resolution
 * on the column's type picks the Take or Put that converts the value.
 */
#include "own_row_columns.h"
#include "stored_address.h"

namespace korvane::provider::config_db {

namespace {

using configdb::BoolField;
using configdb::DoubleField;
using configdb::LongField;
using configdb::TextField;

void Take(std::int32_t& member, const LongField& column) {
  if (!column.IsNull()) member = column;
}
void Take(std::int32_t& member, const BoolField& column) {
  if (!column.IsNull()) member = column ? 1 : 0;
}
void Take(std::string& member, const TextField& column) {
  if (!column.IsNull()) member = column;
}
void Take(std::uint32_t& member, const DoubleField& column) {
  if (!column.IsNull()) member = StoredAddressToNumber(column);
}

void Put(LongField& column, std::int32_t member) { column = member; }
// Any nonzero member is saved as true, so a 5 comes back as 1 on the next load.
void Put(BoolField& column, std::int32_t member) { column = member != 0; }
void Put(TextField& column, const std::string& member) { column = member; }
void Put(DoubleField& column, std::uint32_t member) { column = NumberToStoredAddress(member); }

}  // namespace

#define KORVANE_TAKE(member, column) Take(store.member, row.column);
// Unlike Take, a NULL here replaces the member's current value: a NULL iEstablishCSTATimeOut loads
// as 24, and the next WriteOwnRow stores that 24.
#define KORVANE_TAKE_OR(member, column, ifNull) \
  store.member = row.column.IsNull() ? (ifNull) : row.column.value();
#define KORVANE_PUT(member, column) Put(row.column, store.member);
#define KORVANE_PUT_DEFAULTED(member, column, ifNull) Put(row.column, store.member);

void CopyOwnRow(const configdb::CTSPRecordSet& row, CXeltReg& store) {
  // The key is only read; it is in neither list, so WriteOwnRow leaves it alone.
  store.m_cntTSP = row.cntTSP;
  KORVANE_PROVIDER_OWN_ROW_COLUMNS(KORVANE_TAKE)
  KORVANE_PROVIDER_OWN_ROW_DEFAULTED_COLUMNS(KORVANE_TAKE_OR)
  if (store.m_iSystem == 3) store.m_iPort = 9;
  // Must follow the column list, which loads the password being measured.
  store.m_iPassWordLength = static_cast<std::int32_t>(store.m_strPassWord.size());
}

void WriteOwnRow(const CXeltReg& store, configdb::CTSPRecordSet& row) {
  KORVANE_PROVIDER_OWN_ROW_COLUMNS(KORVANE_PUT)
  KORVANE_PROVIDER_OWN_ROW_DEFAULTED_COLUMNS(KORVANE_PUT_DEFAULTED)
}

}  // namespace korvane::provider::config_db
