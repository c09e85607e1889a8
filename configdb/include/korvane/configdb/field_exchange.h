// The list of a record set's bound columns, filled by its DoFieldExchange in binding
// order: the column name as written in SQL and the member that holds it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "korvane/configdb/field.h"

namespace korvane::configdb {

class CFieldExchange {
 public:
  struct Binding {
    const char* column;  // as written in the statement, e.g. "[cntBox]", "[Box].[sIP]"
    FieldBase* field;
  };

  void Add(const char* column, FieldBase& field) { bindings_.push_back({column, &field}); }
  const std::vector<Binding>& bindings() const { return bindings_; }
  std::size_t size() const { return bindings_.size(); }

 private:
  std::vector<Binding> bindings_;
};

inline void RFX_Key(CFieldExchange* pFX, const char* column, KeyField& v) { pFX->Add(column, v); }
inline void RFX_Long(CFieldExchange* pFX, const char* column, LongField& v) { pFX->Add(column, v); }
inline void RFX_Int(CFieldExchange* pFX, const char* column, IntField& v) { pFX->Add(column, v); }
inline void RFX_Byte(CFieldExchange* pFX, const char* column, ByteField& v) { pFX->Add(column, v); }
inline void RFX_Bool(CFieldExchange* pFX, const char* column, BoolField& v) { pFX->Add(column, v); }
inline void RFX_Double(CFieldExchange* pFX, const char* column, DoubleField& v) {
  pFX->Add(column, v);
}
inline void RFX_Text(CFieldExchange* pFX, const char* column, TextField& v) { pFX->Add(column, v); }
inline void RFX_Date(CFieldExchange* pFX, const char* column, DateField& v) { pFX->Add(column, v); }

}  // namespace korvane::configdb
