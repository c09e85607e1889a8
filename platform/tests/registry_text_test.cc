// The registry files as REGEDIT4 text: what they hold, what reads back, what a damaged or
// older file does, and export and import of subtrees.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "korvane/platform/locations.h"
#include "korvane/platform/registry.h"
#include "korvane/platform/trace.h"
#include "korvane/testing/temp_root.h"

namespace korvane::platform {
namespace {

// Default path of both CreateKey and ExpectValuesOfEveryKind, so values stored without naming a
// path are looked for at the same key, also after the root has moved.
constexpr std::string_view kQvr = "Software\\Korvane\\QVR";

std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// A REG_SZ's bytes: the text and its zero.
std::vector<std::uint8_t> Sz(std::string_view text) {
  std::vector<std::uint8_t> bytes = Bytes(text);
  bytes.push_back(0);
  return bytes;
}

// Calling it again for the same path gives another handle on the existing key. The check is an
// EXPECT because gtest's ASSERT macros need a function returning void; after a failure the caller
// still gets a key object, one that Create did not open.
RegKey CreateKey(std::string_view path = kQvr) {
  RegKey key;
  EXPECT_EQ(RegKey::Create(HKEY_LOCAL_MACHINE, path, &key), ERROR_SUCCESS) << path;
  return key;
}

// Binary mode keeps line ends and odd bytes as they are on disk, which the exact text comparisons
// rely on. A file that can't be opened reads as an empty string.
std::string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteText(const std::filesystem::path& file, std::string_view text) {
  // A root made by MoveToAFreshRoot has no directories below it yet, and an ofstream creates none.
  std::filesystem::create_directories(file.parent_path());
  // The stream is a temporary, closed at the end of this statement, so the text is in the file
  // before the next registry call looks at it.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// The path is asked for anew on each call, so after a move this reads the file under the new root.
std::string FileText() { return ReadText(RegistryFileOf(HKEY_LOCAL_MACHINE)); }

// `text` with its first `from` replaced by `to`.
std::string Replaced(const std::string& text, std::string_view from, std::string_view to) {
  // `from` must occur in `text`. With "dword:xyz", "xyz" and "3", `at` is 6: "dword:" is kept, "3"
  // is added, and the rest is taken from index 9.
  const std::size_t at = text.find(from);
  std::string out(text, 0, at);
  out += to;
  out.append(text, at + from.size());
  return out;
}

// Points the registry at a new root that holds a copy of the current root's files, so what
// is read there is parsed anew from the text rather than taken from this process's cache.
void MoveToACopyOfTheRoot(const std::string& name) {
  // Must come before the setenv below: the registry's file path follows KORVANE_ROOT, and
  // afterwards this would name the new root.
  std::filesystem::path from = RegistryFileOf(HKEY_LOCAL_MACHINE).parent_path();
  std::filesystem::path root = korvane::testing::CurrentTestRoot() / name;
  // Makes both levels. The target directory then exists, and the recursive copy puts the contents
  // of `from` straight into it.
  std::filesystem::create_directories(root / "registry");
  std::filesystem::copy(from, root / "registry", std::filesystem::copy_options::recursive);
  setenv("KORVANE_ROOT", root.c_str(), 1);
}

void MoveToAFreshRoot(const std::string& name) {
  std::filesystem::path root = korvane::testing::CurrentTestRoot() / name;
  std::filesystem::create_directories(root);
  setenv("KORVANE_ROOT", root.c_str(), 1);
}

// Holds the raw type and bytes rather than a typed value, so the table can also describe data that
// the typed setters would not produce, such as a two-byte REG_DWORD.
struct StoredValue {
  std::string name;
  RegType type;
  std::vector<std::uint8_t> data;
};

std::vector<std::uint8_t> BigBinary() {
  std::vector<std::uint8_t> data(1000);
  // The cast keeps the low 8 bits: i = 37 gives 259, stored as 3. As 7 is odd, the first 256
  // entries take every byte value once, and 1000 bytes are far too many for one line of the file.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7);
  return data;
}

// Every kind of value the text writes differently, with names the text must escape.
const std::vector<StoredValue>& ValuesOfEveryKind() {
  // Names must stay distinct, because ExpectValuesOfEveryKind compares the size of this list with
  // the number of names in the key. Data with zeros inside is given with an explicit length, since
  // a plain literal would end at its first zero. Some literals are split after a hex escape
  // because the next letter, such as the b of "ber", would otherwise count as a hex digit. "Empty"
  // (one zero byte) and "NoBytes" (no bytes) must read back as different values.
  static const std::vector<StoredValue> values = {
      {"IP_ADDRESS", REG_SZ, Sz("192.168.0.1")},
      {"", REG_SZ, Sz("default")},
      {"Empty", REG_SZ, Sz("")},
      {"NoBytes", REG_SZ, {}},
      {"NoZero", REG_SZ, Bytes("abc")},
      {"InnerZero", REG_SZ, Bytes(std::string_view("ab\0cd\0", 6))},
      {"Escapes", REG_SZ, Sz("C:\\dir \"q\"\nline\r2")},
      {"Utf8", REG_SZ,
       Sz("Gr\xC3\xBC\xC3\x9F"
          "e \xE2\x82\xAC \xF0\x9D\x84\x9E")},
      {"NotUtf8", REG_SZ, Bytes(std::string_view("\xFF\xC3(\0", 4))},
      {"Expand", REG_EXPAND_SZ, Sz("%ROOT%/x")},
      {"Depends", REG_MULTI_SZ, Bytes(std::string_view("RPCSS\0Other\0\0", 13))},
      {"NoStrings", REG_MULTI_SZ, Bytes(std::string_view("\0", 1))},
      {"Port", REG_DWORD, {0x1e, 0, 0, 0}},
      {"ShortDword", REG_DWORD, {0x34, 0x12}},
      {"Blob", REG_BINARY, {0, 1, 0xFF, '\n', '"', '\\'}},
      {"EmptyBlob", REG_BINARY, {}},
      {"Big", REG_BINARY, BigBinary()},
      {"None", REG_NONE, {}},
      {"Qword", 11, {1, 2, 3, 4, 5, 6, 7, 8}},
      {"HighType", 0xFFFFFFFFu, {9}},
      {"name with \"quotes\", \\ and\nnew\rlines", REG_SZ, Sz("x")},
      {std::string("zero\0inside", 11), REG_DWORD, {1, 0, 0, 0}},
      {"\xC3\x9C"
       "ber",
       REG_SZ, Sz("")},
  };
  return values;
}

// Names that could be mistaken for syntax in a key line or at the start of a line: brackets,
// quotes, outer spaces, the default value's @, a comment's semicolon and the minus that marks a
// deletion.
const char* const kKeyNames[] = {"Plain",
                                 "With [brackets] and \"quotes\" ",
                                 "\xC3\x9C"
                                 "mlaut",
                                 " leading space",
                                 "@",
                                 ";semicolon",
                                 "-dash"};

// A failed ASSERT leaves this helper but not the test that called it, so later checks in the test
// may fail as a consequence.
void StoreValuesOfEveryKind(const RegKey& key) {
  for (const StoredValue& v : ValuesOfEveryKind()) {
    ASSERT_EQ(key.SetValue(v.name, v.type, v.data), ERROR_SUCCESS) << v.name;
  }
  for (const char* name : kKeyNames) {
    RegKey sub;
    ASSERT_EQ(key.CreateSubKey(name, &sub), ERROR_SUCCESS) << name;
    // Each subkey holds its own name as a value, which lets the check tell that a name led to the
    // right key and not to a neighbour.
    ASSERT_EQ(sub.SetString("In", name), ERROR_SUCCESS);
  }
}

void ExpectValuesOfEveryKind(std::string_view path = kQvr) {
  RegKey key;
  ASSERT_EQ(RegKey::Open(HKEY_LOCAL_MACHINE, path, RegAccess::Read, &key), ERROR_SUCCESS);
  std::vector<std::string> names;
  ASSERT_EQ(key.ValueNames(&names), ERROR_SUCCESS);
  // The loop below would miss surplus values; this count catches them. A test that adds a value of
  // its own to the key has to remove it before calling this.
  EXPECT_EQ(names.size(), ValuesOfEveryKind().size());
  for (const StoredValue& v : ValuesOfEveryKind()) {
    RegValue value;
    ASSERT_EQ(key.QueryValue(v.name, &value), ERROR_SUCCESS) << v.name;
    EXPECT_EQ(value.type, v.type) << v.name;
    EXPECT_EQ(value.data, v.data) << v.name;
  }
  for (const char* name : kKeyNames) {
    RegKey sub;
    ASSERT_EQ(key.OpenSubKey(name, RegAccess::Read, &sub), ERROR_SUCCESS) << name;
    std::string text;
    EXPECT_EQ(sub.QueryString("In", &text), ERROR_SUCCESS);
    EXPECT_EQ(text, name);
  }
}

TEST(RegistryText, EveryKindOfValueAndNameReadsBackFromTheText) {
  StoreValuesOfEveryKind(CreateKey());
  MoveToACopyOfTheRoot("copy");
  ExpectValuesOfEveryKind();
  // Read anew, the tree writes the same text again.
  std::string text = FileText();
  // Setting and deleting "Touch" cancel out in content, but they make the registry write the file
  // from the tree it has just parsed. An equal text therefore shows that parsing and writing lose
  // or reorder nothing.
  ASSERT_EQ(CreateKey().SetDword("Touch", 1), ERROR_SUCCESS);
  ASSERT_EQ(CreateKey().DeleteValue("Touch"), ERROR_SUCCESS);
  EXPECT_EQ(FileText(), text);
}

TEST(RegistryText, TheFileIsTextAPersonCanRead) {
  RegKey key = CreateKey();
  ASSERT_EQ(key.SetString("IP_ADDRESS", "192.168.0.1"), ERROR_SUCCESS);
  ASSERT_EQ(key.SetString("", "de\"fault\\"), ERROR_SUCCESS);
  ASSERT_EQ(key.SetDword("Port", 30), ERROR_SUCCESS);
  ASSERT_EQ(key.SetMultiString("Depends", {"RPCSS", "Tapi"}), ERROR_SUCCESS);
  ASSERT_EQ(key.SetString("Path", "%ROOT%", REG_EXPAND_SZ), ERROR_SUCCESS);
  ASSERT_EQ(key.SetValue("Blob", REG_BINARY, std::vector<std::uint8_t>{0, 0xAB}), ERROR_SUCCESS);
  // Values come out ordered by name with the default value first, not in the order they were set,
  // and the parent keys get lines of their own. Just the REG_SZ values appear as quoted text:
  // REG_EXPAND_SZ and REG_MULTI_SZ are hex with their type number, zeros included, so "Depends"
  // ends in two zeros, one for "Tapi" and one for the list. Port 30 becomes eight hex digits,
  // 0000001e.
  EXPECT_EQ(FileText(),
            "REGEDIT4\n"
            "\n"
            "[HKEY_LOCAL_MACHINE]\n"
            "\n"
            "[HKEY_LOCAL_MACHINE\\Software]\n"
            "\n"
            "[HKEY_LOCAL_MACHINE\\Software\\Korvane]\n"
            "\n"
            "[HKEY_LOCAL_MACHINE\\Software\\Korvane\\QVR]\n"
            "@=\"de\\\"fault\\\\\"\n"
            "\"Blob\"=hex:00,ab\n"
            "\"Depends\"=hex(7):52,50,43,53,53,00,54,61,70,69,00,00\n"
            "\"IP_ADDRESS\"=\"192.168.0.1\"\n"
            "\"Path\"=hex(2):25,52,4f,4f,54,25,00\n"
            "\"Port\"=dword:0000001e\n"
            "\n");
}

TEST(RegistryText, LongHexValuesContinueOnLinesOfAtMostEightyColumns) {
  ASSERT_EQ(CreateKey().SetValue("Big", REG_BINARY, BigBinary()), ERROR_SUCCESS);
  std::istringstream lines(FileText());
  std::string line;
  std::string hex;
  bool inValue = false;
  size_t continued = 0;
  while (std::getline(lines, line)) {
    EXPECT_LE(line.size(), 80u) << line;
    // The prefix "Big"=hex: is 10 characters with its quotes, the number erased below.
    if (line.rfind("\"Big\"=hex:", 0) == 0) {
      inValue = true;
      line.erase(0, 10);
    } else if (inValue) {
      // A continuation line starts with two spaces, which are layout and not part of the hex.
      ASSERT_EQ(line.rfind("  ", 0), 0u) << line;
      line.erase(0, 2);
      ++continued;
    }
    if (!inValue) continue;
    // A backslash at the end says that the value goes on. Without it the comma stays at the end of
    // the piece, so the pieces join into one list with no repair at the seams.
    bool more = !line.empty() && line.back() == '\\';
    if (more) line.pop_back();
    hex += line;
    if (!more) inValue = false;
  }
  // Guards against a writer that never wraps or wraps far too late to notice. A continuation line
  // has room for 25 bytes (2 + 75 + 1 columns), so 1000 bytes need about 40 lines.
  EXPECT_GT(continued, 30u);
  std::string expected;
  for (std::uint8_t byte : BigBinary()) {
    // Two digits, the comma and the terminating zero fill the four chars exactly.
    char digits[4];
    std::snprintf(digits, sizeof digits, "%02x,", byte);
    expected += digits;
  }
  // The loop puts a comma after the last byte too; the file has none there.
  expected.pop_back();
  EXPECT_EQ(hex, expected);
}

TEST(RegistryText, TextWrittenByHandOrByRegeditReads) {
  MoveToAFreshRoot("hand");
  // Gathers the liberties the reader allows: a byte order mark, CRLF line ends, a comment, blanks
  // around a key line and an equals sign, a root name in lower case, a short dword, indented
  // continuation lines, a one-digit hex byte and a comma after the last byte. The key appears
  // twice on purpose: its second section adds to the first rather than replacing it, so "Blob"
  // survives while "Port" changes.
  WriteText(RegistryFileOf(HKEY_LOCAL_MACHINE),
            "\xEF\xBB\xBFREGEDIT4\r\n"
            "\r\n"
            "; written by hand\r\n"
            "  [hkey_local_machine\\Software\\Korvane\\QVR]  \r\n"
            "\"Port\" = dword:1E\r\n"
            "@=\"text\"\r\n"
            "\"Blob\"=hex:01,0A,\\\r\n"
            "      ff,\\\r\n"
            "\t2\r\n"
            "\"Trailing\"=hex(0):01,\r\n"
            "\r\n"
            "[HKEY_LOCAL_MACHINE\\Software\\Korvane\\QVR]\r\n"
            "\"Port\"=dword:0000001f\r\n");
  RegKey key;
  ASSERT_EQ(RegKey::Open(HKEY_LOCAL_MACHINE, kQvr, RegAccess::Read, &key), ERROR_SUCCESS);
  std::uint32_t port = 0;
  EXPECT_EQ(key.QueryDword("Port", &port), ERROR_SUCCESS);
  EXPECT_EQ(port, 0x1Fu);  // the later line holds
  std::string text;
  EXPECT_EQ(key.QueryString("", &text), ERROR_SUCCESS);
  EXPECT_EQ(text, "text");
  RegValue blob;
  EXPECT_EQ(key.QueryValue("Blob", &blob), ERROR_SUCCESS);
  // Joined from three lines: 01,0A, then ff, then the single digit 2.
  EXPECT_EQ(blob, (RegValue{REG_BINARY, {1, 0x0A, 0xFF, 2}}));
  RegValue trailing;
  EXPECT_EQ(key.QueryValue("Trailing", &trailing), ERROR_SUCCESS);
  EXPECT_EQ(trailing, (RegValue{REG_NONE, {1}}));
  EXPECT_EQ(key.SetDword("Other", 1), ERROR_ACCESS_DENIED);  // a read handle; the file is sound
  RegKey writer = CreateKey();
  // Also proves that no line above was judged unreadable, as a file with such a line refuses
  // changes with ERROR_BADDB.
  EXPECT_EQ(writer.SetDword("Other", 1), ERROR_SUCCESS);
}

// Files of the form before REGEDIT4 text may exist on machines: they load, and the next
// change writes them anew as REGEDIT4 text with nothing lost.
TEST(RegistryText, AFileOfTheOlderFormLoadsAndIsRewrittenAsRegeditText) {
  MoveToAFreshRoot("old");
  // In this form key names are relative to the root, with [] for the root itself, and a value is
  // name=type:hex with percent escapes in the name. Port's bytes 1E000000 are little-endian, so it
  // reads as 30, and name%20with%20%3D%25 becomes "name with =%".
  WriteText(RegistryFileOf(HKEY_LOCAL_MACHINE),
            "KORVANE-REGISTRY 1\n"
            "[]\n"
            "[Software\\Korvane\\QVR]\n"
            "IP_ADDRESS=1:3139322E3136382E302E3100\n"
            "=1:64656600\n"
            "Port=4:1E000000\n"
            "name%20with%20%3D%25=3:00FF\n"
            "Depends=7:4100420000\n");
  RegKey key;
  ASSERT_EQ(RegKey::Open(HKEY_LOCAL_MACHINE, kQvr, RegAccess::Write, &key), ERROR_SUCCESS);
  // Captures `key` by reference, so the second call checks the handle that was opened again under
  // the copied root.
  auto expectOldValues = [&] {
    std::string text;
    EXPECT_EQ(key.QueryString("IP_ADDRESS", &text), ERROR_SUCCESS);
    EXPECT_EQ(text, "192.168.0.1");
    EXPECT_EQ(key.QueryString("", &text), ERROR_SUCCESS);
    EXPECT_EQ(text, "def");
    std::uint32_t port = 0;
    EXPECT_EQ(key.QueryDword("Port", &port), ERROR_SUCCESS);
    EXPECT_EQ(port, 30u);
    RegValue blob;
    EXPECT_EQ(key.QueryValue("name with =%", &blob), ERROR_SUCCESS);
    EXPECT_EQ(blob, (RegValue{REG_BINARY, {0, 0xFF}}));
    std::vector<std::string> depends;
    EXPECT_EQ(key.QueryMultiString("Depends", &depends), ERROR_SUCCESS);
    EXPECT_EQ(depends, (std::vector<std::string>{"A", "B"}));
  };
  expectOldValues();
  // rfind with position 0 can match just at the start, so a result of 0 means "begins with".
  EXPECT_EQ(FileText().rfind("KORVANE-REGISTRY 1\n", 0), 0u);  // reading changes nothing

  ASSERT_EQ(key.SetDword("Added", 1), ERROR_SUCCESS);
  EXPECT_EQ(FileText().rfind("REGEDIT4\n\n[HKEY_LOCAL_MACHINE]\n", 0), 0u);
  EXPECT_NE(FileText().find("\"IP_ADDRESS\"=\"192.168.0.1\"\n"), std::string::npos);
  // Without the move the second check could be answered from memory; here the values have to come
  // from the rewritten text.
  MoveToACopyOfTheRoot("copy");
  ASSERT_EQ(RegKey::Open(HKEY_LOCAL_MACHINE, kQvr, RegAccess::Write, &key), ERROR_SUCCESS);
  expectOldValues();
}

// Unlike REGEDIT4 text, where the sound lines stay readable, one bad line here makes the whole
// file unusable: the digit G in "Bad" also blocks opening the key that holds "Good", and creating
// an unrelated key. The file keeps its bytes.
TEST(RegistryText, AFileOfTheOlderFormWithAFaultIsRefusedWhole) {
  MoveToAFreshRoot("old");
  const std::string text = "KORVANE-REGISTRY 1\n[Software]\nGood=4:01000000\nBad=4:0G\n";
  WriteText(RegistryFileOf(HKEY_LOCAL_MACHINE), text);
  RegKey key;
  EXPECT_EQ(RegKey::Open(HKEY_LOCAL_MACHINE, "Software", RegAccess::Read, &key), ERROR_BADDB);
  EXPECT_EQ(RegKey::Create(HKEY_LOCAL_MACHINE, "Other", &key), ERROR_BADDB);
  EXPECT_EQ(FileText(), text);
}

// A hand edit gone wrong: the rest of the file still reads, the faulty lines are named in
// the trace, and nothing that would rewrite the file (and so drop those lines) is done.
TEST(RegistryText, AFileWithAnUnreadableLineReadsTheRestAndIsNeverRewritten) {
  MoveToAFreshRoot("damaged");
  const std::string text =
      "REGEDIT4\n"
      "\n"
      "[HKEY_LOCAL_MACHINE\\Software\\Korvane\\QVR]\n"
      "\"Good\"=dword:00000001\n"
      "\"Bad\"=dword:xyz\n"
      "\n"
      "[HKEY_LOCAL_MACHINE\\Software\\Korvane\\Broken\n"
      "\"Lost\"=dword:00000002\n"
      "\n"
      "[HKEY_LOCAL_MACHINE\\Software\\Korvane\\After]\n"
      "\"Fine\"=\"yes\"\n";
  WriteText(RegistryFileOf(HKEY_LOCAL_MACHINE), text);
  // Has to exist before the Open below, the first call that reads the damaged file and so reports
  // its lines.
  TraceCaptureForTest trace;

  RegKey qvr;
  ASSERT_EQ(RegKey::Open(HKEY_LOCAL_MACHINE, kQvr, RegAccess::Write, &qvr), ERROR_SUCCESS);
  std::uint32_t good = 0;
  EXPECT_EQ(qvr.QueryDword("Good", &good), ERROR_SUCCESS);
  EXPECT_EQ(good, 1u);
  // A faulty value is simply absent. The query says not found rather than ERROR_BADDB, which is
  // kept for calls that would change, save or export the file's content.
  EXPECT_EQ(qvr.QueryDword("Bad", &good), ERROR_FILE_NOT_FOUND);
  // The values below the broken key line belong to no key: not to the one before it.
  EXPECT_EQ(qvr.QueryDword("Lost", &good), ERROR_FILE_NOT_FOUND);
  RegKey after;
  ASSERT_EQ(RegKey::Open(HKEY_LOCAL_MACHINE, "Software\\Korvane\\After", RegAccess::Read, &after),
            ERROR_SUCCESS);
  std::string fine;
  EXPECT_EQ(after.QueryString("Fine", &fine), ERROR_SUCCESS);

  std::string lines;
  // Joined without separators, since the checks look for fragments and not for whole lines.
  for (const std::string& line : trace.Lines()) lines += line;
  const std::string file = RegistryFileOf(HKEY_LOCAL_MACHINE).string();
  EXPECT_NE(lines.find(file + ":5: dword:"), std::string::npos) << lines;
  EXPECT_NE(lines.find(file + ":7: "), std::string::npos) << lines;
  EXPECT_NE(lines.find(file + ":8: "), std::string::npos) << lines;

  // From here on, changes are tried at the value, tree and key level. All are refused even where
  // they touch sound lines, because any of them would write the file anew from a tree that lacks
  // the faulty ones.
  EXPECT_EQ(qvr.SetDword("New", 1), ERROR_BADDB);
  EXPECT_EQ(qvr.DeleteValue("Good"), ERROR_BADDB);
  EXPECT_EQ(RegDeleteTree(HKEY_LOCAL_MACHINE, "Software"), ERROR_BADDB);
  RegKey created;
  EXPECT_EQ(RegKey::Create(HKEY_LOCAL_MACHINE, "Software\\New", &created), ERROR_BADDB);
  // Opening an existing key for writing changes nothing and still works.
  EXPECT_EQ(RegKey::Create(HKEY_LOCAL_MACHINE, kQvr, &created), ERROR_SUCCESS);
  // A backup must hold every line.
  EXPECT_EQ(qvr.SaveToFile(WindowsDirectory() / "backup"), ERROR_BADDB);
  std::string exported;
  EXPECT_EQ(RegExportText(HKEY_LOCAL_MACHINE, "Software", &exported), ERROR_BADDB);
  EXPECT_EQ(FileText(), text);

  // Once mended, the file is read and written as usual.
  const std::string mended = Replaced(Replaced(text, "xyz", "3"), "Broken\n", "Broken]\n");
  WriteText(RegistryFileOf(HKEY_LOCAL_MACHINE), mended);
  // Uses the handle opened while the file was damaged: the registry notices the new file content,
  // and the earlier refusal does not stick to the handle.
  EXPECT_EQ(qvr.SetDword("New", 1), ERROR_SUCCESS);
  RegKey broken;
  ASSERT_EQ(RegKey::Open(HKEY_LOCAL_MACHINE, "Software\\Korvane\\Broken", RegAccess::Read, &broken),
            ERROR_SUCCESS);
  EXPECT_EQ(broken.QueryDword("Lost", &good), ERROR_SUCCESS);
  EXPECT_EQ(good, 2u);
}

TEST(RegistryText, EachUnreadableLineIsNamedWithItsFault) {
  // `fault` is a fragment of the message, so wording around it may change. `line` is where the
  // faulty entry begins: a hex value that breaks off after its backslash is reported at its own
  // line, not at the next one, and an empty line counts.
  struct Case {
    const char* lines;  // after "REGEDIT4\n[HKEY_LOCAL_MACHINE\\K]\n": line 3 on
    size_t line;
    const char* fault;
  };
  const Case cases[] = {
      {"\"A\"=bogus:1\n", 3, "none of"},
      {"\"A=dword:1\n", 3, "closing"},
      {"\"A\"=\"C:\\temp\"\n", 3, "unknown escape \\t"},
      {"\"A\"=\"x\" y\n", 3, "after the closing"},
      {"A=dword:1\n", 3, "not starting with"},
      {"\"A\" dword:1\n", 3, "no '='"},
      {"\"A\"=dword:123456789\n", 3, "1 to 8 hex digits"},
      {"\"A\"=dword:\n", 3, "1 to 8 hex digits"},
      {"\"A\"=hex:1,zz\n", 3, "hex bytes"},
      {"\"A\"=hex:100\n", 3, "hex bytes"},
      {"\"A\"=hex:01,,02\n", 3, "hex bytes"},
      {"\"A\"=hex(x):01\n", 3, "hex(N)"},
      {"\"A\"=hex(123456789):01\n", 3, "hex(N)"},
      {"\"A\"=hex:01,\\\n", 3, "without its next line"},
      {"\"A\"=hex:01,\\\n[HKEY_LOCAL_MACHINE\\L]\n\"B\"=dword:1\n", 3, "without its next line"},
      {"\"A\"=-\n", 3, "deleting a value"},
      {"\n[-HKEY_LOCAL_MACHINE\\K]\n", 4, "deleting a key"},
      {"[HKEY_LOCAL_MACHINE\\L\n\"B\"=dword:1\n", 3, "without its ']'"},
      {"[HKEY_LOCAL_MACHINE\\L] x\n", 3, "after the ']'"},
      {"[]\n", 3, "without a key"},
      {"[HKEY_LOCAL_MACHINE\\a\rb]\n", 3, "line break"},
      {"[HKEY_NOWHERE\\L]\n", 3, "no root is named HKEY_NOWHERE"},
      {"\"A\"=\"ok\"\n\"B\"=hax:00\n", 4, "none of"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    std::string problem;
    std::string text = std::string("REGEDIT4\n[HKEY_LOCAL_MACHINE\\K]\n") + c.lines;
    // Import is stricter than loading the registry's own file: a single bad line rejects the text,
    // where the file would still yield its sound lines.
    EXPECT_EQ(RegImportText(text, &problem), ERROR_INVALID_DATA);
    EXPECT_NE(problem.find("line " + std::to_string(c.line) + ": "), std::string::npos) << problem;
    EXPECT_NE(problem.find(c.fault), std::string::npos) << problem;
  }
  // Nothing of the text was taken.
  RegKey key;
  // The line for K was valid in each case, so finding no K shows that the text is checked as a
  // whole before anything is stored.
  EXPECT_EQ(RegKey::Open(HKEY_LOCAL_MACHINE, "K", RegAccess::Read, &key), ERROR_FILE_NOT_FOUND);

  std::string deep = "REGEDIT4\n[HKEY_LOCAL_MACHINE";
  // 513 levels below the root, one more than the limit.
  for (int i = 0; i < 513; ++i) deep += "\\k";
  std::string problem;
  EXPECT_EQ(RegImportText(deep + "]\n", &problem), ERROR_INVALID_DATA);
  EXPECT_NE(problem.find("512 levels"), std::string::npos) << problem;
  // The older form is accepted as a registry file or backup, but not as text to import.
  EXPECT_EQ(RegImportText("KORVANE-REGISTRY 1\n[]\n", &problem), ERROR_INVALID_DATA);
  EXPECT_EQ(RegImportText("", &problem), ERROR_INVALID_DATA);
  EXPECT_EQ(problem, "the first line is not REGEDIT4");
}

TEST(RegistryText, ExportNamesKeysInFullAndImportIntoAFreshRootGivesTheSameTree) {
  StoreValuesOfEveryKind(CreateKey());
  RegKey other = CreateKey("Software\\Other");
  ASSERT_EQ(other.SetDword("x", 1), ERROR_SUCCESS);
  RegKey outside = CreateKey("System\\Outside");
  std::string text;
  // Lookup ignores case, while the key line checked next shows the spelling the key was created
  // with. The export starts at the named key, without lines for its parents.
  ASSERT_EQ(RegExportText(HKEY_LOCAL_MACHINE, "software\\KORVANE", &text), ERROR_SUCCESS);
  EXPECT_EQ(text.rfind("REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Korvane]\n", 0), 0u);
  // The stored "Depends" value contains "Other" as well, but as REG_MULTI_SZ it is written in hex,
  // so this search can match just the sibling key.
  EXPECT_EQ(text.find("Other"), std::string::npos);
  EXPECT_EQ(RegExportText(HKEY_LOCAL_MACHINE, "Software\\Missing", &text), ERROR_FILE_NOT_FOUND);
  // Exported again so that `text` does not depend on what the failed call above left in it.
  ASSERT_EQ(RegExportText(HKEY_LOCAL_MACHINE, "Software\\Korvane", &text), ERROR_SUCCESS);

  MoveToAFreshRoot("fresh");
  RegKey kept = CreateKey("Software\\Korvane\\Kept");
  ASSERT_EQ(kept.SetDword("Stays", 1), ERROR_SUCCESS);
  // A different value under a name the text also has: the check of every value passes just if the
  // import overwrites it.
  ASSERT_EQ(CreateKey().SetDword("Port", 99), ERROR_SUCCESS);
  std::string problem;
  ASSERT_EQ(RegImportText(text, &problem), ERROR_SUCCESS) << problem;
  // Merged: what the text does not name stays, what it names takes the text's value.
  std::uint32_t stays = 0;
  EXPECT_EQ(kept.QueryDword("Stays", &stays), ERROR_SUCCESS);
  // The value check would tolerate this extra subkey, but the second export would list it and
  // differ from the first.
  ASSERT_EQ(RegDeleteTree(HKEY_LOCAL_MACHINE, "Software\\Korvane\\Kept"), ERROR_SUCCESS);
  ExpectValuesOfEveryKind();
  std::string again;
  ASSERT_EQ(RegExportText(HKEY_LOCAL_MACHINE, "Software\\Korvane", &again), ERROR_SUCCESS);
  EXPECT_EQ(again, text);
}

TEST(RegistryText, ImportSpreadsOverTheRootsItNames) {
  std::string problem;
  ASSERT_EQ(RegImportText("REGEDIT4\n\n[HKEY_CLASSES_ROOT\\CLSID\\{1}]\n@=\"class\"\n\n"
                          "[HKEY_CURRENT_USER\\Software]\n\"u\"=dword:00000002\n",
                          &problem),
            ERROR_SUCCESS)
      << problem;
  RegKey key;
  ASSERT_EQ(RegKey::Open(HKEY_CLASSES_ROOT, "CLSID\\{1}", RegAccess::Read, &key), ERROR_SUCCESS);
  std::string text;
  EXPECT_EQ(key.QueryString("", &text), ERROR_SUCCESS);
  EXPECT_EQ(text, "class");
  EXPECT_EQ(RegKey::Open(HKEY_CURRENT_USER, "Software", RegAccess::Read, &key), ERROR_SUCCESS);
  // Each root has its own file, and an import creates none for a root the text does not name.
  EXPECT_FALSE(std::filesystem::exists(RegistryFileOf(HKEY_LOCAL_MACHINE)));
}

TEST(RegistryText, KeysNoFileCanHoldAreRefused) {
  RegKey key = CreateKey();
  RegKey sub;
  // A key line has to stay on one line, so a line break in a key name is refused, whereas value
  // names may hold one because the text escapes it.
  EXPECT_EQ(key.CreateSubKey("line\nbreak", &sub), ERROR_INVALID_NAME);
  EXPECT_EQ(RegKey::Create(HKEY_LOCAL_MACHINE, "a\rb", &sub), ERROR_INVALID_NAME);
  std::string deep;
  // Gives 512 levels and a trailing backslash, which adds no level of its own. Appending
  // "one-more" therefore makes level 513.
  for (int i = 0; i < 512; ++i) deep += "k\\";
  EXPECT_EQ(RegKey::Create(HKEY_LOCAL_MACHINE, deep, &sub), ERROR_SUCCESS);
  EXPECT_EQ(sub.CreateSubKey("one-more", &sub), ERROR_INVALID_NAME);
  EXPECT_EQ(RegKey::Create(HKEY_LOCAL_MACHINE, deep + "one-more", &sub), ERROR_INVALID_NAME);
  // The deepest key a file may hold reads back from it.
  MoveToACopyOfTheRoot("copy");
  EXPECT_EQ(RegKey::Open(HKEY_LOCAL_MACHINE, deep, RegAccess::Read, &sub), ERROR_SUCCESS);
}

TEST(RegistryText, ASavedKeyIsRegeditTextAndRestoresIntoAnyKey) {
  RegKey key = CreateKey("Software\\Korvane\\Xelt_3rd");
  StoreValuesOfEveryKind(key);
  std::filesystem::path backup = WindowsDirectory() / "backup";
  std::filesystem::create_directories(backup.parent_path());
  ASSERT_EQ(key.SaveToFile(backup), ERROR_SUCCESS);
  // The backup names its source key in full. Restoring below into a different key shows that this
  // path serves as the base to strip and not as the destination.
  EXPECT_EQ(
      ReadText(backup).rfind("REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Korvane\\Xelt_3rd]\n", 0),
      0u);
  RegKey copy = CreateKey(kQvr);
  ASSERT_EQ(copy.RestoreFromFile(backup), ERROR_SUCCESS);
  ExpectValuesOfEveryKind();

  // A backup of the older form, relative to the key it was saved from.
  WriteText(backup, "KORVANE-REGISTRY 1\n[]\ndwTrace=4:01000000\n[Lines\\1]\nName=1:6F6E6500\n");
  ASSERT_EQ(copy.RestoreFromFile(backup), ERROR_SUCCESS);
  RegKey line;
  ASSERT_EQ(copy.OpenSubKey("Lines\\1", RegAccess::Read, &line), ERROR_SUCCESS);
  std::string name;
  EXPECT_EQ(line.QueryString("Name", &name), ERROR_SUCCESS);
  EXPECT_EQ(name, "one");

  // No key at all, two keys of which neither contains the other, so there is no single saved key,
  // and a value that can't be parsed.
  const char* const unreadable[] = {
      "REGEDIT4\n",
      "REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\n\"x\"=dword:1\n[HKEY_LOCAL_MACHINE\\B]\n",
      "REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\n\"x\"=dword:zz\n",
  };
  for (const char* text : unreadable) {
    WriteText(backup, text);
    EXPECT_EQ(copy.RestoreFromFile(backup), ERROR_BADDB) << text;
  }
  // The handle into the earlier restored tree still reads, so a refused restore has not cleared
  // the target first.
  EXPECT_EQ(line.QueryString("Name", &name), ERROR_SUCCESS);
}

TEST(RegistryText, AValueTextIsItsLineOnOneLine) {
  EXPECT_EQ(RegValueText("Port", RegValue{REG_DWORD, {0x1e, 0, 0, 0}}), "\"Port\"=dword:0000001e");
  // The line break becomes a backslash and an n, which keeps the result on one line; the closing
  // zero of the string is not shown.
  EXPECT_EQ(RegValueText("", RegValue{REG_SZ, Sz("a\nb")}), "@=\"a\\nb\"");
  std::string big = RegValueText("Big", RegValue{REG_BINARY, BigBinary()});
  EXPECT_EQ(big.find('\n'), std::string::npos);
  // The 10 characters of "Big"=hex: plus two digits and a comma for each byte, less the comma
  // after the last: 3009, with no continuation marks.
  EXPECT_EQ(big.size(), 10 + 3 * 1000 - 1);
  RegRoot root;
  // Root names are matched without regard to case, but have to be written in full; the
  // abbreviation below is refused.
  ASSERT_TRUE(RegRootFromName("hkey_classes_root", &root));
  EXPECT_EQ(root, HKEY_CLASSES_ROOT);
  EXPECT_FALSE(RegRootFromName("HKLM", &root));
}

}  // namespace
}  // namespace korvane::platform
