// The error every database operation of the record-set layer raises: the database's own
// error text and result code. Callers that handle configuration errors catch it.
#pragma once

#include <exception>
#include <string>

namespace korvane::configdb {

class CDBException : public std::exception {
 public:
  CDBException(int retCode, std::string error)
      : m_nRetCode(retCode), m_strError(std::move(error)) {}

  const char* what() const noexcept override { return m_strError.c_str(); }

  // SQLite result code (extended), or SQLITE_MISUSE for a misuse of the layer itself.
  int m_nRetCode;
  // Readable text: what failed, and the database's message.
  std::string m_strError;
};

}  // namespace korvane::configdb
