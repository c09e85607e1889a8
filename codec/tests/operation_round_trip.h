// The round trip of every operation through the codec's entry points, held against the
// operation table the codec is generated from (operations.optab): each row of a test table
// gives an operation's argument and result octets, the table gives its name and classes.
//
// Thread rules: none; each call works on its own messages.
#pragma once

#include <string>
#include <vector>

namespace korvane::codec::testing {

// One row of the operation table: "-" classes are empty.
struct TableOperation {
  int value = 0;
  std::string name;
  std::string argumentClass;
  std::string resultClass;
};

// The rows of an operation table file, in file order; a row that does not read is an
// operation of value 0 named by the row's text.
std::vector<TableOperation> ReadOperationTable(const std::string& path);

// The codec's own table.
const std::vector<TableOperation>& CodecOperationTable();

// One operation of a test table: the complete encodings of its argument and of its result
// (empty when the operation has no result class).
struct OperationRow {
  int value = 0;
  std::string argument;
  std::string result;
};

// The test tables, one a family of operations, each in ascending values.
struct OperationFamily {
  const char* name;
  std::vector<OperationRow> (*rows)();
};
std::vector<OperationRow> CallControlOperations();    // call_control_operations_test.cc
std::vector<OperationRow> EventOperations();          // event_operations_test.cc
std::vector<OperationRow> MonitoringOperations();     // monitoring_operations_test.cc
std::vector<OperationRow> CapabilityOperations();     // capability_operations_test.cc
std::vector<OperationRow> DeviceFeatureOperations();  // device_feature_operations_test.cc
const std::vector<OperationFamily>& OperationFamilies();

// What keeps the rows from covering the table, one line a fault: an operation of the table
// with an argument class and no row, a row for an operation that has a result class but no
// result (or the reverse), a row of a value the table does not hold, a value given twice.
std::vector<std::string> CoverageFaults(const std::vector<TableOperation>& table,
                                        const std::vector<OperationRow>& rows);

// An invoke of the row's operation carrying its argument, and a return result carrying its
// result, each decode through DecodeMessage to the class the table names, encode again to
// the same octets (also after a copy of the message is gone, and as a copy that outlived it),
// print under the operation's name the same as their copy does. GoogleTest failures name the
// operation.
void ExpectInvokeRoundTrip(const OperationRow& row);
void ExpectResultRoundTrip(const OperationRow& row);

// A return result of an operation without a result class: without content it decodes and
// encodes to the same octets; with content it does not decode.
void ExpectResultWithoutContent(const OperationRow& row);

// The invoke and return-result units of a row, with invoke id 7.
std::string InvokeHex(int value, const std::string& argument);
std::string ResultHex(int value, const std::string& result);

// An element with a definite length around the given hex content.
std::string TlvHex(const std::string& tag, const std::string& content);

}  // namespace korvane::codec::testing
