// The record set: the rows of one table (or of a join of tables) that match a filter, in
// the order of a sort, with one member per bound column (declared by DoFieldExchange).
//
// The filter is the WHERE condition without the word WHERE. Values never go into its
// text: it holds '?' placeholders and m_filterParams the values, bound in order.
//
// Open reads the matching rows and positions on the first; moves run over what was read.
// Edit, AddNew and Update write through the connection at once (no transaction); only the
// fields assigned since Edit or AddNew are written. A row added by AddNew and Update is
// appended at the end of the rows read, so MoveLast shows it; its key is
// GetLastInsertedKey(). Record sets over several tables are read-only.
//
// Every failure of the database raises CDBException. A record set and its connection are
// used by one thread at a time. A connection passed to the constructor belongs to the
// caller and must outlive the record set; one opened by the record set itself is closed
// and freed with it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "korvane/configdb/database.h"
#include "korvane/configdb/db_exception.h"
#include "korvane/configdb/field_exchange.h"
#include "korvane/configdb/sql_value.h"

namespace korvane::configdb {

class CRecordset {
 public:
  enum OpenType { dynaset = 0, snapshot = 1, forwardOnly = 3 };
  enum OpenOptions : std::uint32_t { none = 0, readOnly = 0x0004 };
  enum EditMode { noMode, edit, addnew };

  explicit CRecordset(CDatabase* pDatabase = nullptr);
  virtual ~CRecordset();

  // Opens with the filter and sort set now. Open type -1 means m_nDefaultType; SQL text
  // none means GetDefaultSQL() (a table name, or a list of tables). Returns true, or
  // raises CDBException. Opening an open record set closes it first.
  bool Open(int nOpenType = -1, const char* lpszSQL = nullptr, std::uint32_t dwOptions = none);
  virtual void Close();
  bool IsOpen() const { return open_; }

  bool IsBOF() const { return rows_.empty() || position_ < 0; }
  bool IsEOF() const { return rows_.empty() || position_ >= static_cast<long>(rows_.size()); }
  // The current row was deleted through this record set.
  bool IsDeleted() const;
  // Moving past either end raises CDBException.
  void MoveFirst();
  void MoveNext();
  void MovePrev();
  void MoveLast();
  // Rows read by the last open or requery, plus the rows added since.
  long GetRecordCount() const { return static_cast<long>(rows_.size()); }

  bool CanUpdate() const;
  EditMode GetEditMode() const { return editMode_; }
  // Starts an edit of the current row; raises CDBException without one.
  void Edit();
  // Starts a new row with every field NULL.
  void AddNew();
  // Writes the edit or the new row; returns true, or raises CDBException.
  virtual bool Update();
  // Drops the edit or the new row and shows the current row again.
  void CancelUpdate();
  // Removes the current row from the table.
  virtual void Delete();
  // Reads the rows again with the filter set now; positions on the first.
  virtual bool Requery();

  bool IsFieldNull(const FieldBase& field) const { return field.IsNull(); }
  void SetFieldNull(FieldBase& field, bool null = true) { field.SetNull(null); }

  // Key (row id) of the row that the last AddNew/Update of this record set inserted.
  std::int64_t GetLastInsertedKey() const { return lastInsertedKey_; }

  // Sets filter text and its values together.
  template <class... Values>
  void SetFilter(std::string condition, const Values&... values) {
    m_strFilter = std::move(condition);
    m_filterParams = {ToSqlValue(values)...};
  }
  void SetFilter(std::string condition, std::vector<SqlValue> values) {
    m_strFilter = std::move(condition);
    m_filterParams = std::move(values);
  }

  virtual std::string GetDefaultConnect() const;
  virtual std::string GetDefaultSQL() const = 0;
  virtual void DoFieldExchange(CFieldExchange* pFX) = 0;

  std::string m_strFilter;
  std::vector<SqlValue> m_filterParams;
  std::string m_strSort;
  CDatabase* m_pDatabase;
  int m_nFields = 0;
  int m_nDefaultType = dynaset;

 protected:
  // A copy is closed and has no connection; assignment leaves the record set's state
  // alone (derived classes copy their fields).
  CRecordset(const CRecordset& other);
  CRecordset& operator=(const CRecordset&) { return *this; }

  // The connection is the record set's own (opened by Open, freed by Close).
  bool OwnsDatabase() const { return ownedDatabase_ != nullptr; }
  // Creates an own connection, not yet open, when the record set has none.
  void CreateOwnDatabaseIfNone();
  // Raises CDBException unless the record set is open, may be written and has a current
  // row that was not deleted: the checks of Edit, for writes that must fail before they
  // touch anything.
  void RequireEditableRow(const char* operation) const;

 private:
  struct Row {
    std::int64_t rowid = 0;
    std::vector<SqlValue> values;
    bool deleted = false;
  };

  const CFieldExchange& Bindings();
  std::string ColumnList(const CFieldExchange& fx) const;
  std::vector<Row> Query(const CFieldExchange& fx);
  Row FetchRow(const CFieldExchange& fx, std::int64_t rowid);
  void ShowCurrentRow();
  void MoveTo(long position);
  void RequireOpen(const char* operation) const;
  void RequireCurrentRow(const char* operation) const;
  void RequireUpdatable(const char* operation) const;
  bool UpdateEditedRow();
  bool InsertNewRow();

  CFieldExchange bindings_;  // filled on first use; a copy fills its own
  std::unique_ptr<CDatabase> ownedDatabase_;
  bool open_ = false;
  std::string source_;  // table or table list of the open record set
  std::string table_;   // the one table it writes, or empty when read-only
  std::vector<Row> rows_;
  long position_ = 0;
  EditMode editMode_ = noMode;
  long positionBeforeAddNew_ = 0;
  std::int64_t lastInsertedKey_ = 0;
};

}  // namespace korvane::configdb
