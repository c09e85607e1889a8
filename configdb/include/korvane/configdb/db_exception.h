// The error every database operation of the record-set layer raises: the database's own
// error text and result code. Callers that handle configuration errors catch it.
#pragma once

#include <exception>
#include <string>

namespace korvane::configdb {

class CDBException : public std::exception {
 public:
  // A failure of the layer itself carries one text for both.
  CDBException(int retCode, std::string error)
      : m_nRetCode(retCode), m_strError(error), m_strDatabaseError(std::move(error)) {}
  CDBException(int retCode, std::string error, std::string databaseError)
      : m_nRetCode(retCode),
        m_strError(std::move(error)),
        m_strDatabaseError(std::move(databaseError)) {}

  const char* what() const noexcept override { return m_strError.c_str(); }

  // SQLite result code (extended), or SQLITE_MISUSE for a misuse of the layer itself.
  int m_nRetCode;
  // Readable text: what failed, and the database's message.
  std::string m_strError;
  // The database's own message alone, without what failed.
  std::string m_strDatabaseError;
};

}  // namespace korvane::configdb
