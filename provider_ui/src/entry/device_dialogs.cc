// The TUISPI entry points of one line or phone: they map the device to its station through
// the TAPI client library, then open the dialog for that station.
#include <cstring>
#include <optional>
#include <vector>

#include "korvane/provider_ui/dialog_runner.h"
#include "korvane/provider_ui/entry_points.h"
#include "korvane/provider_ui/gen_funcs.h"
#include "korvane/provider_ui/tapi_answers.h"
#include "korvane/provider_ui/ui_app.h"

namespace korvane::provider_ui {
namespace {

using tapi::DWORD;
using tapi::LONG;

// The lower and upper limits span the whole DWORD range, so negotiation is not restricted from
// this side.
constexpr DWORD kLowestApiVersion = 0;
constexpr DWORD kHighestApiVersion = 0xFFFFFFFF;
// Device configuration: call number (13 bytes) and name (41 bytes) of the one-line station,
// in a VARSTRING whose string follows its fixed part.
constexpr DWORD kCallNumberField = 13;
constexpr DWORD kNameField = 41;
// 13 + 41 = 54 bytes: the number occupies bytes 0 to 12 and the name bytes 13 to 53.
// TUISPI_lineConfigDialogEdit requires exactly this size as input.
constexpr DWORD kDeviceConfigSize = kCallNumberField + kNameField;
constexpr DWORD kDeviceConfigNeeded = sizeof(tapi::VARSTRING) + kDeviceConfigSize;
constexpr std::size_t kDeviceClassBytes = 40;

// The initialize calls take a callback, but the code here uses only their direct results. One
// empty function serves both line and phone.
void IgnoreMessages(DWORD, DWORD, tapi::DWORD_PTR, tapi::DWORD_PTR, tapi::DWORD_PTR,
                    tapi::DWORD_PTR) {}

// A line application that shuts down when it goes.
class LineApp {
 public:
  // Keeps a reference to the function table, not a copy, so the table must outlive this object.
  explicit LineApp(const Tapi32Functions& tapi) : tapi_(tapi) {}
  ~LineApp() {
    // The handle stays null until lineInitialize sets it, so an object that was never initialized
    // shuts nothing down.
    if (app_ != nullptr) tapi_.lineShutdown(app_);
  }
  LineApp(const LineApp&) = delete;
  LineApp& operator=(const LineApp&) = delete;

  LONG Initialize() {
    DWORD devices = 0;
    return tapi_.lineInitialize(&app_, nullptr, &IgnoreMessages, nullptr, &devices);
  }
  // Needs a successful Initialize first, because it passes app_. The extension id is a required
  // output that goes unused.
  LONG Negotiate(DWORD deviceId) {
    tapi::LINEEXTENSIONID extension{};
    return tapi_.lineNegotiateAPIVersion(app_, deviceId, kLowestApiVersion, kHighestApiVersion,
                                         &version_, &extension);
  }
  tapi::HLINEAPP handle() const { return app_; }
  DWORD version() const { return version_; }

