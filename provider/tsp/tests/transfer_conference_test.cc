// Transfer and conference requests: what each requires of the line's calls, the slots it
// reserves, what it records on the line and the request it sends.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "call_control_fixture.h"
#include "korvane/provider/call_state.h"
#include "korvane/provider/core_state.h"
#include "korvane/provider/invoke_table.h"
#include "korvane/provider/provider_values.h"
#include "korvane/tapi/tspi.h"

namespace korvane::provider {
namespace {

using namespace tapi;

constexpr DRV_REQUESTID kRequest = 41;
// The two handles differ so that a mix-up of conference and consultation shows when htCall is
// compared; they are not dereferenced here.
const auto kConsultHandle = reinterpret_cast<HTAPICALL>(std::uintptr_t{0x900});
const auto kConfHandle = reinterpret_cast<HTAPICALL>(std::uintptr_t{0x901});

// Call parameters with a one-step transfer's target of the given bytes at the end; size and
// offset as given (the target's own when 0xFFFFFFFF).
struct OneStepParams {
  // For u"123" the buffer is the structure plus 6 bytes. An overridden offset or size changes only
  // what the header claims; the text stays directly behind the structure.
  explicit OneStepParams(const std::u16string& target, DWORD flags = 0x80,
                         DWORD offset = 0xFFFFFFFF, DWORD size = 0xFFFFFFFF)
      : bytes(sizeof(LINECALLPARAMS) + target.size() * sizeof(char16_t)) {
    LINECALLPARAMS params{};
    // The total is the true buffer size even in the malformed cases, so a target that reaches too
    // far can be recognised from the header alone.
    params.dwTotalSize = static_cast<DWORD>(bytes.size());
    params.dwBearerMode = LINEBEARERMODE_VOICE;
    params.dwMediaMode = LINEMEDIAMODE_INTERACTIVEVOICE;
    params.dwCallParamFlags = flags;
    params.dwTargetAddressOffset = offset != 0xFFFFFFFF ? offset : sizeof(LINECALLPARAMS);
    params.dwTargetAddressSize =
        size != 0xFFFFFFFF ? size : static_cast<DWORD>(target.size() * sizeof(char16_t));
    std::memcpy(bytes.data(), &params, sizeof params);
    std::memcpy(bytes.data() + sizeof params, target.data(), target.size() * sizeof(char16_t));
  }
  // Worked out on each call instead of stored, so an object copied into a case table points into
  // its own bytes. The pointer is good only as long as the object lives.
  LINECALLPARAMS* get() { return reinterpret_cast<LINECALLPARAMS*>(bytes.data()); }
  std::vector<unsigned char> bytes;
};

class TransferConferenceTest : public CallControlTest {
 protected:
  static constexpr DWORD kLine = 1;
  // A connected, confirmed call in slot iCall that is the line's active call.
  static HDRVCALL ActiveCall(DWORD iCall) {
    const HDRVCALL hdCall =
        PutCall(kLine, iCall, LINECALLSTATE_CONNECTED, LINECONNECTEDMODE_CONFIRMED);
    // Setting the slot's state does not replace this step: the requests compare their call with
    // ActiveCall, and another slot there gives LINEERR_INVALCALLHANDLE.
    Line(kLine).ActiveCall = static_cast<LONG>(iCall);
    return hdCall;
  }
  LONG SetupTransfer(HDRVCALL hdCall, LINECALLPARAMS* params = nullptr) {
    // Cleared first so that a handle left by an earlier request cannot satisfy a later check.
    consult_ = nullptr;
    return TSPI_lineSetupTransfer(kRequest, hdCall, kConsultHandle, &consult_, params);
  }
  LONG SetupConference(HDRVCALL hdCall, DWORD parties = 3, LINECALLPARAMS* params = nullptr,
                       HDRVLINE hdLine = nullptr) {
    // By default the line handle is null and the call alone names the line. Unlike SetupTransfer,
    // this leaves conf_ and consult_ as they were before the request.
    return TSPI_lineSetupConference(kRequest, hdCall, hdLine, kConfHandle, &conf_, kConsultHandle,
                                    &consult_, parties, params);
  }
  // Relies on invoke IDs counting up from 1 with one ID for each sent request: after two sends the
  // latest entry is at index 2. Calling it before anything was sent would read entry 0.
  const INVOKEID_ENTRY& LastEntry() const {
    return Core().InvokeIDtable[static_cast<int>(Sent().size())];
  }

