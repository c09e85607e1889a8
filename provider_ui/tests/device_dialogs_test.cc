// The line and phone entry points: the device configuration, the mapping of a device to its
// station through the client library, and their failures.
#include <cstring>
#include <vector>

#include "entry_fixture.h"
#include "korvane/testing/case_name.h"

namespace korvane::provider_ui {
namespace {

using testing::SetRegistryStation;

// Passed in nearly every line call here, so the tests that vary the class or leave it null stand
// out.
constexpr const char16_t* kLineClass = u"tapi/line";

// A VARSTRING buffer of `total` bytes.
struct VarString {
  // The size is rounded up to whole DWORDs, so the buffer is aligned for the structure, while
  // dwTotalSize keeps the exact figure: 78 bytes take 20 words, or 80 bytes, but the callee is
  // told 78. The words start at zero, which lets a test see which bytes were left alone.
  explicit VarString(tapi::DWORD total) : words((total + 3) / 4, 0) { get()->dwTotalSize = total; }
  tapi::VARSTRING* get() { return reinterpret_cast<tapi::VARSTRING*>(words.data()); }
  const std::uint8_t* bytes() const { return reinterpret_cast<const std::uint8_t*>(words.data()); }
  std::vector<tapi::DWORD> words;
};

// The 54 bytes of a device configuration.
std::vector<std::uint8_t> DeviceConfig(const std::string& number, const std::string& name) {
  // The number takes bytes 0 to 12 and the name bytes 13 to 53, and 13 + 41 = 54. Longer text is
  // cut. The zero fill supplies the NUL only when the text is shorter than its field, so an
  // expected value has to pass at most 12 and 40 characters to end in one.
  std::vector<std::uint8_t> config(54, 0);
  std::memcpy(config.data(), number.data(), std::min<std::size_t>(number.size(), 13));
  std::memcpy(config.data() + 13, name.data(), std::min<std::size_t>(name.size(), 41));
  return config;
}

class DeviceDialogsTest : public testing::EntryPointTest {
 protected:
  void SetUp() override {
    EntryPointTest::SetUp();
    testing::SetProviderDword("NumStations", 3);
    SetRegistryStation(1, "201", "Reception");
    SetRegistryStation(2, "202", "Office");
    SetRegistryStation(3, "203", "Lab");
    tapi32->lines = {{0, {2, "202"}}, {1, {0x10003, "203"}}, {2, {5001, "999"}}};
    tapi32->phoneLines = {{0, 1}, {1, 2}};
  }