 private:
  const Tapi32Functions& tapi_;
  tapi::HLINEAPP app_ = nullptr;
  DWORD version_ = 0;
};

// The station of the line's address 0, -1 when none matches.
int StationOfLineAddress(const Tapi32Functions& tapi, tapi::HLINEAPP app, DWORD lineId,
                         DWORD version) {
  const std::string address =
      CGenFuncs::GetLineAddress(tapi.lineGetAddressCaps, app, lineId, version);
  return CSettings::GetInstance()->FindLine(address);
}

// Tested before any call, so that a library lacking one of these functions leads to an error
// message and not to a call through null.
bool LineFunctionsFound(const Tapi32Functions& tapi) {
  return tapi.lineInitialize != nullptr && tapi.lineNegotiateAPIVersion != nullptr &&
         tapi.lineGetDevCaps != nullptr && tapi.lineGetAddressCaps != nullptr &&
         tapi.lineShutdown != nullptr;
}

// "tapi/line", "tapi/phone" or none; the class is read as its first 40 bytes.
bool AcceptedDeviceClass(tapi::LPCWSTR deviceClass) {
  if (deviceClass == nullptr) return true;
  std::string text;
  // Stops at the terminator or after 40 characters. Anything outside ASCII becomes '?', which
  // occurs in neither accepted name and so cannot match.
  for (std::size_t i = 0; deviceClass[i] != 0 && text.size() < kDeviceClassBytes; ++i) {
    const char16_t c = deviceClass[i];
    text.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  }
  return text == "tapi/line" || text == "tapi/phone";
}

// The text of a fixed field up to its first zero.
std::string FieldText(const std::uint8_t* field, std::size_t size) {
  const auto* text = reinterpret_cast<const char*>(field);
  // strnlen stops at the field's size, so a name that fills all 41 bytes without a zero is not
  // read past its end.
  return std::string(text, ::strnlen(text, size));
}

// The one-line station's call number and name, each cut to leave room for its zero.
void FillDeviceConfig(const provider::CXeltReg& store, tapi::LPVARSTRING out) {
  auto* bytes = reinterpret_cast<std::uint8_t*>(out) + sizeof(tapi::VARSTRING);
  // Zeroing first supplies both terminators. A five-digit number leaves bytes 5 to 12 zero, and
  // the longest one, 12 characters, still leaves byte 12.
  std::memset(bytes, 0, kDeviceConfigSize);
  const std::string number = store.m_strStationID.substr(0, kCallNumberField - 1);
  const std::string name = store.m_strStationName.substr(0, kNameField - 1);
  std::memcpy(bytes, number.data(), number.size());
  std::memcpy(bytes + kCallNumberField, name.data(), name.size());
  out->dwUsedSize = kDeviceConfigNeeded;
  out->dwStringFormat = tapi::STRINGFORMAT_BINARY;
  out->dwStringSize = kDeviceConfigSize;
  out->dwStringOffset = sizeof(tapi::VARSTRING);
}

// The line device of an open phone (phoneGetID "tapi/line"), or the failure: the TAPI code,
// PHONEERR_OPERATIONFAILED for an answer that breaks its rules.
std::optional<DWORD> LineOfPhone(const Tapi32Functions& tapi, tapi::HPHONE phone, LONG* failure) {
  std::vector<std::uint8_t> buffer(sizeof(tapi::VARSTRING), 0);
  auto ask = [&] {
    // Set anew for each call, because assign below resizes the buffer and zeroes this field too.
    reinterpret_cast<tapi::VARSTRING*>(buffer.data())->dwTotalSize =
        static_cast<DWORD>(buffer.size());
    return tapi.phoneGetID(phone, reinterpret_cast<tapi::VARSTRING*>(buffer.data()), "tapi/line");
  };
  if ((*failure = ask()) != 0) return std::nullopt;
  const DWORD needed = reinterpret_cast<tapi::VARSTRING*>(buffer.data())->dwNeededSize;
  // The reported size is checked before it is used for the allocation. A smaller one could not
  // hold the VARSTRING that the second call writes into, and the upper limit bounds the memory
  // taken.
  if (needed < sizeof(tapi::VARSTRING) || needed > kMaxTapiAnswerSize) {
    *failure = tapi::PHONEERR_OPERATIONFAILED;
    return std::nullopt;
  }
  buffer.assign(needed, 0);
  if ((*failure = ask()) != 0) return std::nullopt;
  const std::optional<DWORD> line = DeviceIdOfVarString(buffer);
  if (!line) *failure = tapi::PHONEERR_OPERATIONFAILED;
  return line;
}

// The steps of the line dialogs before their own: the client library, a line application
// negotiated for the device. 0, or the failure after the message.
struct LineSession {
  // The order of these members matters. They are destroyed in reverse, so the line application
  // shuts down while the function table and the library still exist.
  std::unique_ptr<Tapi32Library> library;
  std::optional<Tapi32Functions> tapi;
  std::optional<LineApp> app;