  HDRVCALL consult_ = nullptr;
  HDRVCALL conf_ = nullptr;
};

// ---- transfer set-up

TEST_F(TransferConferenceTest, ATransferSetUpNeedsTheActiveConfirmedCall) {
  struct Case {
    DWORD mode;
    bool active;
    LONG result;
  };
  // The accepted case must stay last. The checks after the loop read its entry, and the count of
  // one sent request also proves that the two refusals sent nothing.
  const Case cases[] = {
      {LINECONNECTEDMODE_ACTIVEHELD, true, LINEERR_OPERATIONUNAVAIL},
      {LINECONNECTEDMODE_CONFIRMED, false, LINEERR_INVALCALLHANDLE},
      {LINECONNECTEDMODE_CONFIRMED, true, static_cast<LONG>(kRequest)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    const HDRVCALL hdCall = PutCall(kLine, 0, LINECALLSTATE_CONNECTED, c.mode);
    Line(kLine).ActiveCall = c.active ? 0 : 5;
    EXPECT_EQ(SetupTransfer(hdCall), c.result);
  }
  ASSERT_EQ(Sent().size(), 1u);
  EXPECT_EQ(LastOperation(), 7);
  // A conference set-up sends operation 7 as well, so RequestedFeature is what tells the two
  // apart: 0x20 here, 0x40 there.
  EXPECT_EQ(LastEntry().RequestedFeature, 0x20u);
  EXPECT_EQ(consult_, HdCallOf(Line(kLine), 1));
  EXPECT_EQ(Line(kLine).htCall[1], kConsultHandle);
  // The slot is reserved through its handle while its state still reads free, so the state alone
  // does not tell whether a slot is taken.
  EXPECT_EQ(Line(kLine).dwCallState[1], kFreeCallSlot);
}

TEST_F(TransferConferenceTest, AOneStepTargetIsReadOnlyWithinTheParametersAndMustBeDiallable) {
  const HDRVCALL hdCall = ActiveCall(0);
  struct Case {
    OneStepParams params;
    int trace;  // the failing step
  };
  // Steps 53, 54 and 63 refuse the target's place, its characters and the flags. Three characters
  // take 6 bytes, so a size of 8 reaches 2 bytes past the end. In 32 bits 0xFFFFFFF0 + 0x20 wraps
  // to 0x10, which would look as if it lay inside the buffer.
  Case cases[] = {
      {OneStepParams(u"", 0x80, sizeof(LINECALLPARAMS), 0), 53},
      {OneStepParams(u"123", 0x80, 0), 53},
      // Reaching past dwTotalSize, also by an offset that would wrap.
      {OneStepParams(u"123", 0x80, sizeof(LINECALLPARAMS), 8), 53},
      {OneStepParams(u"123", 0x80, 0x7FFFFFFF), 53},
      {OneStepParams(u"123", 0x80, 0xFFFFFFF0, 0x20), 53},
      {OneStepParams(u"12W3"), 54},
      {OneStepParams(u"123", 0x100), 63},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.trace);
    // Several cases fail at step 53, so only text traced after this point may count. The newline
    // in the search keeps 53 from matching a longer number.
    const std::size_t before = TraceText().size();
    EXPECT_EQ(SetupTransfer(hdCall, c.params.get()), LINEERR_INVALCALLPARAMS);
    EXPECT_NE(TraceText().substr(before).find("ERROR,TSPI_lineSetupTransfer," +
                                              std::to_string(c.trace) + "\n"),
              std::string::npos);
  }
  EXPECT_TRUE(Sent().empty());

  OneStepParams good(u"0,8154;");
  ASSERT_EQ(SetupTransfer(hdCall, good.get()), static_cast<LONG>(kRequest));
  EXPECT_EQ(LastEntry().RequestedFeature, 0x8000u);
  // The destination is kept under slot 0, the call being transferred, and not under the
  // consultation's slot. It is stored unchanged, with the comma and the closing semicolon, and
  // bPartialDial is expected with it.
  EXPECT_STREQ(Line(kLine).szOneStepTransferDestAddress[0].c_str(), "0,8154;");
  EXPECT_EQ(Line(kLine).dwOneStepTransferRequestID[0], kRequest);
  EXPECT_EQ(Line(kLine).bPartialDial, 1u);

  // A later plain set-up is no one-step transfer.
  EXPECT_EQ(SetupTransfer(hdCall), static_cast<LONG>(kRequest));
  EXPECT_EQ(LastEntry().RequestedFeature, 0x20u);
  // Zero means that no one-step transfer is pending. If the earlier ID stayed, the plain set-up
  // would still look like one.
  EXPECT_EQ(Line(kLine).dwOneStepTransferRequestID[0], 0u);
}

TEST_F(TransferConferenceTest, AOneStepSetUpRefusedAtTheGateKeepsNoDestination) {
  const HDRVCALL hdCall = ActiveCall(0);
  // A queue level of 100 against a limit of 80 percent refuses the request. The parameters
  // themselves are valid, so nothing else stands in its way.
  link_->queueLevel = 100;
  Core().XeltCfg.dwAsn1QueueMaxInvokePercentage = 80;
  OneStepParams params(u"0815");
  EXPECT_EQ(SetupTransfer(hdCall, params.get()), LINEERR_REQUESTOVERRUN);
  EXPECT_EQ(Line(kLine).dwOneStepTransferRequestID[0], 0u);
  EXPECT_TRUE(Line(kLine).szOneStepTransferDestAddress[0].empty());
}

// ---- complete transfer

TEST_F(TransferConferenceTest, CompletingATransferChecksTheConsultationAndTheOtherCalls) {
  struct Case {
    DWORD consultState;
    DWORD otherState;  // of a third call in slot 5; kFreeCallSlot: none
    DWORD mode;
    LONG result;
    int operation;
  };
  // The consultation must have got as far as ringback or connected. A connected third call blocks
  // joining as a conference but not a plain transfer, and a held or offering one blocks neither of
  // the conference cases. Operation 16 is the transfer, 6 the conference, and -1 means nothing is
  // sent.
  const Case cases[] = {
      {LINECALLSTATE_DIALTONE, kFreeCallSlot, LINETRANSFERMODE_TRANSFER, LINEERR_INVALCALLSTATE,
       -1},
      {LINECALLSTATE_DIALING, kFreeCallSlot, LINETRANSFERMODE_TRANSFER, LINEERR_INVALCALLSTATE, -1},
      {LINECALLSTATE_RINGBACK, kFreeCallSlot, 4, LINEERR_INVALTRANSFERMODE, -1},
      {LINECALLSTATE_CONNECTED, LINECALLSTATE_CONNECTED, LINETRANSFERMODE_CONFERENCE,
       LINEERR_RESOURCEUNAVAIL, -1},
      {LINECALLSTATE_RINGBACK, LINECALLSTATE_CONNECTED, LINETRANSFERMODE_TRANSFER,
       static_cast<LONG>(kRequest), 16},
      {LINECALLSTATE_CONNECTED, LINECALLSTATE_ONHOLD, LINETRANSFERMODE_CONFERENCE,
       static_cast<LONG>(kRequest), 6},
      {LINECALLSTATE_CONNECTED, LINECALLSTATE_OFFERING, LINETRANSFERMODE_CONFERENCE,
       static_cast<LONG>(kRequest), 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.consultState << " " << c.otherState << " " << c.mode);
    const std::size_t sent = Sent().size();
    const std::size_t events = EventIds().size();
    // The last two cases both expect the conference in slot 2. Without this release the first
    // one's reservation would still hold that slot when the second asks.
    ReleaseReservationsOf(Line(kLine), kRequest);  // an earlier case's conference call
    const HDRVCALL held = PutCall(kLine, 0, LINECALLSTATE_ONHOLDPENDTRANSFER);
    const HDRVCALL consult = PutCall(kLine, 1, c.consultState);
    Line(kLine).dwCallState[5] = c.otherState;
    // ConsultCall holds the slot of the held call, 0, while the consultation in slot 1 is the
    // active call.
    Line(kLine).ActiveCall = 1;
    Line(kLine).ConsultCall = 0;
    HDRVCALL confCall = nullptr;
    EXPECT_EQ(TSPI_lineCompleteTransfer(kRequest, held, consult, kConfHandle, &confCall, c.mode),
              c.result);
    EXPECT_EQ(EventIds().size(), events);  // never the no-slot event
    if (c.operation < 0) {
      EXPECT_EQ(Sent().size(), sent);
      continue;
    }
    EXPECT_EQ(LastOperation(), c.operation);
    if (c.mode == LINETRANSFERMODE_CONFERENCE) {
      EXPECT_EQ(confCall, HdCallOf(Line(kLine), 2));
      EXPECT_EQ(Line(kLine).htCall[2], kConfHandle);
    }
  }
}

// ---- blind transfer

TEST_F(TransferConferenceTest, ABlindTransferCarriesPrivateDataOnlyForTheMarkedCountryCode) {
  const HDRVCALL hdCall = ActiveCall(0);
  // Both codes are accepted and the number may contain a space and a hyphen; only 0x80000000 adds
  // extensions to the argument, an ordinary code such as 49 does not.
  for (DWORD countryCode : {0x80000000u, 49u}) {
    SCOPED_TRACE(countryCode);
    ASSERT_EQ(TSPI_lineBlindTransfer(kRequest, hdCall, u"0 815-4", countryCode),
              static_cast<LONG>(kRequest));
    const auto unit = LastUnit();
    ASSERT_TRUE(unit);
    const auto* argument = ArgumentOfUnit<CSTA3V6::SingleStepTransArgument>(*unit);
    ASSERT_NE(argument, nullptr);
    EXPECT_EQ(argument->extensions != nullptr, countryCode == 0x80000000u);
  }
  EXPECT_EQ(TSPI_lineBlindTransfer(kRequest, hdCall, u"9W1", 0), LINEERR_INVALADDRESS);
  // Changed only after the address check above, so that each refusal has a single cause: first a
  // bad number on the active call, then a good number on a call that is not active.
  Line(kLine).ActiveCall = 4;
  EXPECT_EQ(TSPI_lineBlindTransfer(kRequest, hdCall, u"0815", 0), LINEERR_INVALCALLHANDLE);
}

// ---- conference

TEST_F(TransferConferenceTest, AConferenceSetUpReservesTheConferenceAndConsultationSlots) {
  const HDRVCALL hdCall = ActiveCall(0);
  // Five parties are the most accepted, so 6 is refused. The next request fails because it names
  // both a call and a line.
  EXPECT_EQ(SetupConference(hdCall, 6), LINEERR_CONFERENCEFULL);
  EXPECT_EQ(SetupConference(hdCall, 5, nullptr, LineHandle(kLine)), LINEERR_INVALCALLHANDLE);
  ASSERT_EQ(SetupConference(hdCall, 5), static_cast<LONG>(kRequest));
  EXPECT_EQ(LastOperation(), 7);
  EXPECT_EQ(LastEntry().RequestedFeature, 0x40u);
  LINE_STRUCTURE& line = Line(kLine);
  // ConfCall and ConfMembers hold slot numbers, not handles. The original call in slot 0 becomes
  // the first member, slot 1 the conference and slot 2 the consultation; the conference slot takes
  // over the original call's ID.
  EXPECT_EQ(line.ConfCall, 1);
  EXPECT_EQ(line.ConfMembers[0], 0);
  EXPECT_EQ(conf_, HdCallOf(line, 1));
  EXPECT_EQ(consult_, HdCallOf(line, 2));
  EXPECT_EQ(line.CallID[1], line.CallID[0]);
  EXPECT_EQ(SetupConference(hdCall), LINEERR_OPERATIONUNAVAIL);  // one at a time
}

TEST_F(TransferConferenceTest, ARefusedConferenceSetUpLeavesNoConferenceBehind) {
  const HDRVCALL hdCall = ActiveCall(0);
  LINECALLPARAMS data{};
  data.dwTotalSize = sizeof data;
  data.dwBearerMode = LINEBEARERMODE_DATA;
  data.dwMediaMode = LINEMEDIAMODE_INTERACTIVEVOICE;
  EXPECT_EQ(SetupConference(hdCall, 3, &data), LINEERR_INVALBEARERMODE);
  EXPECT_EQ(Line(kLine).ConfCall, kNoCall);
  link_->queueLevel = 100;
  Core().XeltCfg.dwAsn1QueueMaxInvokePercentage = 80;
  EXPECT_EQ(SetupConference(hdCall), LINEERR_REQUESTOVERRUN);
  EXPECT_EQ(Line(kLine).ConfCall, kNoCall);
  EXPECT_EQ(Line(kLine).ConfMembers[0], kNoCall);
  // The same request now succeeds, which it could not if either refusal had left a conference on
  // the line.
  link_->queueLevel = 0;
  EXPECT_EQ(SetupConference(hdCall), static_cast<LONG>(kRequest));

  // One free slot is not enough.
  ResetCallSlot(Line(kLine), 1);
  // Needed because a conference still recorded here would be refused with LINEERR_OPERATIONUNAVAIL
  // before the lack of slots could show.
  Line(kLine).ConfCall = kNoCall;
  // An idle call still occupies its slot. With slot 0 in use and 2 upwards filled, only slot 1 is
  // left, while a set-up needs one slot for the conference and one for the consultation.
  for (DWORD i = 2; i < MAX_CALLS; ++i) PutCall(kLine, i, LINECALLSTATE_IDLE);
  EXPECT_EQ(SetupConference(hdCall), LINEERR_RESOURCEUNAVAIL);
  EXPECT_EQ(EventIds().back(), 1041u);
  EXPECT_EQ(Line(kLine).ConfCall, kNoCall);
}

TEST_F(TransferConferenceTest, APartyIsAddedPastTheConferencesOwnParties) {
  LINE_STRUCTURE& line = Line(kLine);
  const HDRVCALL conf = ActiveCall(1);
  line.ConfCall = 1;
  PutCall(kLine, 0, LINECALLSTATE_CONFERENCED);
  line.ConfMembers = {0, kNoCall, kNoCall, kNoCall};
  EXPECT_EQ(TSPI_linePrepareAddToConference(kRequest, conf, kConsultHandle, &consult_, nullptr),
            static_cast<LONG>(kRequest));
  EXPECT_EQ(LastEntry().RequestedFeature, 0x80u);
  EXPECT_EQ(consult_, HdCallOf(line, 2));

  // The result put the conference on hold; the consultation is connected.
  PutCall(kLine, 1, LINECALLSTATE_ONHOLDPENDCONF);
  const HDRVCALL consult = PutCall(kLine, 2, LINECALLSTATE_CONNECTED);
  line.ActiveCall = 2;
  line.ConsultCall = 1;
  // A further call at dial tone blocks the add. The party in slot 0 does not: once slot 7 is empty
  // the request passes with that party still in place.
  PutCall(kLine, 7, LINECALLSTATE_DIALTONE);
  EXPECT_EQ(TSPI_lineAddToConference(kRequest, conf, consult), LINEERR_RESOURCEUNAVAIL);
  ResetCallSlot(line, 7);
  EXPECT_EQ(TSPI_lineAddToConference(kRequest, conf, consult), static_cast<LONG>(kRequest));
  EXPECT_EQ(LastOperation(), 6);
}

TEST_F(TransferConferenceTest, RemovingAPartyNamesItByTrunkOrNumber) {
  const HDRVCALL party = PutCall(kLine, 3, LINECALLSTATE_CONFERENCED);
  EXPECT_EQ(TSPI_lineRemoveFromConference(kRequest, party), LINEERR_INVALCALLHANDLE);
  // Until now the party had neither trunk nor number to name it by, hence the refusal above; the
  // number alone is enough.
  Line(kLine).ConnPN[3].Assign("303");
  ASSERT_EQ(TSPI_lineRemoveFromConference(kRequest, party), static_cast<LONG>(kRequest));
  const auto unit = LastUnit();
  ASSERT_TRUE(unit);
  const auto* argument = ArgumentOfUnit<CSTA3V6::ClearConnectionArgument>(*unit);
  ASSERT_NE(argument, nullptr);
  EXPECT_EQ(LastOperation(), 5);
  // The handle still names slot 3, so the refusal now comes from the call's state and not from the
  // handle.
  PutCall(kLine, 3, LINECALLSTATE_CONNECTED);
  EXPECT_EQ(TSPI_lineRemoveFromConference(kRequest, party), LINEERR_INVALCALLSTATE);
}

}  // namespace
}  // namespace korvane::provider
