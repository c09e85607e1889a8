/*
 * Puts the provider's global state back to a known start around each link-layer test and turns
 * what happens in a case into text that the case can compare. The constructor and destructor both
 * run the same reset, which drops connections and devices, gives the configuration a few defaults
 * and installs recording callbacks. Devices opened through the fixture carry handles derived from
 * their slot, and the event recorders turn the handle back into that slot. Completions and device
 * events sit in static lists, since the callbacks are plain functions without a test object, and
 * the reset empties them.
 */
#include "provider_link_fixture.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstring>

#include "korvane/provider/core_state.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/invoke_table.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider/switch_lookups.h"
#include "korvane/provider_link/asn1_connector.h"
#include "korvane/provider_link/link_layer_state.h"
#include "korvane/provider_link/link_state.h"
#include "korvane/provider_link/send_out.h"
#include "korvane/provider_link/thread_timers.h"
#include "link_seams_recorder.h"

namespace korvane::provider {
namespace {

std::string Hex(std::uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(value));
  return text;
}

const char* LineMessageName(tapi::DWORD message) {
  switch (message) {
    case tapi::LINE_LINEDEVSTATE:
      return "LINE_LINEDEVSTATE";
    case tapi::LINE_CLOSE:
      return "LINE_CLOSE";
    case tapi::LINE_ADDRESSSTATE:
      return "LINE_ADDRESSSTATE";
    case tapi::LINE_CALLINFO:
      return "LINE_CALLINFO";
    case tapi::LINE_DEVSPECIFICFEATURE:
      return "LINE_DEVSPECIFICFEATURE";
    case tapi::PHONE_STATE:
      return "PHONE_STATE";
    case tapi::PHONE_CLOSE:
      return "PHONE_CLOSE";
    default:
      return "OTHER";
  }
}

// The handles are the station slot plus one.
void RecordLineEvent(tapi::HTAPILINE line, tapi::HTAPICALL, tapi::DWORD message,
                     tapi::DWORD_PTR param1, tapi::DWORD_PTR param2, tapi::DWORD_PTR) {
  std::string event = std::string(LineMessageName(message)) + "(line " +
                      std::to_string(reinterpret_cast<std::uintptr_t>(line) - 1) + "," +
                      Hex(param1);
  if (message == tapi::LINE_ADDRESSSTATE || message == tapi::LINE_DEVSPECIFICFEATURE)
    event += "," + Hex(param2);
  ProviderLinkTest::DeviceEvents().push_back(event + ")");
}

void RecordPhoneEvent(tapi::HTAPIPHONE phone, tapi::DWORD message, tapi::DWORD_PTR param1,
                      tapi::DWORD_PTR, tapi::DWORD_PTR) {
  ProviderLinkTest::DeviceEvents().push_back(
      std::string(LineMessageName(message)) + "(phone " +
      std::to_string(reinterpret_cast<std::uintptr_t>(phone) - 1) + "," + Hex(param1) + ")");
}

void RecordCompletion(tapi::DWORD requestId, tapi::LONG result) {
  ProviderLinkTest::Completions().emplace_back(requestId, result);
}

void ResetProvider() {
  platform::FlushTrace();
  for (CCB3_ASN1Connector& connector : LinkLayer().ASN1Connector) {
    connector.ReleaseConnection();
    connector.m_strApsStamp.clear();
    connector.Unsolicited().Reset();
    connector.Failure().Clear();
  }
  for (tapi::DWORD s = 0; s < kMaxNodes; ++s)
    LinkLayer().ASN1ConnectorRef[s] = LinkLayer().ASN1Connector[s].ReturnThis();
  // Settings not named below stay zero, for instance dwGarbage and dwEstablishCSTA, so a case that
  // needs them sets them itself.
  std::memset(&Core().XeltCfg, 0, sizeof Core().XeltCfg);
  Core().XeltCfg.dwTrace = 1;
  Core().XeltCfg.dwSystem = 2;
  Core().XeltCfg.dwPort = 9;
  Core().XeltCfg.dwEstablishCSTAMode = 2;
  Core().XeltCfg.dwReleaseDispatchThreadTimeOut = 500;
  Core().XeltCfg.dwReleaseTimerThreadTimeOut = 500;
  for (auto& line : Core().LineTable) line.reset();
  for (auto& phone : Core().PhoneTable) phone.reset();
  for (auto& line : Core().ExtLineTable) line.reset();
  for (auto& phone : Core().ExtPhoneTable) phone.reset();
  Core().StationSwitchID.fill(kNoSwitch);
  Core().InvokeIDtable.Clear();
  LinkLayer().ThreadTimerTable.fill({});
  LinkLayer().bGarbageTimerArmed = false;
  ResetLinkState();
  ResetInvokeIdCounterForTest();
  Core().bPhase3Csta = true;
  Core().bExtendedServices = false;
  Core().bSkivloLoaded = false;
  Core().lpfnCompletionProc = &RecordCompletion;
  LinkSeamsRecorder::Clear();
  InstallLinkCallbacks(&RecordingLinkCallbacks::Instance());
  InstallSwitchLookups(nullptr);
  // Emptied last, so that nothing the reset itself may have caused is left for the case to find.
  ProviderLinkTest::Completions().clear();
  ProviderLinkTest::DeviceEvents().clear();
}

}  // namespace