  // Shows the message itself on each failing path, so callers only pass the code on.
  LONG Open(QWidget* owner, DWORD deviceId) {
    library = Tapi32Library::Open();
    if (library) tapi.emplace(*library);
    if (!library || !LineFunctionsFound(*tapi)) {
      msgErrorNoOP(owner);
      return tapi::LINEERR_OPERATIONFAILED;
    }
    app.emplace(*tapi);
    LONG result = app->Initialize();
    // Runs only after a successful Initialize; otherwise the first failure code is kept.
    if (result == 0) result = app->Negotiate(deviceId);
    if (result != 0) msgErrorNoOP(owner);
    return result;
  }
};

// The station of a line device: the one whose call number is the line's address, as the
// provider reports it. The provider's permanent line id is no station index: it is made from
// the call number's last digits. 0, or the failure after the message.
LONG StationOfLine(QWidget* owner, DWORD deviceId, int* station) {
  {
    // The inner block ends the session, so the line application is shut down before the station is
    // judged and before the caller opens its dialog.
    LineSession session;
    if (const LONG result = session.Open(owner, deviceId); result != 0) return result;
    *station = StationOfLineAddress(*session.tapi, session.app->handle(), deviceId,
                                    session.app->version());
  }
  // -1 means that no station has the line's address. An index above kMaxStationIndex is refused in
  // the same way.
  if (*station == -1 || *station > kMaxStationIndex) {
    msgErrorNoOP(owner);
    return tapi::LINEERR_OPERATIONUNAVAIL;
  }
  return 0;
}

}  // namespace
}  // namespace korvane::provider_ui

using namespace korvane::provider_ui;
namespace KT = korvane::tapi;

// extern "C" keeps the names unmangled and the default visibility exports them, so the functions
// can be looked up by their plain names.
#define KORVANE_TUISPI extern "C" [[gnu::visibility("default")]] KT::LONG

// Finds the station, checks the arguments, takes the name from the incoming block, runs the dialog
// and returns number and name in the output block. The station lookup comes first, so its failure
// is reported ahead of a bad device class or size.
KORVANE_TUISPI TUISPI_lineConfigDialogEdit(KT::TUISPIDLLCALLBACK lpfnUIDLLCallback,
                                           KT::DWORD dwDeviceID, KT::HWND hwndOwner,
                                           KT::LPCWSTR lpszDeviceClass,
                                           KT::LPVOID const lpDeviceConfigIn, KT::DWORD dwSize,
                                           KT::LPVARSTRING lpDeviceConfigOut) {
  return Guarded("TUISPI_lineConfigDialogEdit", KT::LINEERR_OPERATIONFAILED, [&] {
    UiTrace("TUISPI_lineConfigDialogEdit, dwDeviceID = " + std::to_string(dwDeviceID));
    CSettings& settings = EnterEntryPoint(lpfnUIDLLCallback, dwDeviceID);
    QWidget* owner = CTAPI_Quarn_UIApp::OwnerOf(hwndOwner);
    int station = -1;
    if (const KT::LONG result = StationOfLine(owner, dwDeviceID, &station); result != 0) {
      return result;
    }
    if (!AcceptedDeviceClass(lpszDeviceClass)) return KT::LINEERR_INVALDEVICECLASS;
    if (dwSize != kDeviceConfigSize || lpDeviceConfigIn == nullptr ||
        lpDeviceConfigOut == nullptr) {
      return KT::LINEERR_INVALPARAM;
    }
    korvane::provider::CXeltReg& store = settings.Store();
    // Skips the 13 bytes of the call number and takes only the name. The number returned later
    // comes from the store.
    store.m_strStationName = FieldText(
        static_cast<const std::uint8_t*>(lpDeviceConfigIn) + kCallNumberField, kNameField);
    OpenDialogForStation(settings, owner, station, kAllLines);
    // Set before the size test, so a caller that gets LINEERR_STRUCTURETOOSMALL can see how large
    // its buffer has to be.
    lpDeviceConfigOut->dwNeededSize = kDeviceConfigNeeded;
    if (lpDeviceConfigOut->dwTotalSize < kDeviceConfigNeeded) return KT::LINEERR_STRUCTURETOOSMALL;
    FillDeviceConfig(store, lpDeviceConfigOut);
    return KT::LONG{0};
  });
}