  // Calls the entry point for device 0. The size is passed apart from the bytes, so a test can
  // claim a length that differs from the 54 bytes given. The const_cast is there because the entry
  // point takes the configuration through a non-const pointer.
  tapi::LONG Edit(tapi::LPCWSTR deviceClass, tapi::DWORD size, VarString& out,
                  const std::vector<std::uint8_t>& in = DeviceConfig("x", "Front desk")) {
    return TUISPI_lineConfigDialogEdit(&testing::RecordingCallback, 0, nullptr, deviceClass,
                                       const_cast<std::uint8_t*>(in.data()), size, out.get());
  }
};

TEST_F(DeviceDialogsTest, EditFillsTheDeviceConfigurationAfterTheDialog) {
  // Runs inside the recorded dialog call, between the reading of the input and the writing of the
  // result. It first checks that the name passed in has reached the settings, then changes them as
  // a user would, so the bytes checked below can only come from after the dialog.
  dialogs.whileOpen = [] {
    auto& store = CSettings::GetInstance()->Store();
    EXPECT_EQ(store.m_strStationName, "Front desk") << "the name given, before the dialog";
    store.m_strStationID = "1234567890123";  // 13: one too many
    store.m_strStationName = std::string(45, 'n');
  };
  VarString out(100);
  EXPECT_EQ(Edit(kLineClass, 54, out), 0);
  EXPECT_EQ(dialogs.opened, std::vector<std::string>{"registry 2"}) << "the station of 202";
  const tapi::VARSTRING& v = *out.get();
  // 78 is the 24-byte header plus the 54 bytes of configuration, which begin right behind the
  // header.
  EXPECT_EQ(v.dwNeededSize, 78u);
  EXPECT_EQ(v.dwUsedSize, 78u);
  EXPECT_EQ(v.dwStringFormat, tapi::STRINGFORMAT_BINARY);
  EXPECT_EQ(v.dwStringSize, 54u);
  EXPECT_EQ(v.dwStringOffset, 24u);
  const std::vector<std::uint8_t> written(out.bytes() + 24, out.bytes() + 78);
  EXPECT_EQ(written, DeviceConfig("123456789012", std::string(40, 'n'))) << "cut, with its NUL";
  // The buffer holds 100 bytes and the result ends at 78, so the last 22 must still be zero.
  EXPECT_EQ(std::vector<std::uint8_t>(out.bytes() + 78, out.bytes() + 100),
            std::vector<std::uint8_t>(22, 0));
}

// The provider makes a permanent line id from the call number's last digits (a long number
// with the top bit of the low word); the station is the one of the line's address.
TEST_F(DeviceDialogsTest, EditFindsTheStationByTheAddressNotByThePermanentId) {
  // 0x18002 has the top bit of its low word set and ends in 2, while the address is 203. A lookup
  // by the id's digits would open station 2; the address leads to station 3.
  tapi32->lines[0] = {0x18000 | 2, "203"};
  VarString out(78);
  EXPECT_EQ(Edit(kLineClass, 54, out), 0);
  EXPECT_EQ(dialogs.opened, std::vector<std::string>{"registry 3"});
  EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(DeviceDialogsTest, EditRefusesWhatDoesNotFit) {
  // 60 bytes hold the header but leave only 36 for the 54 of the configuration. The needed size is
  // still reported, so a caller can retry with 78.
  VarString small(60);
  EXPECT_EQ(Edit(kLineClass, 54, small), tapi::LINEERR_STRUCTURETOOSMALL);
  EXPECT_EQ(small.get()->dwNeededSize, 78u);
  EXPECT_EQ(dialogs.opened.size(), 1u) << "after the dialog";

  // Forgets the dialog opened by the call above, so the emptiness check further down speaks only
  // for the refused calls. The two accepted calls come after that check because they do open a
  // dialog.
  dialogs.opened.clear();
  VarString out(78);
  EXPECT_EQ(Edit(kLineClass, 53, out), tapi::LINEERR_INVALPARAM);
  EXPECT_EQ(Edit(u"tapi/foo", 54, out), tapi::LINEERR_INVALDEVICECLASS);
  EXPECT_EQ(Edit(u"tapi/line/extra", 54, out), tapi::LINEERR_INVALDEVICECLASS);
  EXPECT_EQ(TUISPI_lineConfigDialogEdit(&testing::RecordingCallback, 0, nullptr, kLineClass,
                                        nullptr, 54, out.get()),
            tapi::LINEERR_INVALPARAM);
  EXPECT_TRUE(dialogs.opened.empty()) << "no dialog for any of them";
  EXPECT_TRUE(boxes.boxes().empty()) << "and no message";
  EXPECT_EQ(Edit(nullptr, 54, out), 0) << "no class is accepted";
  EXPECT_EQ(Edit(u"tapi/phone", 54, out), 0);
}

// One way for the mapping of a line to fail. The step may change the script or the library named
// in the registry, and it runs after the fixture's SetUp, which would otherwise overwrite the
// library name.
struct Failure {
  const char* name;
  std::function<void(testing::FakeTapi32Script&)> setUp;
  tapi::DWORD device;
  tapi::LONG edit;  // TUISPI_lineConfigDialogEdit's result
  tapi::LONG line;  // TUISPI_lineConfigDialog's result
};

class LineDialogFails : public DeviceDialogsTest, public ::testing::WithParamInterface<Failure> {};

TEST_P(LineDialogFails, WithTheMessageAndNoDialog) {
  const Failure& c = GetParam();
  c.setUp(*tapi32);
  VarString out(78);
  const auto in = DeviceConfig("", "");
  EXPECT_EQ(TUISPI_lineConfigDialogEdit(&testing::RecordingCallback, c.device, nullptr, kLineClass,
                                        const_cast<std::uint8_t*>(in.data()), 54, out.get()),
            c.edit);
  EXPECT_TRUE(ToldNoData(boxes));
  // Takes over the message boxes from here on, so the second call is judged by its own message.
  // ToldNoData wants exactly one box, and a shared recorder would hold two by now.
  testing::RecordingMessageBoxes second;
  EXPECT_EQ(TUISPI_lineConfigDialog(&testing::RecordingCallback, c.device, nullptr, kLineClass),
            c.line);
  EXPECT_TRUE(ToldNoData(second));
  EXPECT_TRUE(dialogs.opened.empty());
}

// In these rows both entry points return the same code: a failure reported by the client library
// is passed on unchanged, and a library that cannot be used becomes OPERATIONFAILED. The last row
// changes nothing and relies on device 2, whose address 999 matches no station.
const Failure kLineFailures[] = {
    {"NoClientLibrary", [](auto&) { testing::NameTapi32("/nonexistent/libtapi32.so"); }, 0,
     tapi::LINEERR_OPERATIONFAILED, tapi::LINEERR_OPERATIONFAILED},
    {"PartialClientLibrary", [](auto&) { testing::NameTapi32(KORVANE_FAKE_TAPI32_PARTIAL); }, 0,
     tapi::LINEERR_OPERATIONFAILED, tapi::LINEERR_OPERATIONFAILED},
    {"InitializeFails", [](auto& s) { s.lineInitializeResult = tapi::LINEERR_NOMEM; }, 0,
     tapi::LINEERR_NOMEM, tapi::LINEERR_NOMEM},
    {"NegotiationFails",
     [](auto& s) { s.lineNegotiateResult = tapi::LINEERR_INCOMPATIBLEAPIVERSION; }, 0,
     tapi::LINEERR_INCOMPATIBLEAPIVERSION, tapi::LINEERR_INCOMPATIBLEAPIVERSION},
    {"StationAboveTheLast", [](auto&) {}, 2, tapi::LINEERR_OPERATIONUNAVAIL,
     tapi::LINEERR_OPERATIONUNAVAIL},
};
INSTANTIATE_TEST_SUITE_P(DeviceDialogs, LineDialogFails, ::testing::ValuesIn(kLineFailures),
                         testing::CaseNames());

TEST_F(DeviceDialogsTest, ALineOpensTheDialogOfItsAddressesStation) {
  EXPECT_EQ(TUISPI_lineConfigDialog(&testing::RecordingCallback, 1, nullptr, kLineClass), 0);
  EXPECT_EQ(dialogs.opened, std::vector<std::string>{"registry 3"});
}

TEST_F(DeviceDialogsTest, ALineOfNoStationIsTold) {
  // The line itself is still known to the client library; only its address no longer matches a
  // station.
  tapi32->lines[1].address = "299";
  EXPECT_EQ(TUISPI_lineConfigDialog(&testing::RecordingCallback, 1, nullptr, kLineClass),
            tapi::LINEERR_OPERATIONUNAVAIL);
  EXPECT_TRUE(ToldNoData(boxes));
}

TEST_F(DeviceDialogsTest, APhoneOpensTheDialogOfItsLinesStation) {
  EXPECT_EQ(TUISPI_phoneConfigDialog(&testing::RecordingCallback, 0, nullptr, nullptr), 0);
  EXPECT_EQ(dialogs.opened, std::vector<std::string>{"registry 3"});
  EXPECT_NE(std::find(tapi32->calls.begin(), tapi32->calls.end(), "phoneOpen 0 1"),
            tapi32->calls.end())
      << "with monitor privilege";
  EXPECT_NE(std::find(tapi32->calls.begin(), tapi32->calls.end(), "phoneGetID 24 tapi/line"),
            tapi32->calls.end());
}

// The codes differ from those of the lines: a missing library gives OPERATIONUNAVAIL here, while a
// partial one gives OPERATIONFAILED. The sizes test the variable-length answer: 20 is less than
// the 24-byte header, and 0x7FFFFFFF is too much to allocate for.
TEST_F(DeviceDialogsTest, PhoneFailures) {
  const struct {
    const char* name;
    std::function<void(testing::FakeTapi32Script&)> setUp;
    tapi::DWORD phone;
    tapi::LONG result;
  } cases[] = {
      {"NoStation", [](auto& s) { s.lines[1].address = "299"; }, 0,
       tapi::PHONEERR_OPERATIONUNAVAIL},
      {"NoClientLibrary", [](auto&) { testing::NameTapi32("/nonexistent/libtapi32.so"); }, 0,
       tapi::PHONEERR_OPERATIONUNAVAIL},
      {"PartialClientLibrary", [](auto&) { testing::NameTapi32(KORVANE_FAKE_TAPI32_PARTIAL); }, 0,
       tapi::PHONEERR_OPERATIONFAILED},
      {"OpenFails", [](auto& s) { s.phoneOpenResult = tapi::PHONEERR_RESOURCEUNAVAIL; }, 0,
       tapi::PHONEERR_RESOURCEUNAVAIL},
      {"NeededBelowTheHeader", [](auto& s) { s.phoneIdNeededSize = 20; }, 0,
       tapi::PHONEERR_OPERATIONFAILED},
      {"NeededBeyondTheCap", [](auto& s) { s.phoneIdNeededSize = 0x7FFFFFFF; }, 0,
       tapi::PHONEERR_OPERATIONFAILED},
      {"IdOutsideTheAnswer",
       [](auto& s) {
         // The answer claims 28 bytes but places the id at offset 100, past its own end, so the id
         // must not be read.
         s.phoneIdStringOffset = 100;
         s.phoneIdNeededSize = 28;
       },
       0, tapi::PHONEERR_OPERATIONFAILED},
  };
  // Every case starts from a fresh script and the working library name, because earlier cases
  // change both. The case's own step has to come last, or these lines would undo it.
  for (const auto& c : cases) {
    *tapi32 = testing::FakeTapi32Script();
    tapi32->lines = {{1, {0x10003, "203"}}};
    tapi32->phoneLines = {{0, 1}};
    testing::NameTapi32(KORVANE_FAKE_TAPI32);
    c.setUp(*tapi32);
    testing::RecordingMessageBoxes local;
    EXPECT_EQ(TUISPI_phoneConfigDialog(&testing::RecordingCallback, c.phone, nullptr, nullptr),
              c.result)
        << c.name;
    EXPECT_EQ(local.boxes().size(), 1u) << c.name;
    EXPECT_TRUE(dialogs.opened.empty()) << c.name;
    // Checked within the loop because the next case's fresh script resets these counters; TearDown
    // would see only the last case.
    EXPECT_EQ(tapi32->openPhones, 0) << c.name;
    EXPECT_EQ(tapi32->phoneApps, 0) << c.name;
    EXPECT_EQ(tapi32->lineApps, 0) << c.name;
  }
}

}  // namespace
}  // namespace korvane::provider_ui
