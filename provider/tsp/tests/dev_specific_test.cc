// The device-specific requests and features: dial digits as key presses completed once, the
// first destination and ACD auto flag structures, the refusals, the button feature, the
// version feature of an extended-services line and the phone's request.
#include "korvane/provider_tsp/dev_specific.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "korvane/pbx_node_sim/units.h"
#include "korvane/provider/call_state.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/invoke_table.h"
#include "korvane/provider/provider_values.h"
#include "korvane/provider_extension/extension_library.h"
#include "korvane/provider_link/asn1_connector.h"
#include "korvane/provider_link/link_layer_state.h"
#include "korvane/provider_link/link_state.h"
#include "korvane/provider_receive/get_csta3_data.h"
#include "korvane/provider_testing/pbx_script.h"
#include "tsp_fixture.h"

namespace korvane::provider {
namespace {

using namespace tapi;

// Opens the lines of two stations on link 0, whose link object is a fake that records what is
// sent. A test issues a request, decodes the recorded units, and where the switch must reply feeds
// an encoded answer back in through GetCsta3Data.
class DevSpecificTest : public TspTest {
 protected:
  DevSpecificTest() {
    ConfigureStations(2);
    EXPECT_EQ(InitProvider(2), 0);
    Core().bPhase3Csta = true;
    link_ = &GiveLinkObject(0);
    LinkLayer().LinkEstablished[0] = 1;
    for (DWORD i = 0; i < 2; ++i) {
      OpenLine(i);
      for (DWORD k = 0; k < MAX_CALLS; ++k) ResetCallSlot(*Core().LineTable[i], k);
      // Device-specific requests on a station line need a selected extension version; with 0 here
      // they are refused as unavailable.
      Core().LineTable[i]->dwExtVersion = 0x18000;
    }
  }
  static HDRVLINE Line(DWORD i = 0) { return HdLineOf(Core().LineTable[i].get()); }
  // The type goes into the first four octets and the text behind it, cut to size and padded with
  // zeros. A text that fills the remaining room therefore has no terminator, which some tests rely
  // on.
  static std::vector<unsigned char> Structure(DWORD type, std::string_view text, DWORD size) {
    // A block shorter than its type holds the type's first octets.
    std::vector<unsigned char> bytes(size, 0);
    std::memcpy(bytes.data(), &type, std::min<std::size_t>(4, size));
    if (size > 4) {
      std::memcpy(bytes.data() + 4, text.data(), std::min<std::size_t>(text.size(), size - 4));
    }
    return bytes;
  }
  // The request id is 9 throughout. An accepted request returns that id, a refused one returns the
  // error directly.
  LONG DevSpecific(std::vector<unsigned char>& bytes, HDRVCALL hdCall = nullptr, DWORD line = 0) {
    return TSPI_lineDevSpecific(9, Line(line), 0, hdCall, bytes.data(),
                                static_cast<DWORD>(bytes.size()));
  }
  // The button octet of every buttonPress sent.
  std::vector<int> PressedButtons() const {
    std::vector<int> buttons;
    // The fake keeps what was sent earlier in the test, so a second check must list the earlier
    // buttons too.
    for (const FakeLinkObject::Sent& sent : link_->SentUnits()) {
      const auto unit = pbx_node_sim::DecodeUnit(sent.octets);
      if (!unit || unit->choiceId != codec::CSTAMsg::rOSECid || unit->rOSE->roiv_apdu == nullptr) {
        continue;
      }
      // The cast gives null for the argument of another operation, so such invokes are skipped and
      // do not end the search.
      const auto* press =
          dynamic_cast<const CSTA3V6::ButtonPressArgument*>(unit->rOSE->roiv_apdu->argument);
      if (press != nullptr && press->button.Length() == 1)
        buttons.push_back(press->button.Octets()[0]);
    }
    return buttons;
  }
  // The switch answers invoke id with an empty buttonPress result.
  static void AnswerButtonPress(std::int32_t invokeId) {
    // 260 is the operation value that the invoke table holds for a button press. The encoded
    // result enters on link 0 by the same function that takes received data.
    const auto octets = pbx_node_sim::EncodeUnit(testing::ResultOf(invokeId, 260, nullptr));
    ASSERT_TRUE(GetCsta3Data(static_cast<DWORD>(octets.size()), octets.data(), 0));
  }

