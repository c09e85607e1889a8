/*
 * Parses the operation table once, checks the test rows against it, and runs each row's invoke or
 * return result through decode, copy and encode. A row holds only an operation value and hex
 * octets; the value leads to the table entry, whose name and class are what the decoded unit is
 * compared with. CoverageFaults stands apart from the codec: it takes the table and rows as
 * parameters and returns text, so it can be tried on made-up tables. The round-trip helpers return
 * nothing and report through GoogleTest, with a scoped trace naming the operation.
 */
#include "operation_round_trip.h"

#include <cxxabi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <typeinfo>

#include "rose_round_trip.h"

namespace korvane::codec::testing {

using korvane::testing::Hex;

namespace {

std::string ClassOrNone(const std::string& word) { return word == "-" ? "" : word; }

// "value name argument result"; a line that does not read so is value 0, named by its text.
TableOperation RowOf(const std::string& text) {
  // A fifth word makes the line unreadable just as a missing one does. At most four digits are
  // accepted, so std::stoi gets nothing but digits and cannot throw: "9999" converts, while
  // "10000" or "-5" gives a value 0 entry.
  std::istringstream words(text);
  std::string value, name, argument, result, extra;
  const bool fourWords = (words >> value >> name >> argument >> result) && !(words >> extra);
  const bool number = !value.empty() && value.find_first_not_of("0123456789") == std::string::npos;
  if (!fourWords || !number || value.size() > 4) return {0, text, "", ""};
  return {std::stoi(value), name, ClassOrNone(argument), ClassOrNone(result)};
}

// The class name of a value, without its namespaces: "CSTA3V6::MakeCallArgument" ->
// "MakeCallArgument", as the table names it.
std::string ClassNameOf(const asn1::AsnType& value) {
  const char* mangled = typeid(value).name();
  int status = 0;
  // __cxa_demangle returns a malloc'd buffer, hence std::free as the deleter. When it fails the
  // pointer is null, so the mangled name is used instead.
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  std::string name = status == 0 ? demangled.get() : mangled;
  std::size_t colon = name.rfind("::");
  return colon == std::string::npos ? name : name.substr(colon + 2);
}

// Returns the first match, or null for an unknown value. The pointer stays valid because the table
// is a static that is not changed after loading.
const TableOperation* FindOperation(int value) {
  for (const TableOperation& op : CodecOperationTable()) {
    if (op.value == value) return &op;
  }
  return nullptr;
}

// The decoded unit's open type is of `expectedClass`; the unit encodes again to its octets,
// also after a copy is gone and as the copy that outlived it, and prints under `name` alike.
void ExpectUnitRoundTrip(const std::string& hex, const std::string& name,
                         const std::string& expectedClass, asn1::AsnType* (*openType)(CSTAMsg&)) {
  const Octets wire = Hex(hex);
  const std::string normal = ToHex(wire);
  std::string decodedClass;
  // The ASSERT inside the lambda leaves only the lambda. The checks below still run, with
  // decodedClass left empty.
  RoseTrip trip = RoseRoundTrip(wire, [&](CSTAMsg& message) {
    asn1::AsnType* value = openType(message);
    ASSERT_NE(value, nullptr);
    decodedClass = ClassNameOf(*value);
  });
  ASSERT_TRUE(trip.decoded) << trip.errorText;
  EXPECT_EQ(decodedClass, expectedClass);
  EXPECT_EQ(trip.reencoded, normal);
  EXPECT_EQ(trip.afterCopyGone, normal) << "after its copy is gone";
  EXPECT_EQ(trip.copyReencoded, normal) << "the copy";
  EXPECT_EQ(trip.copyPrinted, trip.printed);
  // The parentheses make the match exact: a longer name that merely begins with this one does not
  // satisfy it.
  EXPECT_NE(trip.printed.find("(" + name + ")"), std::string::npos) << trip.printed;
  EXPECT_EQ(trip.printed.find("Unknown operation-value"), std::string::npos) << trip.printed;
}

// A missing level yields null, which the ASSERT in ExpectUnitRoundTrip reports instead of the test
// crashing on it.
asn1::AsnType* ArgumentOf(CSTAMsg& m) {
  return m.rOSE && m.rOSE->roiv_apdu ? m.rOSE->roiv_apdu->argument : nullptr;
}

asn1::AsnType* ResultOf(CSTAMsg& m) {
  if (!m.rOSE || !m.rOSE->rors_apdu || !m.rOSE->rors_apdu->rORSapduSeq) return nullptr;
  return m.rOSE->rors_apdu->rORSapduSeq->result;
}

// The invoke of the row's operation, or its return result, through ExpectUnitRoundTrip.
void ExpectRowRoundTrip(const OperationRow& row, bool result) {
  const TableOperation* op = FindOperation(row.value);
  ASSERT_NE(op, nullptr) << "operation " << row.value << " is not in the table";
  const std::string hex =
      result ? ResultHex(row.value, row.result) : InvokeHex(row.value, row.argument);
  SCOPED_TRACE(op->name + (result ? " result: " : " invoke: ") + hex);
  ExpectUnitRoundTrip(hex, op->name, result ? op->resultClass : op->argumentClass,
                      result ? ResultOf : ArgumentOf);
}

}  // namespace

// Text from '#' to the end of a line is dropped, and lines left blank are skipped. A file that
// cannot be opened gives an empty table, so callers have to check for that.
std::vector<TableOperation> ReadOperationTable(const std::string& path) {
  std::vector<TableOperation> table;
  std::ifstream file(path);
  for (std::string line; std::getline(file, line);) {
    const std::string text = line.substr(0, line.find('#'));
    if (text.find_first_not_of(" \t\r") == std::string::npos) continue;
    table.push_back(RowOf(text));
  }
  return table;
}

const std::vector<TableOperation>& CodecOperationTable() {
  static const std::vector<TableOperation> table = ReadOperationTable(KORVANE_OPERATION_TABLE);
  return table;
}

const std::vector<OperationFamily>& OperationFamilies() {
  static const std::vector<OperationFamily> families = {
      {"CallControl", CallControlOperations},      {"Events", EventOperations},
      {"Monitoring", MonitoringOperations},        {"Capabilities", CapabilityOperations},
      {"DeviceFeatures", DeviceFeatureOperations},
  };
  return families;
}

std::vector<std::string> CoverageFaults(const std::vector<TableOperation>& table,
                                        const std::vector<OperationRow>& rows) {
  // Faults come out in a fixed order that the tests compare exactly: doubled rows first, then
  // faults in table order, then unknown values ascending.
  std::vector<std::string> faults;
  std::map<int, const OperationRow*> byValue;
  for (const OperationRow& row : rows) {
    // emplace keeps the first row of a value, so later checks judge that one. With two rows for
    // 21, the first with result "05 00" and the second without, the result fault is still
    // reported.
    if (!byValue.emplace(row.value, &row).second) {
      faults.push_back("operation " + std::to_string(row.value) + " has two rows");
    }
  }
  for (const TableOperation& op : table) {
    const std::string what = "operation " + std::to_string(op.value) + " " + op.name;
    if (op.value == 0) {
      faults.push_back("table line that does not read: " + op.name);
      continue;
    }
    auto row = byValue.find(op.value);
    if (row == byValue.end()) {
      if (!op.argumentClass.empty())
        faults.push_back(what + " (" + op.argumentClass + ") has no row");
      continue;
    }
    if (!op.resultClass.empty() && row->second->result.empty()) {
      faults.push_back(what + " has no result (" + op.resultClass + ")");
    }
    if (op.resultClass.empty() && !row->second->result.empty()) {
      faults.push_back(what + " has a result but the table gives it no result class");
    }
    // Taking matched rows out leaves only values unknown to the table for the last loop. It also
    // means a second table line with the same value finds no row.
    byValue.erase(row);
  }
  for (const auto& [value, row] : byValue) {
    faults.push_back("operation " + std::to_string(value) + " is not in the table");
  }
  return faults;
}

void ExpectInvokeRoundTrip(const OperationRow& row) { ExpectRowRoundTrip(row, /*result=*/false); }

void ExpectResultRoundTrip(const OperationRow& row) { ExpectRowRoundTrip(row, /*result=*/true); }

void ExpectResultWithoutContent(const OperationRow& row) {
  SCOPED_TRACE("operation " + std::to_string(row.value));
  const Octets bare = Hex(ResultHex(row.value, ""));
  CSTAMsg message;
  ASSERT_TRUE(DecodeMessage(message, bare.data(), bare.size()));
  EXPECT_EQ(EncodeMessageHex(message), ToHex(bare));

  // 05 00 is a well-formed ASN.1 NULL, so the refusal comes from content being present at all, not
  // from broken octets.
  const Octets withContent = Hex(ResultHex(row.value, "05 00"));
  CSTAMsg refused;
  EXPECT_FALSE(DecodeMessage(refused, withContent.data(), withContent.size()));
}

std::string InvokeHex(int value, const std::string& argument) {
  return ToHex(RoseInvoke(7, value, Hex(argument)));
}

std::string ResultHex(int value, const std::string& result) {
  return ToHex(RoseResult(7, value, Hex(result)));
}

// Only the first tag octet is used, so the tag must fit in one octet; an empty tag makes at()
// throw.
std::string TlvHex(const std::string& tag, const std::string& content) {
  const Octets tagOctets = Hex(tag);
  return ToHex(Tlv(tagOctets.at(0), Hex(content)));
}

}  // namespace korvane::codec::testing