// The members are built before this body runs, so the reset works on the case's own core and link
// state rather than on what was installed before.
ProviderLinkTest::ProviderLinkTest() { ResetProvider(); }

// The body runs before the members go, so connections are released and tables emptied while the
// case's state, fake clock and captures still exist.
ProviderLinkTest::~ProviderLinkTest() { ResetProvider(); }

std::vector<std::pair<tapi::DWORD, tapi::LONG>>& ProviderLinkTest::Completions() {
  static std::vector<std::pair<tapi::DWORD, tapi::LONG>> completions;
  return completions;
}

std::vector<std::string>& ProviderLinkTest::DeviceEvents() {
  static std::vector<std::string> events;
  return events;
}

bool ProviderLinkTest::RegisterLinkServer(const char* modulePath) {
  void* module = ::dlopen(modulePath, RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    ADD_FAILURE() << ::dlerror();
    return false;
  }
  auto registerServer =
      reinterpret_cast<platform::HRESULT (*)()>(::dlsym(module, "DllRegisterServer"));
  return registerServer != nullptr && registerServer() == platform::S_OK;
}

// Both the connector and objects_ hold the object, so the reference stays valid when the connector
// lets go of it, and a case can still read the recorded calls after a link loss.
FakeLinkObject& ProviderLinkTest::GiveLinkObject(tapi::DWORD s) {
  platform::ComPtr<FakeLinkObject> object(new FakeLinkObject);
  LinkLayer().ASN1Connector[s].SetConnectionForTest(
      platform::ComPtr<link::IAsn1Connection>(static_cast<link::IAsn1Connection*>(object.Get())));
  objects_.push_back(object);
  return *object;
}

std::vector<std::string> ProviderLinkTest::EventLines() const {
  std::vector<std::string> lines;
  for (const platform::EventRecord& record : events_.Records()) {
    // An event without strings gives its id and a trailing space, so an expected text may have to
    // end in one.
    lines.push_back(std::to_string(record.event_id) + " " +
                    (record.strings.empty() ? std::string() : record.strings[0]));
  }
  return lines;
}

std::vector<std::uint32_t> ProviderLinkTest::EventIds() const {
  std::vector<std::uint32_t> ids;
  for (const platform::EventRecord& record : events_.Records()) ids.push_back(record.event_id);
  return ids;
}

std::string ProviderLinkTest::TraceText() const {
  // Trace output may still be on its way, so it is flushed before the captured lines are joined;
  // they stay captured, and a later call returns them again.
  platform::FlushTrace();
  std::string text;
  for (const std::string& line : traces_.Lines()) text += line;
  return text;
}

void ProviderLinkTest::OpenLine(tapi::DWORD i) {
  Core().LineTable[i] = std::make_unique<LINE_STRUCTURE>();
  // Adding one keeps slot 0 from having a null handle.
  Core().LineTable[i]->htLine = reinterpret_cast<tapi::HTAPILINE>(std::uintptr_t{i} + 1);
  Core().LineTable[i]->lpfnEventProc = &RecordLineEvent;
}

void ProviderLinkTest::OpenPhone(tapi::DWORD i) {
  Core().PhoneTable[i] = std::make_unique<PHONE_STRUCTURE>();
  Core().PhoneTable[i]->htPhone = reinterpret_cast<tapi::HTAPIPHONE>(std::uintptr_t{i} + 1);
  Core().PhoneTable[i]->lpfnEventProc = &RecordPhoneEvent;
}

tapi::LINEEVENT ProviderLinkTest::RecordingLineProc() { return &RecordLineEvent; }

void ProviderLinkTest::OpenExtendedDevices(tapi::DWORD s) {
  Core().ExtLineTable[s] = std::make_unique<EXT_LINE_STRUCTURE>();
  Core().ExtLineTable[s]->htLine = reinterpret_cast<tapi::HTAPILINE>(kExtendedHandle + s + 1);
  Core().ExtLineTable[s]->lpfnEventProc = &RecordLineEvent;
  Core().ExtPhoneTable[s] = std::make_unique<EXT_PHONE_STRUCTURE>();
  Core().ExtPhoneTable[s]->htPhone = reinterpret_cast<tapi::HTAPIPHONE>(kExtendedHandle + s + 1);
  Core().ExtPhoneTable[s]->lpfnEventProc = &RecordPhoneEvent;
}

}  // namespace korvane::provider
