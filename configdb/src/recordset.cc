/*
 * Runs a SELECT, holds the whole result in memory and shows one row at a time through the bound
 * member fields. Open and Requery fill rows_, and a move sets position_ and copies that row into
 * the fields. Changes need Edit or AddNew first, then assignments, then Update, which writes the
 * dirty fields by rowid or as a new row. Columns and fields are tied in one binding order, which
 * the queries, the cached rows and the copies all rely on.
 */
#include "korvane/configdb/recordset.h"

#include <sqlite3.h>

#include <cctype>

#include "korvane/configdb/database_location.h"
#include "korvane/configdb/statement.h"

namespace korvane::configdb {
namespace {

// "[Box]" or "Box": the one table a record set may write. A list or a join: none.
std::string SingleTableOf(const std::string& source) {
  std::string name = source;
  if (name.size() >= 2 && name.front() == '[' && name.back() == ']') {
    name = name.substr(1, name.size() - 2);
  }
  if (name.empty()) return {};
  // A join or a list falls out here: '[A],[B]' is stripped to 'A],[B' and rejected at the bracket.
  // An empty result makes the record set read-only.
  for (char c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return {};
  }
  return name;
}

[[noreturn]] void Misuse(const std::string& text) { throw CDBException(SQLITE_MISUSE, text); }

}  // namespace

CRecordset::CRecordset(CDatabase* pDatabase) : m_pDatabase(pDatabase) {}

// A copy takes over neither rows nor connection; it starts closed, and its Open creates a database
// of its own.
CRecordset::CRecordset(const CRecordset& other)
    : m_pDatabase(nullptr), m_nFields(other.m_nFields), m_nDefaultType(other.m_nDefaultType) {}

// Named with its class because overrides in derived classes can no longer run during destruction.
CRecordset::~CRecordset() { CRecordset::Close(); }

std::string CRecordset::GetDefaultConnect() const { return DefaultConnectString(); }

void CRecordset::CreateOwnDatabaseIfNone() {
  // A database passed in by the caller is used but never owned; only one created here is released
  // by Close.
  if (m_pDatabase != nullptr) return;
  ownedDatabase_ = std::make_unique<CDatabase>();
  m_pDatabase = ownedDatabase_.get();
}

bool CRecordset::Open(int /*nOpenType*/, const char* lpszSQL, std::uint32_t dwOptions) {
  // Must come before the next line, since Close also drops an owned database and clears
  // m_pDatabase.
  if (open_) Close();
  CreateOwnDatabaseIfNone();
  if (!m_pDatabase->IsOpen()) m_pDatabase->OpenEx(GetDefaultConnect(), CDatabase::noOdbcDialog);

  source_ = lpszSQL != nullptr ? std::string(lpszSQL) : GetDefaultSQL();
  // Has to be set before the query, because ColumnList asks for the rowid only when table_ is not
  // empty.
  table_ = (dwOptions & readOnly) != 0 ? std::string() : SingleTableOf(source_);
  const CFieldExchange& fx = Bindings();
  rows_ = Query(fx);
  // Set only after the query has succeeded, so a failing one leaves the record set closed.
  open_ = true;
  editMode_ = noMode;
  position_ = 0;
  ShowCurrentRow();
  return true;
}

void CRecordset::Close() {
  open_ = false;
  rows_.clear();
  editMode_ = noMode;
  position_ = 0;
  if (ownedDatabase_) {
    ownedDatabase_.reset();
    m_pDatabase = nullptr;
  }
}

const CFieldExchange& CRecordset::Bindings() {
  // The members of this object never move, so one exchange serves its whole life.
  if (bindings_.size() == 0) {
    DoFieldExchange(&bindings_);
    if (static_cast<int>(bindings_.size()) != m_nFields) {
      const auto bound = bindings_.size();
      // Emptied again so that the next call repeats the check; a filled exchange would be returned
      // without it.
      bindings_ = CFieldExchange();
      Misuse(GetDefaultSQL() + " binds " + std::to_string(bound) + " columns, expected " +
             std::to_string(m_nFields));
    }
  }
  return bindings_;
}

std::string CRecordset::ColumnList(const CFieldExchange& fx) const {
  // The rowid comes first for a writable table: 'rowid, a, b' against plain 'a, b' for a read-only
  // source.
  std::string list = table_.empty() ? "" : "rowid";
  for (const auto& binding : fx.bindings()) {
    if (!list.empty()) list += ", ";
    list += binding.column;
  }
  return list;
}

std::vector<CRecordset::Row> CRecordset::Query(const CFieldExchange& fx) {
  std::string sql = "SELECT " + ColumnList(fx) + " FROM " + source_;
  // Filter and sort go into the statement as SQL text; values belong in m_filterParams, matched to
  // the '?' marks.
  if (!m_strFilter.empty()) sql += " WHERE " + m_strFilter;
  if (!m_strSort.empty()) sql += " ORDER BY " + m_strSort;

  Statement statement(m_pDatabase->handle(), sql);
  // SQLite treats an unbound parameter as NULL, so without this check a forgotten value would
  // quietly match nothing.
  if (statement.ParameterCount() != static_cast<int>(m_filterParams.size())) {
    Misuse("the filter \"" + m_strFilter + "\" takes " +
           std::to_string(statement.ParameterCount()) + " values, " +
           std::to_string(m_filterParams.size()) + " given");
  }
  statement.Bind(m_filterParams);

  std::vector<Row> rows;
  // Skipping the rowid keeps values[i] lined up with binding i in both cases.
  const int first = table_.empty() ? 0 : 1;
  while (statement.Step()) {
    Row row;
    if (first == 1) row.rowid = std::get<std::int64_t>(statement.Column(0));
    row.values.reserve(fx.size());
    for (int i = first; i < statement.ColumnCount(); ++i) row.values.push_back(statement.Column(i));
    rows.push_back(std::move(row));
  }
  return rows;
}

// Reads the row back after an insert, so that defaults filled in by the database appear in the
// cached row.
CRecordset::Row CRecordset::FetchRow(const CFieldExchange& fx, std::int64_t rowid) {
  Statement statement(m_pDatabase->handle(),
                      "SELECT " + ColumnList(fx) + " FROM [" + table_ + "] WHERE rowid = ?");
  statement.Bind(1, rowid);
  Row row;
  row.rowid = rowid;
  if (statement.Step()) {
    for (int i = 1; i < statement.ColumnCount(); ++i) row.values.push_back(statement.Column(i));
  } else {
    // Gone already (another program removed it): show what was written.
    for (const auto& binding : fx.bindings()) row.values.push_back(binding.field->ToSql());
  }
  return row;
}

void CRecordset::ShowCurrentRow() {
  // Beyond either end the fields keep the values they had.
  if (IsBOF() || IsEOF()) return;
  const Row& row = rows_[static_cast<std::size_t>(position_)];
  const CFieldExchange& fx = Bindings();
  for (std::size_t i = 0; i < fx.size(); ++i) fx.bindings()[i].field->FromSql(row.values[i]);
}

bool CRecordset::IsDeleted() const {
  return !IsBOF() && !IsEOF() && rows_[static_cast<std::size_t>(position_)].deleted;
}

void CRecordset::RequireOpen(const char* operation) const {
  if (!open_) Misuse(std::string(operation) + " on a record set that is not open");
}

void CRecordset::MoveTo(long position) {
  // Moving away drops a pending Edit or AddNew without writing it.
  editMode_ = noMode;
  position_ = position;
  ShowCurrentRow();
}

void CRecordset::MoveFirst() {
  RequireOpen("MoveFirst");
  MoveTo(0);
}

void CRecordset::MoveLast() {
  RequireOpen("MoveLast");
  // An empty result goes to position 0, which is already its end.
  MoveTo(rows_.empty() ? 0 : static_cast<long>(rows_.size()) - 1);
}

void CRecordset::MoveNext() {
  RequireOpen("MoveNext");
  // The step onto the end is allowed, the step beyond it is not: with three rows the third
  // MoveNext reaches position 3 and the fourth throws.
  if (IsEOF()) Misuse("MoveNext past the end of " + source_);
  MoveTo(position_ + 1);
}

void CRecordset::MovePrev() {
  RequireOpen("MovePrev");
  if (IsBOF()) Misuse("MovePrev before the start of " + source_);
  MoveTo(position_ - 1);
}

bool CRecordset::CanUpdate() const {
  // The open_ test comes first because a closed record set may have no database to ask.
  return open_ && !table_.empty() && !sqlite3_db_readonly(m_pDatabase->handle(), "main");
}

void CRecordset::RequireUpdatable(const char* operation) const {
  RequireOpen(operation);
  if (!CanUpdate()) Misuse(std::string(operation) + ": " + source_ + " is read-only here");
}

void CRecordset::RequireCurrentRow(const char* operation) const {
  if (IsBOF() || IsEOF()) Misuse(std::string(operation) + ": no current row in " + source_);
  if (IsDeleted()) Misuse(std::string(operation) + ": the current row was deleted");
}

void CRecordset::RequireEditableRow(const char* operation) const {
  RequireUpdatable(operation);
  RequireCurrentRow(operation);
}

void CRecordset::Edit() {
  RequireEditableRow("Edit");
  ShowCurrentRow();  // a fresh edit starts from the row as read, nothing assigned
  editMode_ = edit;
}

void CRecordset::AddNew() {
  RequireUpdatable("AddNew");
  const CFieldExchange& fx = Bindings();
  for (const auto& binding : fx.bindings()) binding.field->ResetToNull();
  // position_ itself does not move; the saved value lets Update and CancelUpdate return to the
  // same row.
  positionBeforeAddNew_ = position_;
  editMode_ = addnew;
}

bool CRecordset::Update() {
  RequireOpen("Update");
  switch (editMode_) {
    case edit:
      return UpdateEditedRow();
    case addnew:
      return InsertNewRow();
    case noMode:
      break;
  }
  Misuse("Update without Edit or AddNew on " + source_);
}

bool CRecordset::UpdateEditedRow() {
  const CFieldExchange& fx = Bindings();
  std::string assignments;
  std::vector<SqlValue> values;
  for (const auto& binding : fx.bindings()) {
    // Only assigned columns are written, so changes another program made to the other columns
    // survive.
    if (!binding.field->IsDirty()) continue;
    if (!assignments.empty()) assignments += ", ";
    assignments += std::string(binding.column) + " = ?";
    values.push_back(binding.field->ToSql());
  }
  Row& row = rows_[static_cast<std::size_t>(position_)];
  // With nothing assigned there is no valid SET list, and the call succeeds without touching the
  // database.
  if (!values.empty()) {
    Statement statement(m_pDatabase->handle(),
                        "UPDATE [" + table_ + "] SET " + assignments + " WHERE rowid = ?");
    statement.Bind(values);
    // The rowid follows the assigned values: with two dirty columns it is parameter 3.
    statement.Bind(static_cast<int>(values.size()) + 1, row.rowid);
    statement.Step();
    // SQLite counts a matched row even when its values stay the same, so 0 means that the row is
    // gone.
    if (m_pDatabase->GetChanges() == 0) {
      editMode_ = noMode;
      throw CDBException(SQLITE_NOTFOUND, "Update: the row of " + source_ +
                                              " no longer exists (removed by another program)");
    }
  }
  // The cached row takes the written values, so coming back to it shows them without another
  // query.
  for (std::size_t i = 0; i < fx.size(); ++i) {
    row.values[i] = fx.bindings()[i].field->ToSql();
    fx.bindings()[i].field->SetDirty(false);
  }
  editMode_ = noMode;
  return true;
}

bool CRecordset::InsertNewRow() {
  const CFieldExchange& fx = Bindings();
  std::string columns;
  std::string placeholders;
  std::vector<SqlValue> values;
  for (const auto& binding : fx.bindings()) {
    // Unassigned columns are left out so that the table's defaults apply; an explicit NULL would
    // override them.
    if (!binding.field->IsDirty()) continue;
    if (!columns.empty()) {
      columns += ", ";
      placeholders += ", ";
    }
    columns += binding.column;
    placeholders += "?";
    values.push_back(binding.field->ToSql());
  }
  // SQLite has no INSERT with an empty column list, hence the DEFAULT VALUES form.
  const std::string sql = values.empty() ? "INSERT INTO [" + table_ + "] DEFAULT VALUES"
                                         : "INSERT INTO [" + table_ + "] (" + columns +
                                               ") VALUES (" + placeholders + ")";
  Statement statement(m_pDatabase->handle(), sql);
  statement.Bind(values);
  statement.Step();
  // The key SQLite assigned to this very insert; another program's insert cannot take its
  // place, as the last row of a fresh query could.
  lastInsertedKey_ = m_pDatabase->GetLastInsertRowId();

  // Must be read before the row is appended. With three rows the end is position 3, which then
  // becomes the new row, so the position moves on to 4 to remain at the end.
  const bool wasAtEnd = IsEOF();
  rows_.push_back(FetchRow(fx, lastInsertedKey_));
  editMode_ = noMode;
  position_ = wasAtEnd ? static_cast<long>(rows_.size()) : positionBeforeAddNew_;
  ShowCurrentRow();
  return true;
}

void CRecordset::CancelUpdate() {
  if (editMode_ == addnew) position_ = positionBeforeAddNew_;
  editMode_ = noMode;
  // Reloading the cached row discards the assigned values.
  ShowCurrentRow();
}

void CRecordset::Delete() {
  RequireUpdatable("Delete");
  RequireCurrentRow("Delete");
  editMode_ = noMode;
  Row& row = rows_[static_cast<std::size_t>(position_)];
  Statement statement(m_pDatabase->handle(), "DELETE FROM [" + table_ + "] WHERE rowid = ?");
  statement.Bind(1, row.rowid);
  statement.Step();
  // The row stays in rows_ and is only marked, so other positions do not shift and MoveNext
  // continues as usual; RequireCurrentRow refuses further changes to it.
  row.deleted = true;
}

bool CRecordset::Requery() {
  RequireOpen("Requery");
  // Uses the source fixed by Open but the present filter, values and sort order.
  rows_ = Query(Bindings());
  editMode_ = noMode;
  position_ = 0;
  ShowCurrentRow();
  return true;
}

}  // namespace korvane::configdb