  FakeLinkObject* link_;
};

TEST_F(DevSpecificTest, DialDigitsPressTheirKeysAndTheLastAnswerCompletesOnce) {
  // The x has no key and is skipped, 1 and 2 press buttons 1 and 2, and # presses 12. That makes
  // three invokes, with ids 1 to 3, which share request id 9. The size of 105 is the type's 4
  // octets and 101 for the text.
  auto bytes = Structure(KORVANELINE_DIAL_DIGITS, "1x2#", 105);
  ASSERT_EQ(DevSpecific(bytes), 9);
  EXPECT_EQ(PressedButtons(), (std::vector<int>{1, 2, 12}));
  for (DWORD id = 1; id <= 3; ++id) {
    EXPECT_EQ(Core().InvokeIDtable[id].operation_value, 260);
    EXPECT_EQ(Core().InvokeIDtable[id].RequestedFeature, 0x20000u);
    EXPECT_EQ(Core().InvokeIDtable[id].dwRequestID, 9u);
  }
  for (std::int32_t id = 1; id <= 3; ++id) AnswerButtonPress(id);
  // Three answers yield a single completion, as the host expects one for each request id, and the
  // invoke entries are free again.
  EXPECT_EQ(Completions(), (std::vector<std::pair<DWORD, LONG>>{{9, 0}}));
  EXPECT_EQ(Core().InvokeIDtable.InUseCount(), 0u);
  // The text is read no further than the buffer: an unterminated "0*" at its end.
  bytes = Structure(KORVANELINE_DIAL_DIGITS_ALT, std::string(99, 'x') + "0*", 105);
  // 99 fillers and the two keys make 101 characters, exactly the room behind the type, so no
  // terminator follows. 0 presses button 10 and * presses 11.
  ASSERT_EQ(DevSpecific(bytes), 9);
  EXPECT_EQ(PressedButtons(), (std::vector<int>{1, 2, 12, 10, 11}));
}

struct RefusalCase {
  const char* what;
  DWORD type;
  std::string text;
  DWORD size;
  bool withCall;
  DWORD version;
  LONG result;
};

TEST_F(DevSpecificTest, StationRequestsAreRefusedBeforeAnythingIsSent) {
  // The short sizes sit one below the smallest accepted: 3 for the type alone, 104 for dial
  // digits, 7 for the ACD flag. The other rows keep a sufficient size so that the size is not what
  // refuses them.
  const RefusalCase cases[] = {
      {"no version selected", KORVANELINE_DIAL_DIGITS, "1", 105, false, 0,
       LINEERR_OPERATIONUNAVAIL},
      {"shorter than its type", KORVANELINE_DIAL_DIGITS, "", 3, false, 0x18000,
       LINEERR_OPERATIONFAILED},
      {"dial digits too short", KORVANELINE_DIAL_DIGITS, "1", 104, false, 0x18000,
       LINEERR_OPERATIONFAILED},
      {"dial digits with a call", KORVANELINE_DIAL_DIGITS, "1", 105, true, 0x18000,
       LINEERR_INVALCALLHANDLE},
      {"no key to press", KORVANELINE_DIAL_DIGITS, "abc", 105, false, 0x18000, LINEERR_INVALPARAM},
      {"ACD flag with a call", DEVSPECIFIC_STRUCT_ACDAUTOFLAG, "\1", 8, true, 0x18000,
       LINEERR_INVALCALLHANDLE},
      {"ACD flag too short", DEVSPECIFIC_STRUCT_ACDAUTOFLAG, "\1", 7, false, 0x18000,
       LINEERR_OPERATIONFAILED},
      {"first destination on node type 2", DEVSPECIFIC_STRUCT_FIRSTDESTINATION, "5", 84, true,
       0x18000, LINEERR_OPERATIONUNAVAIL},
      {"undefined type", 0x12345678, "", 105, false, 0x18000, LINEERR_OPERATIONFAILED},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Set anew for each row, as the first one leaves the line without a version.
    Core().LineTable[0]->dwExtVersion = c.version;
    auto bytes = Structure(c.type, c.text, c.size);
    EXPECT_EQ(DevSpecific(bytes, c.withCall ? HdCallOf(*Core().LineTable[0], 3) : nullptr),
              c.result);
  }
  // A refusal is reported by the return value alone: nothing reaches the link and no completion
  // follows.
  EXPECT_TRUE(link_->SentUnits().empty());
  EXPECT_TRUE(Completions().empty());
  EXPECT_EQ(TSPI_lineDevSpecific(9, Line(), 0, nullptr, nullptr, 105), LINEERR_OPERATIONFAILED);
  // One byte is also too short for a type, yet the handle's error is returned, so the null handle
  // takes precedence.
  unsigned char byte = 1;
  EXPECT_EQ(TSPI_lineDevSpecific(9, nullptr, 0, nullptr, &byte, 1), LINEERR_INVALLINEHANDLE);
}

TEST_F(DevSpecificTest, TheFirstDestinationTakesOnlyACallOfTheLineAndIsCut) {
  Core().XeltCfg.dwSystem = 3;
  Core().XeltCfg.dwNumNodes = 1;
  Core().StationSwitchID[0] = Core().StationSwitchID[1] = 0;
  // Eighty digits fill the 84 octets behind the type, again with no terminator. The stored number
  // keeps 79 of them.
  auto bytes = Structure(DEVSPECIFIC_STRUCT_FIRSTDESTINATION, std::string(80, '7'), 84);
  EXPECT_EQ(DevSpecific(bytes, HdCallOf(*Core().LineTable[1], 3)), LINEERR_INVALCALLHANDLE);
  EXPECT_EQ(DevSpecific(bytes), LINEERR_INVALCALLHANDLE);
  EXPECT_EQ(DevSpecific(bytes, HdCallOf(*Core().LineTable[0], 3)), 9);
  EXPECT_EQ(Core().LineTable[0]->szFirstDestinationCallNumber[3].View(), std::string(79, '7'));
  EXPECT_EQ(Completions(), (std::vector<std::pair<DWORD, LONG>>{{9, 0}}));
}

TEST_F(DevSpecificTest, TheAcdAutoFlagCompletesAtOnceButNotOnANeutralLine) {
  auto bytes = Structure(DEVSPECIFIC_STRUCT_ACDAUTOFLAG, "\1", 8);
  EXPECT_EQ(DevSpecific(bytes), 9);
  // No answer was fed in, so the request completes without waiting for the switch.
  EXPECT_EQ(Completions(), (std::vector<std::pair<DWORD, LONG>>{{9, 0}}));
  Core().NeutralLineFlags[1] = kAssignedNeutralLine;
  EXPECT_EQ(DevSpecific(bytes, nullptr, 1), LINEERR_OPERATIONUNAVAIL);
}

TEST_F(DevSpecificTest, TheButtonFeaturePressesOneButton) {
  // The button is the low octet of the value: 0x0107 presses 7. The block must hold the full 4
  // bytes, so 3 are refused below.
  DWORD id = 0x0107;
  EXPECT_EQ(TSPI_lineDevSpecificFeature(5, Line(), 0, &id, 4), 5);
  EXPECT_EQ(PressedButtons(), (std::vector<int>{7}));
  // Dial digits mark their invokes with 0x20000 and the button feature with 0x40000, which keeps
  // the two apart although both send button presses.
  EXPECT_EQ(Core().InvokeIDtable[1].RequestedFeature, 0x40000u);
  EXPECT_EQ(TSPI_lineDevSpecificFeature(5, Line(), 1, &id, 4), LINEERR_INVALFEATURE);
  EXPECT_EQ(TSPI_lineDevSpecificFeature(5, Line(), 0, &id, 3), LINEERR_OPERATIONFAILED);
  EXPECT_EQ(TSPI_lineDevSpecificFeature(5, Line(), 0, nullptr, 4), LINEERR_OPERATIONFAILED);
  Core().LineTable[0]->dwExtVersion = 0;
  EXPECT_EQ(TSPI_lineDevSpecificFeature(5, Line(), 0, &id, 4), LINEERR_OPERATIONUNAVAIL);
}

TEST_F(DevSpecificTest, TheVersionFeatureCopiesTheApsStampIntoEightyBytes) {
  OpenExtendedDevices(0);
  Core().bExtendedServices = true;
  const auto hdLine = reinterpret_cast<HDRVLINE>(Core().ExtLineTable[0].get());
  // Filled with x so that the terminator found below can only come from the call.
  std::vector<char> buffer(80, 'x');
  EXPECT_EQ(
      TSPI_lineDevSpecificFeature(3, hdLine, KORVANEBUTTONFUNCTION_VERSION, buffer.data(), 80),
      LINEERR_OPERATIONUNAVAIL);  // no version selected
  Core().ExtLineTable[0]->dwExtVersion = 0x30000;
  EXPECT_EQ(
      TSPI_lineDevSpecificFeature(3, hdLine, KORVANEBUTTONFUNCTION_VERSION, buffer.data(), 79),
      LINEERR_OPERATIONFAILED);
  // The stamp is longer than the buffer: 79 characters are copied and the 80th byte is the
  // terminator. A buffer of 79 bytes is refused outright, not filled with less.
  LinkLayer().ASN1Connector[0].m_strApsStamp = std::string(100, 'V');
  EXPECT_EQ(
      TSPI_lineDevSpecificFeature(3, hdLine, KORVANEBUTTONFUNCTION_VERSION, buffer.data(), 80), 3);
  EXPECT_EQ(std::string(buffer.data()), std::string(79, 'V'));
  EXPECT_EQ(Completions(), (std::vector<std::pair<DWORD, LONG>>{{3, 0}}));
  LinkLayer().LinkEstablished[0] = 0;
  EXPECT_EQ(
      TSPI_lineDevSpecificFeature(3, hdLine, KORVANEBUTTONFUNCTION_VERSION, buffer.data(), 80),
      LINEERR_RESOURCEUNAVAIL);
  // The stamp and the flag live in the provider's state and not in the fixture, so the test clears
  // them itself.
  LinkLayer().ASN1Connector[0].m_strApsStamp.clear();
  Core().bExtendedServices = false;
}

TEST_F(DevSpecificTest, AStationPhoneHasNoDeviceSpecificRequests) {
  ASSERT_EQ(OpenPhoneOfSlot(0), 0);
  const HDRVPHONE hdPhone = HdPhoneOf(Core().PhoneTable[0].get());
  unsigned char byte = 1;
  EXPECT_EQ(TSPI_phoneDevSpecific(4, hdPhone, &byte, 1), PHONEERR_OPERATIONUNAVAIL);
  // With the link down the answer changes from unavailable operation to unavailable resource, so
  // the link is judged first. The two calls after it also run with the link down and still report
  // the null block and the null handle, so those come before the link.
  LinkLayer().LinkEstablished[0] = 0;
  EXPECT_EQ(TSPI_phoneDevSpecific(4, hdPhone, &byte, 1), PHONEERR_RESOURCEUNAVAIL);
  EXPECT_EQ(TSPI_phoneDevSpecific(4, hdPhone, nullptr, 1), PHONEERR_OPERATIONFAILED);
  EXPECT_EQ(TSPI_phoneDevSpecific(4, nullptr, &byte, 1), PHONEERR_INVALPHONEHANDLE);
}

TEST_F(DevSpecificTest, ExtendedServicesRequestsGoToTheLibraryOnceTheVersionIsSelected) {
  Core().XeltCfg.dwSystem = 5;
  Core().XeltCfg.dwNumNodes = 2;
  Install("korvane-test-extension", "libKavexV.so");
  ASSERT_TRUE(PlimBox_Load());
  // The device belongs to switch 1, so link 1 has to be up, and 1 is the first argument in the
  // library calls recorded below.
  OpenExtendedDevices(1);
  LinkLayer().LinkEstablished[1] = 1;
  const auto hdLine = reinterpret_cast<HDRVLINE>(Core().ExtLineTable[1].get());
  const auto hdPhone = reinterpret_cast<HDRVPHONE>(Core().ExtPhoneTable[1].get());
  char params[6] = {};
  // Without a version the request stops in the provider: the recorded calls below have no trace of
  // it or of the phone's.
  EXPECT_EQ(TSPI_lineDevSpecific(21, hdLine, 0, nullptr, params, sizeof params),
            LINEERR_OPERATIONUNAVAIL);
  EXPECT_EQ(TSPI_phoneDevSpecific(23, hdPhone, params, sizeof params), PHONEERR_OPERATIONUNAVAIL);
  ASSERT_EQ(TSPI_lineSelectExtVersion(hdLine, 0x40000), 0);
  ASSERT_EQ(TSPI_phoneSelectExtVersion(hdPhone, 0x40000), 0);
  EXPECT_EQ(TSPI_lineDevSpecific(21, hdLine, 0, nullptr, params, sizeof params), 21);
  EXPECT_EQ(TSPI_lineDevSpecificFeature(22, hdLine, 9, params, sizeof params), 22);
  EXPECT_EQ(TSPI_phoneDevSpecific(23, hdPhone, params, sizeof params), 23);
  // Selecting a version is itself passed to the library, with the version in hexadecimal. The
  // requests then carry the switch, the request id, for the feature its number 9, and the block's
  // 6 bytes.
  EXPECT_EQ(
      LibraryCalls("libKavexV.so"),
      (std::vector<std::string>{
          "fn_xlt_lineOpenAndSelectExtVersion(1,40000,lookup)",
          "fn_xlt_phoneOpenAndSelectExtVersion(1,40000,lookup)", "fn_xlt_lineDevSpecific(1,21,6)",
          "fn_xlt_lineDevSpecificFeature(1,22,9,6)", "fn_xlt_phoneDevSpecific(1,23,6)"}));
  // The provider keeps no invoke of them: the library completes them itself.
  EXPECT_EQ(Core().InvokeIDtable.InUseCount(), 0u);
  // A switch the configuration does not have is event 1006.
  Core().XeltCfg.dwNumNodes = 1;
  // With one node left, only switch 0 is valid, so the line of switch 1 is refused although its
  // version is still selected.
  EXPECT_EQ(TSPI_lineDevSpecific(21, hdLine, 0, nullptr, params, sizeof params),
            LINEERR_OPERATIONFAILED);
  EXPECT_EQ(EventLines().back(), "1006 in TSPI_lineDevSpecific for Extended Services Line = 1");
  EXPECT_TRUE(PlimBox_UnLoad());
}

}  // namespace
}  // namespace korvane::provider