KORVANE_TUISPI TUISPI_lineConfigDialog(KT::TUISPIDLLCALLBACK lpfnUIDLLCallback,
                                       KT::DWORD dwDeviceID, KT::HWND hwndOwner, KT::LPCWSTR) {
  return Guarded("TUISPI_lineConfigDialog", KT::LINEERR_OPERATIONFAILED, [&] {
    UiTrace("TUISPI_lineConfigDialog, dwDeviceID = " + std::to_string(dwDeviceID));
    CSettings& settings = EnterEntryPoint(lpfnUIDLLCallback, dwDeviceID);
    QWidget* owner = CTAPI_Quarn_UIApp::OwnerOf(hwndOwner);
    int station = -1;
    if (const KT::LONG result = StationOfLine(owner, dwDeviceID, &station); result != 0) {
      return result;
    }
    OpenDialogForStation(settings, owner, station, station);
    return KT::LONG{0};
  });
}

// Works from phone to line to station: it opens the phone, asks for the line device belonging to
// it, reads that line's address and looks the address up among the stations.
KORVANE_TUISPI TUISPI_phoneConfigDialog(KT::TUISPIDLLCALLBACK lpfnUIDLLCallback,
                                        KT::DWORD dwDeviceID, KT::HWND hwndOwner, KT::LPCWSTR) {
  return Guarded("TUISPI_phoneConfigDialog", KT::PHONEERR_OPERATIONFAILED, [&] {
    UiTrace("TUISPI_phoneConfigDialog, dwDeviceID = " + std::to_string(dwDeviceID));
    CSettings& settings = EnterEntryPoint(lpfnUIDLLCallback, dwDeviceID);
    QWidget* owner = CTAPI_Quarn_UIApp::OwnerOf(hwndOwner);
    const std::unique_ptr<Tapi32Library> library = Tapi32Library::Open();
    // Holds a function table only if the library opened, so the test below covers a missing
    // library and missing functions together.
    const std::optional<Tapi32Functions> tapi =
        library ? std::optional<Tapi32Functions>(std::in_place, *library) : std::nullopt;
    if (!tapi || tapi->lineInitialize == nullptr || tapi->lineGetAddressCaps == nullptr ||
        tapi->lineShutdown == nullptr || tapi->phoneOpen == nullptr ||
        tapi->phoneGetID == nullptr || tapi->phoneClose == nullptr ||
        tapi->phoneShutdown == nullptr) {
      msgErrorNoOP(owner);
      return KT::PHONEERR_OPERATIONUNAVAIL;
    }
    if (tapi->phoneInitialize == nullptr || tapi->phoneNegotiateAPIVersion == nullptr) {
      msgErrorNoOP(owner);
      return KT::PHONEERR_OPERATIONFAILED;
    }
    KT::HPHONEAPP phoneApp = nullptr;
    KT::DWORD phones = 0;
    KT::LONG result = tapi->phoneInitialize(&phoneApp, nullptr, &IgnoreMessages, nullptr, &phones);
    KT::DWORD version = 0;
    std::optional<KT::DWORD> line;
    if (result == 0) {
      KT::PHONEEXTENSIONID extension{};
      result = tapi->phoneNegotiateAPIVersion(phoneApp, dwDeviceID, kLowestApiVersion,
                                              kHighestApiVersion, &version, &extension);
      KT::HPHONE phone = nullptr;
      if (result == 0) {
        // Monitor privilege is requested because the phone is only queried for its line, not
        // controlled.
        result = tapi->phoneOpen(phoneApp, dwDeviceID, &phone, version, 0, 0,
                                 KT::PHONEPRIVILEGE_MONITOR);
      }
      if (result == 0) {
        // Sets result as well. When result is 0 here, line has a value, and the later *line relies
        // on that.
        line = LineOfPhone(*tapi, phone, &result);
        // Runs whether or not a line was found. phoneShutdown below likewise follows every
        // successful phoneInitialize, even when negotiation or opening failed.
        tapi->phoneClose(phone);
      }
      tapi->phoneShutdown(phoneApp);
    }
    if (result != 0) {
      msgErrorNoOP(owner);
      return result;
    }
    int station = -1;
    {
      LineApp lineApp(*tapi);
      // If this fails, station stays -1 and the check below reports it.
      if (lineApp.Initialize() == 0) {
        station = StationOfLineAddress(*tapi, lineApp.handle(), *line, version);
      }
    }
    if (station == -1 || station > kMaxStationIndex) {
      msgErrorNoOP(owner);
      return KT::PHONEERR_OPERATIONUNAVAIL;
    }
    OpenDialogForStation(settings, owner, station, station);
    return KT::LONG{0};
  });
}
